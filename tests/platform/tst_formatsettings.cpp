/*
 * Pins the text forms of numbers, dates and QVariant values: display text through FormatSettings,
 * number text with a fixed decimal point through the wire functions, and dates as Delphi day
 * counts. Where there are many cases, a _data function fills a table and the function of the same
 * name runs once per row. Tests of formatting work on a settings object of their own, so a
 * separator changed in one does not reach another. Two tests write to the global settings, and
 * each first sets the field it depends on.
 */
#include "support/TestMain.h"

#include "platform/DelphiDateTime.h"
#include "platform/FormatSettings.h"
#include "platform/WireNumbers.h"

#include <cmath>
#include <limits>

using platform::FormatSettings;

namespace {

// Looks like a plain space in a failure message but is a different character, so a test can tell
// it from the default thousands separator.
const QChar Nbsp(0x00A0);

// Gives a new default-constructed object on each call: decimal comma, plain space between
// thousands, dates as dd.MM.yyyy.
FormatSettings russian()
{
    return FormatSettings {};
}

} // namespace

class TestFormatSettings : public QObject {
    Q_OBJECT
private slots:
    void floatToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1234.0 << "1234";
        QTest::newRow("decimal comma") << 1234.5 << "1234,5";
        QTest::newRow("negative") << -0.75 << "-0,75";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // The sum is 0.30000000000000004 as a double. Rounded to 15 significant digits it is
        // 0.300000000000000, and the trailing zeros are dropped.
        QTest::newRow("0.1+0.2 shows as 0,3") << 0.1 + 0.2 << "0,3";
        QTest::newRow("1.1*3 shows as 3,3") << 1.1 * 3 << "3,3";
        QTest::newRow("2.675 as written") << 2.675 << "2,675";
        // The float nearest to 0.01 is a little smaller, and widening keeps that error. A double
        // carries no trace of having been a float, so the error shows here; valueToText() still
        // knows the type and gives 0,01.
        QTest::newRow("single-precision 0.01 widened") << double(0.01f) << "0,00999999977648258";
        QTest::newRow("15 significant digits") << 1.23456789012345678 << "1,23456789012346";
        QTest::newRow("15 integer digits stay fixed") << 123456789012345.0 << "123456789012345";
        // Rounding to 15 digits turns the final 56 into 6, and a fixed form would have to invent
        // the last digit, so the exponent form takes over.
        QTest::newRow("16 integer digits go scientific") << 1234567890123456.0 << "1,23456789012346E15";
        QTest::newRow("1e20") << 1e20 << "1E20";
        QTest::newRow("0.00001 stays fixed") << 0.00001 << "0,00001";
        QTest::newRow("below 0.00001") << 0.0000015 << "1,5E-6";
        // The double just below 10 is about 9.999999999999998. At 15 digits all the nines round
        // up, so the carry must also move the decimal point: the text is 10, not 1.
        QTest::newRow("rounding carries into a new digit") << std::nextafter(10.0, 0.0) << "10";
        QTest::newRow("large negative") << -987654321.125 << "-987654321,125";
    }
    void floatToText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(russian().floatToText(value), text);
    }

    void floatToTextSpecialValues()
    {
        QCOMPARE(russian().floatToText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
        QCOMPARE(russian().floatToText(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
    }

    void longDoubleToTextKeeps15Digits()
    {
        // Where long double is wider than double it holds more correct digits, but the text still
        // stops at 15.
        QCOMPARE(russian().floatToText(1.0L / 3.0L), QStringLiteral("0,333333333333333"));
        QCOMPARE(russian().floatToText(2.35L), QStringLiteral("2,35"));
    }

    void textToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "1234,5" << true << 1234.5;
        QTest::newRow("negative") << "-0,25" << true << -0.25;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("blanks around") << "  12,5 " << true << 12.5;
        QTest::newRow("leading comma") << ",5" << true << 0.5;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        QTest::newRow("negative exponent") << "25e-1" << true << 2.5;
        // Only the separator that is set counts. A point is an error here and is not taken as a
        // second way to write the comma.
        QTest::newRow("point is not the separator") << "1.5" << false << 0.0;
        // formatNumber() writes such groups, but textToFloat() does not read them, so its output
        // from 1000 upwards cannot be fed back as it stands.
        QTest::newRow("thousands groups") << "1 234,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("trailing junk") << "12,5x" << false << 0.0;
        QTest::newRow("lonely comma") << "," << false << 0.0;
        QTest::newRow("exponent without digits") << "1E" << false << 0.0;
        QTest::newRow("infinity words") << "inf" << false << 0.0;
        // The largest double is about 1.8E308. Text beyond it gives no value, not infinity.
        QTest::newRow("overflow") << "1E400" << false << 0.0;
    }
    void textToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // The 0.0 in the failing rows is a filler and is not compared; those rows must give an
        // empty optional.
        const auto parsed = russian().textToFloat(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void textRoundTripsThroughFloat()
    {
        // Text is compared with text because 15 digits do not keep every double: 0.1 + 0.2 is
        // written as 0,3 and read back as 0.3, a different double with the same text. The last two
        // values take the exponent form through the same round trip.
        for (double v : { 0.1 + 0.2, 2.675, -1234567.891, 1e-7, 6.02214076e23 }) {
            const QString text = russian().floatToText(v);
            const auto back = russian().textToFloat(text);
            QVERIFY2(back.has_value(), qPrintable(text));
            QCOMPARE(russian().floatToText(*back), text);
        }
    }

    void textToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("decimal") << "42" << true << qint64(42);
        QTest::newRow("negative with blanks") << " -17 " << true << qint64(-17);
        QTest::newRow("dollar hex") << "$1F" << true << qint64(31);
        QTest::newRow("0x hex") << "0x10" << true << qint64(16);
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // This value has no positive counterpart in qint64, so reading the digits as a positive
        // number and negating afterwards would overflow.
        QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // One above the largest value: it must fail, not wrap round to a negative number.
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("fraction") << "1,5" << false << qint64(0);
        QTest::newRow("word") << "true" << false << qint64(0);
        QTest::newRow("digits then junk") << "12abc" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("hex prefix alone") << "0x" << false << qint64(0);
    }
    void textToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // Static, unlike textToFloat(): whole numbers do not depend on the separators.
        const auto parsed = FormatSettings::textToInt(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("groups and two decimals") << 1234567.891 << 2 << "1 234 567,89";
        // 0.125 is exact in binary, so this is a true tie. Away from zero gives 0,13, where
        // rounding to the even digit would give 0,12.
        QTest::newRow("half rounds away") << 0.125 << 2 << "0,13";
        QTest::newRow("negative half rounds away") << -0.125 << 2 << "-0,13";
        // The nearest double is about 1.00499999999999989, so rounding its exact value would give
        // 1,00. The number has to be settled as the decimal 1.005 first; then the half rounds away
        // from zero to 1,01.
        QTest::newRow("1.005 as the user wrote it") << 1.005 << 2 << "1,01";
        QTest::newRow("2.675 as the user wrote it") << 2.675 << 2 << "2,68";
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << 2 << "0,30";
        // The tie rounds up to 1000 and gains a digit, so the grouping has to come after the
        // rounding.
        QTest::newRow("no decimals") << 999.5 << 0 << "1 000";
        QTest::newRow("padding zeros") << 12.0 << 4 << "12,0000";
        // The sign must be decided after rounding, or this would read -0,00.
        QTest::newRow("small negative rounds to plain zero") << -0.001 << 2 << "0,00";
        QTest::newRow("below one") << 0.5 << 0 << "1";
        QTest::newRow("large") << 123456789012345.0 << 2 << "123 456 789 012 345,00";
        QTest::newRow("three digits, no group") << 123.0 << 0 << "123";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(russian().formatNumber(value, decimals), text);
    }

    void formatFixedPoint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 1234.5 << 2 << "1 234,50";
        QTest::newRow("four decimals") << 12.5 << 4 << "12,5000";
        // This is 0.4 of a ten-thousandth, which rounds to none.
        QTest::newRow("rounded to ten-thousandths first") << 0.00004 << 4 << "0,0000";
        QTest::newRow("1.005") << 1.005 << 2 << "1,01";
        QTest::newRow("negative half") << -2.345 << 2 << "-2,35";
        // Rounding to 15 digits, as floatToText() does, would give 123 456 789 012 346,00 and lose
        // the fraction. Doubles of this size lie 1/64 apart, close enough for two decimals to come
        // out right.
        QTest::newRow("17 digits of a large amount") << 123456789012345.67 << 2 << "123 456 789 012 345,67";
        // Already above the largest 64-bit integer, about 9.2E18, before any scaling. It must
        // still be written in full, neither wrapped nor in exponent form.
        QTest::newRow("beyond the fixed-point range") << 1e20 << 0 << "100 000 000 000 000 000 000";
    }
    void formatFixedPoint()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(russian().formatFixedPoint(value, decimals), text);
    }

    void separatorsComeFromTheSettings()
    {
        FormatSettings s;
        s.thousandSeparator = Nbsp;
        QCOMPARE(s.formatNumber(1234567.5, 1), QStringLiteral("1\u00A0234\u00A0567,5"));
        // The new separator replaces the comma for writing and reading alike, so 2,5 is refused
        // from here on.
        s.decimalSeparator = QLatin1Char('.');
        QCOMPARE(s.floatToText(2.5), QStringLiteral("2.5"));
        QCOMPARE(s.textToFloat(u"2.5"), std::optional<double>(2.5));
        QVERIFY(!s.textToFloat(u"2,5"));
    }

    void dates()
    {
        const FormatSettings s = russian();
        QCOMPARE(s.dateToText(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
        QCOMPARE(s.dateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
            QStringLiteral("05.03.2024 07:08:09"));
        // Reading accepts a day or month of one digit, although dateToText() pads both to two.
        QCOMPARE(s.textToDate(u"5.3.2024"), QDate(2024, 3, 5));
        QCOMPARE(s.textToDate(u" 29.02.2024 "), QDate(2024, 2, 29));
        // 2023 has no 29 February; the date is refused, not moved to 1 March.
        QVERIFY(!s.textToDate(u"29.02.2023").isValid());
        QVERIFY(!s.textToDate(u"05/03/2024").isValid());
        // A year of two digits is refused, so no century has to be guessed.
        QVERIFY(!s.textToDate(u"05.03.24").isValid());
        QVERIFY(!s.textToDate(u"05.03.2024x").isValid());
        QCOMPARE(s.textToDateTime(u"05.03.2024 7:08:09"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
        QCOMPARE(s.textToDateTime(u"05.03.2024 17:30"), QDateTime(QDate(2024, 3, 5), QTime(17, 30)));
        // A missing time means midnight, but an hour without minutes, as in the last check, is an
        // error.
        QCOMPARE(s.textToDateTime(u"05.03.2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QVERIFY(!s.textToDateTime(u"05.03.2024 25:00").isValid());
        QVERIFY(!s.textToDateTime(u"05.03.2024 10").isValid());
    }

    void valueToText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        // The variant has a type but no value. Converting it would give 0, so null must be tested
        // before the type.
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << "";
        QTest::newRow("double") << QVariant(1234.5) << "1234,5";
        QTest::newRow("integer") << QVariant(-42) << "-42";
        // This is 2^53 + 1, the first whole number a double cannot hold. Passing through double
        // would make it end in 992.
        QTest::newRow("64-bit") << QVariant(qint64(9007199254740993)) << "9007199254740993";
        QTest::newRow("float without artefacts") << QVariant(0.01f) << "0,01";
        QTest::newRow("boolean") << QVariant(true) << "True";
        QTest::newRow("string unchanged") << QVariant(QStringLiteral("1.5 т")) << "1.5 т";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 9)) << "09.01.2024";
        // As a result, a moment at exactly midnight cannot be told from a plain date in the text.
        QTest::newRow("midnight shows the date alone")
            << QVariant(QDateTime(QDate(2024, 1, 9), QTime(0, 0))) << "09.01.2024";
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2024, 1, 9), QTime(10, 0, 1))) << "09.01.2024 10:00:01";
    }
    void valueToText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(russian().valueToText(value), text);
    }

    void valueToFloat()
    {
        const FormatSettings s = russian();
        QCOMPARE(s.valueToFloat(QVariant(QStringLiteral("1234,5"))), std::optional<double>(1234.5));
        QCOMPARE(s.valueToFloat(QVariant(7)), std::optional<double>(7.0));
        // The optional values are compared exactly, so widening the float is not enough: it has to
        // go through its short decimal form, 0.01.
        QCOMPARE(s.valueToFloat(QVariant(0.01f)), std::optional<double>(0.01));
        QVERIFY(!s.valueToFloat(QVariant()));
        QVERIFY(!s.valueToFloat(QVariant(QStringLiteral("1.5"))));
        // QVariant itself would turn true into 1, so Booleans have to be refused by type.
        QVERIFY(!s.valueToFloat(QVariant(true)));
    }

    void globalSettingsStartRussian()
    {
        // Spoils a field first, so the check below passes only if installDefaults() really puts it
        // back.
        FormatSettings::global().thousandSeparator = Nbsp;
        FormatSettings::installDefaults();
        QCOMPARE(FormatSettings::global().decimalSeparator, QLatin1Char(','));
        QCOMPARE(FormatSettings::global().thousandSeparator, QLatin1Char(' '));
        QCOMPARE(FormatSettings::global().shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    }

    void delphiDayNumbers_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("day zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("a session day at noon") << 45361.5 << QDateTime(QDate(2024, 3, 10), QTime(12, 0));
        QTest::newRow("six in the morning") << 45361.25 << QDateTime(QDate(2024, 3, 10), QTime(6, 0));
        // The whole part -1 goes back to 29 December, and the .25 then counts forward from that
        // midnight to 06:00. Plain arithmetic would give 18:00 on 28 December.
        QTest::newRow("before day zero counts back, time forward")
            << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
        // 1/86400 has no exact binary form, so the time must be rounded; cutting it off could lose
        // a millisecond.
        QTest::newRow("one second") << 1.0 / 86400 << QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1));
    }
    void delphiDayNumbers()
    {
        QFETCH(double, days);
        QFETCH(QDateTime, value);
        QCOMPARE(platform::fromDelphiDateTime(days), value);
        // QCOMPARE on two doubles allows a tiny relative difference, which leaves room for the
        // rounding in the way back.
        QCOMPARE(platform::toDelphiDateTime(value), days);
    }

    void delphiDayNumbersKeepTheFields()
    {
        // The same wall-clock fields whatever the zone of the value handed in.
        const QDateTime utc(QDate(2024, 3, 10), QTime(23, 30), Qt::UTC);
        QCOMPARE(platform::toDelphiDateTime(utc), 45361.0 + 23.5 / 24);
        const QDateTime back = platform::fromDelphiDateTime(45361.0 + 23.5 / 24);
        // Date and time are checked apart because comparing two QDateTime values compares moments,
        // which would bring the machine's zone into it.
        QCOMPARE(back.date(), QDate(2024, 3, 10));
        QCOMPARE(back.time(), QTime(23, 30));
    }

    void delphiDayNumberJustBeforeMidnightCarries()
    {
        // The fraction is less than 10 microseconds short of a full day. Rounded, it becomes
        // 24:00, which has to turn into 00:00 of the next day.
        QCOMPARE(platform::fromDelphiDateTime(45361.9999999999), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
        QVERIFY(!platform::fromDelphiDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
        // Turning a double of this size into an integer is undefined in C++, so the range has to
        // be checked before the conversion.
        QVERIFY(!platform::fromDelphiDateTime(1e300).isValid());
    }

    void wireNumbers()
    {
        // The wire keeps the digits that tell this double from 0.3, where floatToText() shows 0,3.
        QCOMPARE(platform::wireDouble(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        QCOMPARE(platform::wireDouble(1234.5), QStringLiteral("1234.5"));
        QCOMPARE(platform::wireDouble(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
        QCOMPARE(platform::parseWireDouble(u" 1234.5 "), std::optional<double>(1234.5));
        QCOMPARE(platform::parseWireDouble(u"1E3"), std::optional<double>(1000.0));
        QCOMPARE(platform::parseWireDouble(u"+2.5"), std::optional<double>(2.5));
        // NaN does not equal even itself, so a comparison with an expected value would fail.
        QVERIFY(std::isnan(*platform::parseWireDouble(u"NaN")));
        QVERIFY(!platform::parseWireDouble(u"1,5"));
        QVERIFY(!platform::parseWireDouble(u"inf"));
        QVERIFY(!platform::parseWireDouble(u"0x10"));
        QCOMPARE(platform::parseWireInteger(u"-42"), std::optional<qint64>(-42));
        QCOMPARE(platform::parseWireInteger(u"+7"), std::optional<qint64>(7));
        QVERIFY(!platform::parseWireInteger(u"4.0"));
        QVERIFY(!platform::parseWireInteger(u"--4"));
        QVERIFY(!platform::parseWireInteger(u""));
        // The user's separators never reach the wire.
        FormatSettings::global().decimalSeparator = QLatin1Char(',');
        const auto back = platform::parseWireDouble(platform::wireDouble(2.675));
        QCOMPARE(back, std::optional<double>(2.675));
    }
};

HV_TEST_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
