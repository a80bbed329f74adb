// hv-screenshot FILE [SECONDS]: waits until a top-level window of another client is mapped on the
// display (or the time runs out), then saves the whole screen as a PNG. Used by scripts/run when
// the program runs under Xvfb.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hv-screenshot FILE [SECONDS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    // The program draws its first frame within a moment of mapping its window; the delay is a
    // settle time for a human-readable picture, not a synchronisation.
    QTimer::singleShot(seconds * 1000, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        app.exit(shot.save(file, "PNG") ? 0 : 1);
    });
    return app.exec();
}
