#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The ten parameters with which the version check starts Novex. Harvella writes them with
// arguments() and Novex reads them with parse(), so both sides agree by construction.
//
// The values travel as the classic blank-separated line (commandLine()); arguments() is that line
// split the way a program's run-time splits it, which is exactly what Novex sees. Every value goes
// as its own argument, never through a shell. The proxy password is not on the line: it travels in
// the environment variable passwordVariable() and parameter 7 is always a quoted blank.
struct UpdaterCommandLine {
    QString ModuleName;
    QString CurVersion;
    QString ActVersion;
    QString ProxyServer; // host without port; empty: direct connection
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPass; // never written to the line
    QString InitialDir; // program folder, ending with a separator
    QString DownloadURL;
    QString Language; // "ru" or "en"

    static constexpr int ParameterCount = 10;

    // The proxy password's environment variable; Novex removes it from its environment at once.
    static QString passwordVariable();

    // The ten values joined by single blanks, empty values of 4, 6 and 7 as a quoted blank,
    // 8 and 9 between double quotes.
    QString commandLine() const;
    // commandLine() as the started program receives it.
    QStringList arguments() const;
    // base with the password variable set (or removed when there is no password).
    QProcessEnvironment environment(QProcessEnvironment base) const;

    // Reads exactly ten arguments (the program name not included): a single blank in 4, 6 and 7
    // is an empty value, in 5 the port 0. Anything else (another count, a port that is neither a
    // blank nor a decimal port number, a module name that is not a plain file name) gives no value. ProxyPass
    // stays empty: it comes from the environment (takePassword()).
    static std::optional<UpdaterCommandLine> parse(const QStringList& arguments);

    // Reads the password variable and removes it from this process's environment, so nothing
    // started later inherits it.
    static QString takePassword();

    // Splits a line as a program's run-time splits its parameters: characters up to and including
    // the blank separate, double quotes open and close a run in which blanks do not separate and
    // are dropped, there is no escape character, two double quotes at the start of a parameter are
    // skipped, and the first empty parameter ends the list.
    static QStringList splitCommandLine(const QString& line);

    // Splits a proxy address "host[:port]" into host and port. A host without a port (or with an
    // empty one) means port 80; a port that is not a decimal number reads as 0.
    struct ProxyAddress {
        QString host;
        int port = 0;
    };
    static ProxyAddress splitProxy(const QString& address);
};
