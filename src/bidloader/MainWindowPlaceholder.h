#pragma once

#include <QMainWindow>

// The empty frame shown until the main window is built.
class MainWindowPlaceholder : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowPlaceholder(QWidget* parent = nullptr);
};
