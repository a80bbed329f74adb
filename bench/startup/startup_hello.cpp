// A Qt hello-world window linking Qt Widgets alone, the floors of bench_startup: maximised, the size
// of Harvella's main window; told "--minimal", a label alone at its own size.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString greeting = QStringLiteral("Здравствуй, мир");
    bench::FirstPaint firstPaint;
    std::unique_ptr<QWidget> window;
    if (QCoreApplication::arguments().contains(QStringLiteral("--minimal"))) {
        window = std::make_unique<QLabel>(greeting);
        window->installEventFilter(&firstPaint);
        window->show();
    } else {
        auto main = std::make_unique<QMainWindow>();
        main->setCentralWidget(new QLabel(greeting));
        main->installEventFilter(&firstPaint);
        // Where no window manager maximises windows, the screen's free area is the same size.
        main->setGeometry(main->screen()->availableGeometry());
        main->showMaximized();
        window = std::move(main);
    }
    return app.exec();
}
