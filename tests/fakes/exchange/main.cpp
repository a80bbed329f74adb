// fake-exchange: the exchange's SOAP services on a loopback port, for running Harvella without the
// real exchange. Prints the port it listens on as the first line of its output.
#include "FakeExchange.h"

#include "support/TestKeyStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>
#include <stdexcept>

namespace {

const char usage[]
    = "Usage: fake-exchange --scenario FILE [--port N] [--tls CERT KEY] [--compress]\n"
      "  --scenario FILE  JSON scenario with the exchange's data (tests/data/exchange/demo.json)\n"
      "  --port N         port on 127.0.0.1; 0 (the default) takes a free one\n"
      "  --tls CERT KEY   serve HTTPS with this PEM certificate (chain after it) and PEM key\n"
      "  --compress       send every answer as a zlib stream\n"
      "  --demo-key-store DIR  make a key store in DIR whose certificate the sign-in service trusts\n"
      "The first line printed is the port; the program runs until it is stopped.\n";

// An empty string means the option was not given; main() tests the certificate and key store paths
// that way. Port 0 stands for a free port.
struct Options {
    QString scenario;
    int port = 0;
    QString certificate;
    QString key;
    bool compress = false;
    QString demoKeyStore;
};

// Starts at 1 because the first argument is the program itself. Bad input throws
// std::runtime_error, which main() prints with the usage text. An option given twice keeps its
// last value.
Options parse(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Advances the loop's own index, so the value is not read again as an option: "--port
        // 8080" uses up two arguments. The bound reference still names the option after the step,
        // and the value is taken even when it begins with dashes.
        const auto next = [&]() -> QString {
            if (i + 1 >= args.size())
                throw std::runtime_error(arg.toStdString() + " needs a value");
            return args.at(++i);
        };
        if (arg == QLatin1String("--scenario")) {
            options.scenario = next();
        } else if (arg == QLatin1String("--port")) {
            bool ok = false;
            options.port = next().toInt(&ok);
            // A failed conversion yields 0, itself a valid port, so without the test of ok "--port
            // abc" would quietly take a free one. The range keeps the later cast to quint16
            // lossless.
            if (!ok || options.port < 0 || options.port > 65535)
                throw std::runtime_error("--port needs a number from 0 to 65535");
        } else if (arg == QLatin1String("--tls")) {
            // Two calls take two values in order, certificate first; with just one path the second
            // call throws.
            options.certificate = next();
            options.key = next();
        } else if (arg == QLatin1String("--demo-key-store")) {
            options.demoKeyStore = next();
        } else if (arg == QLatin1String("--compress")) {
            options.compress = true;
        } else {
            throw std::runtime_error("unknown argument " + arg.toStdString());
        }
    }
    if (options.scenario.isEmpty())
        throw std::runtime_error("--scenario is required");
    return options;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

// The first certificate in the file is the server's own; the rest, in file order, form its chain.
// The key is read from its own file.
testsupport::TlsIdentity loadIdentity(const QString& certificatePath, const QString& keyPath)
{
    testsupport::TlsIdentity identity;
    QList<QSslCertificate> certificates = QSslCertificate::fromData(readFile(certificatePath), QSsl::Pem);
    if (certificates.isEmpty())
        throw std::runtime_error("no PEM certificate in " + certificatePath.toStdString());
    // Taking the first one out leaves exactly the chain in the list for the next line.
    identity.certificate = certificates.takeFirst();
    identity.chain = certificates;
    const QByteArray keyPem = readFile(keyPath);
    // QSslKey has to be told the algorithm and is null when the PEM text does not decode as it, so
    // RSA is tried, then EC. A key of another kind ends in the error below.
    for (QSsl::KeyAlgorithm algorithm : { QSsl::Rsa, QSsl::Ec }) {
        identity.privateKey = QSslKey(keyPem, algorithm, QSsl::Pem);
        if (!identity.privateKey.isNull())
            return identity;
    }
    throw std::runtime_error("no PEM private key in " + keyPath.toStdString());
}

// A key store with one container whose certificate a fresh demo authority issued; its key is
// encrypted with the demo PIN named in the README. The sign-in service trusts that authority and
// grants the demo session key to its certificates.
void makeDemoKeyStore(const QString& folder, fakeexchange::Scenario& scenario)
{
    // The authority is local to this call: its certificate's PEM text alone reaches the scenario,
    // while the issued certificate and its key go into the store.
    const testsupport::TestCa authority(QStringLiteral("Демо УЦ биржи"));
    const testsupport::TestKey key = testsupport::TestKey::generate();
    testsupport::CertificateSpec wanted;
    wanted.field("CN", QStringLiteral("Демо Брокер")).field("O", QStringLiteral("ООО \"Демо-Брокер\""));
    wanted.keyUsage = testsupport::KeyUsage::DigitalSignature;
    wanted.notAfter = QDateTime::currentDateTimeUtc().addDays(365);
    const testsupport::TestCertificate certificate = authority.issue(wanted, key);
    testsupport::TestKeyStore store(folder);
    store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
    store.addContainer(QStringLiteral("p75"), QStringLiteral("demo-broker"), &key, &certificate, "2026");
    scenario.trustSigners(authority.certificate().pem(), QStringLiteral("DEMO-SESSION-KEY"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Help is looked for before parsing, since parse() would reject it as unknown and would insist
    // on --scenario.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    try {
        const Options options = parse(args);
        // The scenario is loaded first, then adjusted through the exchange that holds it, and all
        // settings are made before start().
        fakeexchange::FakeExchange exchange(fakeexchange::Scenario::fromFile(options.scenario));
        if (options.compress)
            exchange.scenario().setCompress(true);
        if (!options.certificate.isEmpty())
            exchange.setTls(loadIdentity(options.certificate, options.key));
        if (!options.demoKeyStore.isEmpty())
            makeDemoKeyStore(options.demoKeyStore, exchange.scenario());
        exchange.setRequestedPort(static_cast<quint16>(options.port));
        exchange.start();
        // The port is asked for after start(), because with a requested port of 0 the number is
        // not known earlier. The readable message goes to stderr to keep stdout's first line a
        // bare number.
        std::printf("%u\n", static_cast<unsigned>(exchange.port()));
        std::fprintf(stderr, "fake-exchange: serving %s\n", qPrintable(exchange.url().toString()));
        // Output to a pipe is buffered and exec() blocks, so without the flush a parent process
        // waiting for the port would get nothing.
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        // Exceptions from the options, the files or the setup end here with exit code 2, leaving
        // stdout to the port.
        std::fprintf(stderr, "fake-exchange: %s\n%s", e.what(), usage);
        return 2;
    }
}
