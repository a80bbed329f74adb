/*
 * Pins the exact wording of the texts for crypto error codes, certificate trust bits and
 * revocation reasons, and the exception built from a thread's last error. In the table-driven
 * tests a _data slot fills the rows and the slot of the same name runs once per row, comparing
 * whole strings, so a changed full stop or line break fails. The two tests without a table first
 * set the thread's last error, then read it back through CheckCryptoResult or lastCryptoError.
 */
#include "support/TestMain.h"

#include "platform/crypto/CryptoErrorTexts.h"
#include "platform/crypto/ECryptoError.h"
#include "platform/crypto/TrustStatusTexts.h"

#include <thread>

using namespace platform::crypto;

namespace {

// Each known sentence in the trust status texts ends with this pair, the last one included; the
// fallback for unknown bits has none.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

class TestCryptoErrors : public QObject {
    Q_OBJECT
private slots:
    // The rows favour the edges of the code ranges. 0x80090021 must still have a name, while its
    // neighbour 0x80090022 is expected to fall back in the next table.
    void codeNameAndText_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Qt Test stores a plain literal in a QString column by decoding it as UTF-8, so the
        // Cyrillic texts need no QStringLiteral here.
        QTest::newRow("first provider code") << 0x80090001u << "NTE_BAD_UID"
                                             << "Неверный идентификатор.";
        // The texts are kept as they are, not tidied: this one lacks a full stop and the next
        // starts with a small letter.
        QTest::newRow("keyset, no full stop") << 0x80090016u << "NTE_BAD_KEYSET"
                                              << "Ключевой набор не существует";
        QTest::newRow("lower-case first letter") << 0x80090019u << "NTE_KEYSET_NOT_DEF"
                                                 << "ключевой набор не определен.";
        QTest::newRow("last provider code") << 0x80090021u << "NTE_SYS_ERR"
                                            << "Возникла системная ошибка.";
        QTest::newRow("last message code")
            << 0x80091011u << "CRYPT_E_STREAM_INSUFFICIENT_DATA"
            << "Потоковому сообщению недостаточно данных для выполнения операции.";
        QTest::newRow("revoked") << 0x80092010u << "CRYPT_E_REVOKED"
                                 << "Сертификат или подпись была отозвана";
        QTest::newRow("no trusted signer") << 0x8009202Bu << "CRYPT_E_NO_TRUSTED_SIGNER"
                                           << "Не найден доверенный подписывающий.";
        QTest::newRow("the English one") << 0x80093000u << "CRYPT_E_OSS_ERROR"
                                         << "OSS Certificate encode/decode error code base. See asn1code.h.";
        QTest::newRow("smart-card cancel") << 0x80100002u << "SCARD_E_CANCELLED"
                                           << "Действие было отменено требование SCardCancel.";
        QTest::newRow("last smart-card error")
            << 0x80100031u << "SCARD_E_SERVER_TOO_BUSY"
            << "Менеджер ресурсов смарт-карты слишком занят для выполнения операции.";
        QTest::newRow("last warning") << 0x8010006Fu << "SCARD_W_CARD_NOT_AUTHENTICATED"
                                      << "PIN-код для доступа к смарт-карте не установлен.";
    }

    void codeNameAndText()
    {
        QFETCH(quint32, code);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(GetCryptoErrorName(code), name);
        QCOMPARE(GetCryptoErrorText(code), text);
    }

    // The fallback is a fixed heading with the code as a signed 32-bit decimal, then CRLF, then
    // the system's own message if it has one. For example 0x80090022 is 2148073506 unsigned, and
    // less 4294967296 it prints as -2146893790.
    void codesBetweenTheRangesFallBackToTheSystemText_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no more items")
            << 259u << QStringLiteral("System Error.  Code: 259.\r\nБольше данных нет");
        QTest::newRow("gap after the provider range")
            << 0x80090022u << QStringLiteral("System Error.  Code: -2146893790.\r\n");
        QTest::newRow("gap between smart-card ranges")
            << 0x80100032u << QStringLiteral("System Error.  Code: -2146435022.\r\n");
        // Zero gets the heading too, not an empty string, and nothing follows the line break.
        QTest::newRow("zero") << 0u << QStringLiteral("System Error.  Code: 0.\r\n");
    }

    // For a code without an entry the name and the text are the same string, so a caller can't
    // take the name to be a symbolic constant.
    void codesBetweenTheRangesFallBackToTheSystemText()
    {
        QFETCH(quint32, code);
        QFETCH(QString, expected);
        QCOMPARE(GetCryptoErrorName(code), expected);
        QCOMPARE(GetCryptoErrorText(code), expected);
    }

    void checkRaisesTheThreadsLastError()
    {
        setLastCryptoError(0x80090016);
        // An error is already pending at this point, so the result alone must decide: a non-zero
        // result may not raise because of a stale last error.
        CheckCryptoResult(1); // success: nothing raised
        try {
            CheckCryptoResult(0);
            QFAIL("a failed call must raise");
        } catch (const ECryptoError& e) {
            // For a known code message() holds the readable text and ErrorMessage the symbolic
            // name. what() carries the message as UTF-8, so the Cyrillic survives the narrow
            // string.
            QCOMPARE(e.message(), QStringLiteral("Ключевой набор не существует"));
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
            QCOMPARE(e.ErrorCode, 0x80090016u);
            QCOMPARE(e.ErrorMessage, QStringLiteral("NTE_BAD_KEYSET"));
        }

        // 259 has no table entry, so both message() and ErrorMessage take the fallback text and
        // are equal.
        setLastCryptoError(259);
        try {
            CheckCryptoResult(0);
            QFAIL("a failed call must raise");
        } catch (const ECryptoError& e) {
            QCOMPARE(e.ErrorCode, 259u);
            QCOMPARE(e.message(), QStringLiteral("System Error.  Code: 259.\r\nБольше данных нет"));
            QCOMPARE(e.ErrorMessage, e.message());
        }
    }

    void lastErrorBelongsToItsThread()
    {
        setLastCryptoError(0x80090016);
        // Starts at 1 so that the 0 expected below can only have been written by the other thread,
        // whose last error is still unset.
        quint32 seenByOtherThread = 1;
        std::thread other([&] {
            seenByOtherThread = lastCryptoError();
            setLastCryptoError(0x8010002A);
        });
        // The lambda captures a local by reference, so the join must come before that local is
        // read; it also guarantees that the other thread's setLastCryptoError has run before the
        // final check.
        other.join();
        QCOMPARE(seenByOtherThread, 0u);
        QCOMPARE(lastCryptoError(), 0x80090016u);
    }

    // The status is a set of bits, and the text is one sentence for each known bit that is set.
    // Zero has a sentence of its own.
    void trustErrorStatus_data()
    {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no errors") << 0u
                                   << QStringLiteral(
                                          "Нет ошибок для этого сертификата или цепочки сертификатов.")
                + kCrLf;
        // 0x21 is 0x20 | 0x01, so two sentences are expected, here with the low bit first.
        QTest::newRow("expired and untrusted root, in table order")
            << 0x21u
            << QStringLiteral("Этот сертификат или один из сертификатов в цепочке сертификатов просрочен.")
                + kCrLf
                + QStringLiteral("Этот сертификат или цепочка сертификатов основаны на недоверенном корневом "
                                 "сертификате.")
                + kCrLf;
        // 0x4010000 is 0x4000000 | 0x10000, and the higher bit's sentence comes first. The order
        // is thus that of the table, not of the bit values; sorting the table numerically would
        // break this row.
        QTest::newRow("high bits before the trust-list bits")
            << 0x4010000u
            << QStringLiteral("Сертификат является недоверенным в явной форме.") + kCrLf
                + QStringLiteral("Цепочка сертификатов не является законченной.") + kCrLf;
        // With no known bit set, the whole status is printed as a signed number: 0x80000000
        // becomes -2147483648.
        QTest::newRow("only an unknown bit")
            << 0x80000000u
            << QStringLiteral("Неизвестная ошибка при проверке состояния сертификата : -2147483648");
    }

    void trustErrorStatus()
    {
        QFETCH(quint32, status);
        QFETCH(QString, expected);
        QCOMPARE(GetTrustErrorStatusText(status), expected);
    }

    void trustInfoStatus_data()
    {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("expected");
        // Unlike the error status, an info status of zero counts as unknown and takes the fallback
        // with the number 0.
        QTest::newRow("no bit") << 0u << QStringLiteral("Неизвестный статус состояния сертификата : 0");
        // 0x108 is 0x100 | 0x08, and the sentence for 0x08 comes first.
        QTest::newRow("self-signed and preferred issuer")
            << 0x108u
            << QStringLiteral("Это самоподписанный сертификат.") + kCrLf
                + QStringLiteral("Сертификат или цепочка сертификатов имеют предпочитаемого издателя.")
                + kCrLf;
        // 0x10100 is 0x10000 | 0x100. Here the higher bit leads, so this table isn't in numeric
        // order either.
        QTest::newRow("complete chain comes before the 0x100 bit")
            << 0x10100u
            << QStringLiteral("Построенная цепочка сертификатов является полной.") + kCrLf
                + QStringLiteral("Сертификат или цепочка сертификатов имеют предпочитаемого издателя.")
                + kCrLf;
    }

    void trustInfoStatus()
    {
        QFETCH(quint32, status);
        QFETCH(QString, expected);
        QCOMPARE(GetTrustInfoStatusText(status), expected);
    }

    void revocationReason_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("expected");
        const QString prefix = QStringLiteral("Сертификат или подпись была отозвана.\r\nПричина : ");
        QTest::newRow("unspecified") << 0 << prefix + QStringLiteral("Не указана");
        QTest::newRow("CA compromise") << 2 << prefix + QStringLiteral("Компрометация ЦС");
        // 7 lies inside the range but has no text. A lookup by index must keep its empty place, or
        // the reasons from 8 on would shift by one.
        QTest::newRow("7 is unused") << 7 << QString();
        QTest::newRow("remove from CRL") << 8 << prefix + QStringLiteral("Удаление из СОС");
        QTest::newRow("AA compromise") << 10 << prefix + QStringLiteral("Компрометация");
        // Numbers outside the table, on both sides, give an empty string without the prefix, so a
        // negative reason must not reach an index.
        QTest::newRow("beyond the table") << 11 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void revocationReason()
    {
        QFETCH(int, reason);
        QFETCH(QString, expected);
        QCOMPARE(GetRevocationReasonText(reason), expected);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
HV_TEST_MAIN(TestCryptoErrors)
#include "tst_cryptoerrors.moc"
