/*
 * Checks the conversion between QString and Windows-1251 bytes in both directions. A table pins
 * the encoder, with its question mark for a character the code page lacks; the other tests send
 * text through the code page and back, and bytes through the decoder and partly back. Each test
 * builds its own data, so their order does not matter.
 */
#include "support/TestMain.h"

#include "platform/Cp1251.h"

class TestCp1251 : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Harvella 1.0" << QByteArray("Harvella 1.0");
        QTest::newRow("cyrillic") << "Пароль" << QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC");
        QTest::newRow("yo, numero, no-break space, euro")
            << QStringLiteral("Ёё№\u00A0€") << QByteArray("\xA8\xB8\xB9\xA0\x88");
        QTest::newRow("unmappable becomes ?") << QStringLiteral("a\u4E2Db") << QByteArray("a?b");
        QTest::newRow("character outside the BMP is one ?")
            << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("run of unmappable") << QStringLiteral("\u00E9\u00E8Щ") << QByteArray("??\xD9");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(platform::toCp1251(text), bytes);
    }

    void cyrillicRoundTrip()
    {
        QString all;
        for (char16_t c = u'А'; c <= u'я'; ++c)
            all += QChar(c);
        all += QStringLiteral("Ёё «Секция сельхозпродукции» – 100 ₽? no: ");
        const QString back = platform::keptByCp1251(all);
        // Only the rouble sign has no place in the code page.
        QCOMPARE(back, QString(all).replace(QChar(0x20BD), QLatin1Char('?')));
    }

    void everyDefinedByteDecodes()
    {
        QByteArray bytes;
        for (int b = 1; b < 256; ++b)
            bytes.append(static_cast<char>(b));
        const QString text = platform::fromCp1251(bytes);
        QCOMPARE(text.size(), 255);
        QCOMPARE(text[0x98 - 1], QChar(0xFFFD)); // the one undefined byte
        QCOMPARE(text[0xC0 - 1], QChar(u'А'));
        QCOMPARE(text[0xFF - 1], QChar(u'я'));
        // Characters 0 to 0x96 come from bytes 0x01 to 0x97. The range stops before 0x98, whose
        // replacement character has no byte to go back to.
        QCOMPARE(platform::toCp1251(text.left(0x97)), bytes.left(0x97));
    }
};

HV_TEST_MAIN(TestCp1251)
#include "tst_cp1251.moc"
