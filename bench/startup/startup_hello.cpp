// A Qt hello-world window, maximised, linking Qt Widgets alone: the floor of bench_startup.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Здравствуй, мир")));
    bench::FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
