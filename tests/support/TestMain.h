#pragma once

#include "MessageBoxScript.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// The one test entry point: a widget application (headless under CTest) whose message boxes and
// file dialogs fail the test unless a script answers them, and whose standard folders are test
// folders, so no test writes into the user's own.
#define HV_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        testsupport::installStrictHooks();                                                                   \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
