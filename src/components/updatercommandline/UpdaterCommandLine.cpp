/*
 * Writes the updater's parameters as one line, splits that line into arguments, and reads such
 * arguments back into the struct. Empty values travel as a quoted blank that parse turns back into
 * an empty string, so writer and reader must treat the same positions alike. The password takes a
 * separate way: environment sets it for the child process, and takePassword reads and erases it
 * there.
 */
#include "components/updatercommandline/UpdaterCommandLine.h"

#include <cstring>

#include <unistd.h>

namespace {

// Keeps the place of an empty value: it splits into a parameter of one blank, whereas "" would be
// skipped and move the later values one place forward.
const QString QuotedBlank = QStringLiteral("\" \"");
const QString Blank = QStringLiteral(" ");
constexpr int DefaultProxyPort = 80;

QString orQuotedBlank(const QString& value)
{
    return value.isEmpty() ? QuotedBlank : value;
}

QString quoted(const QString& value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString blankToEmpty(const QString& value)
{
    return value == Blank ? QString() : value;
}

// A decimal port number 0..65535, as the proxy port must be.
std::optional<int> readPort(const QString& text)
{
    if (text == Blank)
        return 0;
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

// The module name names files in several folders, so it must not lead out of them.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Control characters such as tab and line feed separate as well as the blank.
bool separates(QChar c)
{
    return c.unicode() <= ' ';
}

} // namespace

QString UpdaterCommandLine::passwordVariable()
{
    return QStringLiteral("NOVEX_PROXY_PASSWORD");
}

QString UpdaterCommandLine::commandLine() const
{
    const QStringList values {
        ModuleName,
        CurVersion,
        ActVersion,
        orQuotedBlank(ProxyServer),
        QString::number(ProxyPort),
        orQuotedBlank(ProxyUser),
        QuotedBlank, // the password travels in the environment
        quoted(InitialDir),
        quoted(DownloadURL),
        Language,
    };
    return values.join(QLatin1Char(' '));
}

QStringList UpdaterCommandLine::arguments() const
{
    return splitCommandLine(commandLine());
}

QProcessEnvironment UpdaterCommandLine::environment(QProcessEnvironment base) const
{
    // The base may already carry the variable, and the updater would then inherit a password that
    // is not set here.
    if (ProxyPass.isEmpty())
        base.remove(passwordVariable());
    else
        base.insert(passwordVariable(), ProxyPass);
    return base;
}

std::optional<UpdaterCommandLine> UpdaterCommandLine::parse(const QStringList& arguments)
{
    // The count is tested first, because the fixed indexes here and below rely on it.
    if (arguments.size() != ParameterCount || !isPlainFileName(arguments[0]))
        return std::nullopt;
    const std::optional<int> port = readPort(arguments[4]);
    if (!port)
        return std::nullopt;
    UpdaterCommandLine line;
    line.ModuleName = arguments[0];
    line.CurVersion = arguments[1];
    line.ActVersion = arguments[2];
    line.ProxyServer = blankToEmpty(arguments[3]);
    line.ProxyPort = *port;
    line.ProxyUser = blankToEmpty(arguments[5]);
    // Parameter 7 only keeps the count; the password comes from the environment.
    line.InitialDir = arguments[7];
    line.DownloadURL = arguments[8];
    line.Language = arguments[9];
    return line;
}

QString UpdaterCommandLine::takePassword()
{
    const QByteArray name = passwordVariable().toLatin1();
    const QString password = qEnvironmentVariable(name.constData());
    // Unsetting only drops the variable from the environment list; the text stays in the block the
    // process started with, which others may read in its /proc entry. Every entry of the variable is
    // wiped there in place, after the list let go of it.
    const QByteArray prefix = name + '=';
    // Pointers are collected before qunsetenv, since afterwards the entries can no longer be found
    // through environ.
    QList<char*> entries;
    for (char** entry = environ; *entry; ++entry) {
        // The prefix ends with '=', so a variable whose name merely starts the same way does not
        // match.
        if (qstrncmp(*entry, prefix.constData(), uint(prefix.size())) == 0)
            entries << *entry;
    }
    qunsetenv(name.constData());
    for (char* entry : std::as_const(entries))
        explicit_bzero(entry + prefix.size(), std::strlen(entry + prefix.size()));
    return password;
}

QStringList UpdaterCommandLine::splitCommandLine(const QString& line)
{
    QStringList parameters;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (true) {
            while (i < n && separates(line[i]))
                ++i;
            // Repeats for several pairs in a row: in `"" "a b" c` the pair is dropped and the
            // result is "a b" and "c".
            if (i + 1 < n && line[i] == QLatin1Char('"') && line[i + 1] == QLatin1Char('"'))
                i += 2;
            else
                break;
        }
        QString parameter;
        // Quoted and plain runs join into one parameter: `ab"c d"e` gives "abc de".
        while (i < n && !separates(line[i])) {
            if (line[i] == QLatin1Char('"')) {
                ++i;
                while (i < n && line[i] != QLatin1Char('"'))
                    parameter += line[i++];
                // A quote that is never closed runs to the end of the line, where there is nothing
                // to step over.
                if (i < n)
                    ++i;
            } else {
                parameter += line[i++];
            }
        }
        // Also ends the loop at the end of the line, where nothing is left to collect.
        if (parameter.isEmpty())
            return parameters;
        parameters << parameter;
    }
}

// "proxy" and "proxy:" give port 80, "proxy:3128" gives 3128, "proxy:abc" gives 0, and an empty
// address gives an empty host with port 0. The range is not checked here; parse refuses a port
// outside 0..65535.
UpdaterCommandLine::ProxyAddress UpdaterCommandLine::splitProxy(const QString& address)
{
    if (address.isEmpty())
        return {};
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return { address, DefaultProxyPort };
    const QString portText = address.mid(colon + 1);
    if (portText.isEmpty())
        return { address.left(colon), DefaultProxyPort };
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    return { address.left(colon), ok ? port : 0 };
}
