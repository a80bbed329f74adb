/*
 * Turns the command line and environment into parameters, then brings up the application:
 * arguments are read first, then come QApplication, formats, settings and the window, and the
 * event loop's result becomes the exit code.
 */
#include "updater/NovexMain.h"

#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"
#include "updater/unMain.h"

#include <QApplication>
#include <QDir>

std::optional<UpdaterCommandLine> readNovexParameters(const QStringList& arguments)
{
    // Taken before parsing, so the password leaves the environment even when the arguments are
    // refused.
    const QString password = UpdaterCommandLine::takePassword();
    std::optional<UpdaterCommandLine> parameters = UpdaterCommandLine::parse(arguments);
    if (parameters)
        parameters->ProxyPass = password;
    return parameters;
}

int runNovex(int argc, char* argv[])
{
    // The raw arguments first: QApplication strips options such as "-style" from argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<UpdaterCommandLine> parameters = readNovexParameters(arguments);
    // Ends with code 1 before a QApplication exists.
    if (!parameters)
        return 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Novex"));
    // The ini is named by a parameter: ModuleName "abc" loads abc.ini.
    platform::FormatSettings::installDefaults();
    // The installation's settings (trust folder, download bound) from the ini beside the program.
    platform::Settings::load(QDir(platform::SpecialFolders::programFolder())
                                 .filePath(parameters->ModuleName + QStringLiteral(".ini")));
    TfmMain window(*parameters, UpdaterFolders::standard());
    window.show();
    return QApplication::exec();
}
