/*
 * Checks how amounts are rounded, how a percentage becomes a price step and how numbers are turned
 * into display text. Most tests are pairs: a _data slot fills a table, and Qt Test runs the slot
 * of the same name once per row. Two pieces of state outlive a single test: the global
 * FormatSettings, which init() resets before each run, and the floating-point rounding direction,
 * which the test that changes it puts back itself. Expected texts use the decimal comma of the
 * default settings.
 */
#include "support/TestMain.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "platform/FormatSettings.h"

#include <cfenv>
#include <cmath>
#include <stdexcept>

using platform::FormatSettings;

namespace {

// Goes through the global settings, so the result has a decimal comma but no grouping or padding:
// 15432.0 gives "15432" and 3086.4 gives "3086,4".
QString asText(double value)
{
    return FormatSettings::global().floatToText(value);
}

// The number of doubles between a and b (0 when equal).
double ulpsApart(double a, double b)
{
    // Needed before the division: for equal arguments nextafter returns b itself, the spacing is 0
    // and the quotient would be 0/0, a NaN.
    if (a == b)
        return 0;
    // The unit is the gap next to b on the side where a lies. The side matters at a power of two:
    // the doubles just below 1.0 are half as far apart as those just above.
    return std::fabs(a - b) / std::fabs(std::nextafter(b, a) - b);
}

// A default-constructed QVariant is invalid, which is how the tests pass a missing value.
const QVariant Null;

} // namespace

class TestSumAndRound : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a separator changed by one test is back to the
    // default for the next.
    void init() { FormatSettings::installDefaults(); }
    void cleanupTestCase() { FormatSettings::installDefaults(); }

    void roundToPowerOfTen_data()
    {
        // The exponent names the power of ten to round to: -2 means hundredths, 2 means hundreds.
        // It is an int here because QFETCH needs the column's exact type; the test narrows it to
        // qint8.
        QTest::addColumn<int>("exponent");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.345 to hundredths") << -2 << 2.345 << 2.35;
        QTest::newRow("-2.345 to hundredths") << -2 << -2.345 << -2.35;
        // This row and the next bracket the bias at exponent 0: a value 0.0000000005 short of the
        // half is lifted to 1, one 0.000000002 short is not.
        QTest::newRow("bias lifts 0.4999999995") << 0 << 0.4999999995 << 1.0;
        QTest::newRow("bias is not a second half") << 0 << 0.499999998 << 0.0;
        QTest::newRow("half away from zero") << 0 << 2.5 << 3.0;
        // Negative values mirror positive ones, so the bias has to push away from zero on both
        // sides; always adding it would pull negative halves the wrong way.
        QTest::newRow("negative half away from zero") << 0 << -0.5 << -1.0;
        // The nearest double is about 2.6749999999999998, so strict rounding would give 2.67. In
        // hundredths it is short of 267.5 by far less than the bias, which lifts it to 268.
        QTest::newRow("2.675 held low in binary") << -2 << 2.675 << 2.68;
        QTest::newRow("1.005 held low in binary") << -2 << 1.005 << 1.01;
        QTest::newRow("-1.005") << -2 << -1.005 << -1.01;
        QTest::newRow("0.1+0.2") << -2 << 0.1 + 0.2 << 0.3;
        QTest::newRow("below the half") << -2 << 1.004 << 1.0;
        QTest::newRow("to hundreds") << 2 << 1250.0 << 1300.0;
        QTest::newRow("large with half") << 0 << 1e15 + 0.5 << 1e15 + 1;
        // Doubles near 1e17 are 16 apart, so there are no hundredths to round. Scaling by 100
        // gives 1e19, beyond a signed 64-bit integer (about 9.22e18), so the value must come back
        // unchanged rather than overflow.
        QTest::newRow("very large stays") << -2 << 1e17 << 1e17;
        QTest::newRow("very large negative stays") << -4 << -9.87654321e20 << -9.87654321e20;
        QTest::newRow("zero") << -2 << 0.0 << 0.0;
    }
    void roundToPowerOfTen()
    {
        QFETCH(int, exponent);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundToPowerOfTen(static_cast<qint8>(exponent), value), expected);
    }

    void roundToDigits_data()
    {
        // Here digits counts decimals, so 2 corresponds to exponent -2 in RoundToPowerOfTen. The
        // expected text is also parsed back into a double by the test, so it must be a number the
        // default settings can read.
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.345 to two digits") << 2 << 2.345 << "2,35";
        QTest::newRow("negative") << 2 << -2.345 << "-2,35";
        QTest::newRow("2.675") << 2 << 2.675 << "2,68";
        QTest::newRow("1.005") << 2 << 1.005 << "1,01";
        QTest::newRow("product of volume and price") << 2 << 12.5 * 1234.56 << "15432";
        QTest::newRow("vat share") << 2 << 15432.0 * 20 / 100 << "3086,4";
        QTest::newRow("four digits") << 4 << 0.123456 << "0,1235";
        QTest::newRow("no digits") << 0 << 99.5 << "100";
        QTest::newRow("large amount") << 2 << 123456789.125 << "123456789,13";
    }
    void roundToDigits()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(QString, text);
        const double result = RoundToDigits(static_cast<qint8>(digits), value);
        QCOMPARE(asText(result), text);
        // Upward rounding may leave the result one double above the nearest one, never more.
        QVERIFY2(
            ulpsApart(result, *FormatSettings::global().textToFloat(text)) <= 1, qPrintable(asText(result)));
    }

    void roundToDigitsReallyRoundsUpward()
    {
        // 500 x (0.01 rounded up) lies above 5, so the upward direction leaves the next double
        // above 5; the same rounding in the default direction gives 5 itself.
        QCOMPARE(RoundToPowerOfTen(-2, 5.0), 5.0);
        QCOMPARE(RoundToDigits(2, 5.0), std::nextafter(5.0, 6.0));
    }

    // The rounding direction is state of the running thread, so a direction left behind would
    // alter later arithmetic elsewhere. Starting from FE_DOWNWARD shows that the caller's own
    // direction comes back, not merely the usual default.
    void roundToDigitsRestoresTheCallersDirection()
    {
        QCOMPARE(std::fegetround(), FE_TONEAREST);
        RoundToDigits(2, 1.005);
        QCOMPARE(std::fegetround(), FE_TONEAREST);
        std::fesetround(FE_DOWNWARD);
        RoundToDigits(2, 1.005);
        // Read the direction first and reset it before comparing: a failing QCOMPARE returns from
        // the slot at once and would leave downward rounding on for the tests that follow.
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        QCOMPARE(after, FE_DOWNWARD);
    }

    void percentStep_data()
    {
        // The step is base * percent / 100 rounded to the given digits; if that is 0, it becomes
        // one unit of the last digit. For 1, 0.1 and 2 the product 0.001 rounds to 0, so the step
        // is 0.01.
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<QVariant>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("half a percent of 1000") << QVariant(1000) << QVariant(0.5) << QVariant(2) << "5";
        QTest::newRow("0.001 rounds to 0: smallest step")
            << QVariant(1) << QVariant(0.1) << QVariant(2) << "0,01";
        QTest::newRow("zero percent: smallest step") << QVariant(1) << QVariant(0) << QVariant(2) << "0,01";
        QTest::newRow("smallest step of three digits")
            << QVariant(1) << QVariant(0) << QVariant(3) << "0,001";
        QTest::newRow("smallest step of no digits") << QVariant(1) << QVariant(0) << QVariant(0) << "1";
        // Texts are read with the decimal comma: 1235 * 0.5 / 100 = 6.175, which rounds up to
        // 6.18.
        QTest::newRow("texts with the decimal comma")
            << QVariant(QStringLiteral("1235,0")) << QVariant(QStringLiteral("0,5"))
            << QVariant(QStringLiteral("2")) << "6,18";
        // Only a zero result is replaced by the smallest step; a negative one keeps its sign.
        QTest::newRow("negative base") << QVariant(-1000.0) << QVariant(0.5) << QVariant(2) << "-5";
        // 14814814.815 is held as 14814814.81499999985...: below the half by more than the bias.
        QTest::newRow("large price, half lost in binary")
            << QVariant(987654321.0) << QVariant(1.5) << QVariant(2) << "14814814,81";
    }
    void percentStep()
    {
        QFETCH(QVariant, base);
        QFETCH(QVariant, percent);
        QFETCH(QVariant, digits);
        QFETCH(QString, text);
        const QVariant step = PercentStep(base, percent, digits);
        // The result is a double even when the arguments were integers or texts.
        QCOMPARE(step.typeId(), QMetaType::Double);
        QCOMPARE(asText(step.toDouble()), text);
    }

    // Held in single precision, 0.01 would widen to about 0.00999999978 and show up as such in the
    // text.
    void smallestStepHasNoSinglePrecisionArtefact()
    {
        const QVariant step = PercentStep(1, 0.1, 2);
        QCOMPARE(step.toDouble(), 0.01);
        QCOMPARE(FormatSettings::global().valueToText(step), QStringLiteral("0,01"));
    }

    // A missing percent means no step and is decided before the other arguments are judged: with
    // all three null the result is empty, although a null base or precision alone is an error in
    // the next test.
    void nullPercentGivesAnEmptyStep()
    {
        QVERIFY(!PercentStep(1000, Null, 2).isValid());
        QVERIFY(!PercentStep(Null, Null, Null).isValid());
    }

    void unusableArgumentsAreErrors_data()
    {
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("digits");
        QTest::newRow("null base") << Null << QVariant(2);
        // With the comma as decimal mark, a point does not make a number, so the text is refused
        // instead of being read as 12 or 125.
        QTest::newRow("base with a point") << QVariant(QStringLiteral("12.5")) << QVariant(2);
        QTest::newRow("null precision") << QVariant(100) << Null;
        QTest::newRow("fractional precision") << QVariant(100) << QVariant(1.5);
        // Narrowed to the qint8 used for the rounding calls above, 300 would silently become 44,
        // so the range has to be checked first.
        QTest::newRow("precision out of range") << QVariant(100) << QVariant(300);
    }
    void unusableArgumentsAreErrors()
    {
        QFETCH(QVariant, base);
        QFETCH(QVariant, digits);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PercentStep(base, 0.5, digits));
    }

    void columnDisplayText_data()
    {
        // START_PRICE shows exactly two decimals. LOT_VALUE rounds to at most four and drops
        // trailing zeros, so 7.00001 becomes 7,0000 and then 7.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("price with a half") << QVariant(1234.5) << "START_PRICE"
                                           << "1 234,50";
        QTest::newRow("whole price") << QVariant(1234) << "START_PRICE"
                                     << "1 234,00";
        QTest::newRow("volume with a fraction") << QVariant(12.5) << "LOT_VALUE"
                                                << "12,5";
        QTest::newRow("whole volume") << QVariant(12) << "LOT_VALUE"
                                      << "12";
        QTest::newRow("volume to four decimals") << QVariant(1234.56789) << "LOT_VALUE"
                                                 << "1 234,5679";
        QTest::newRow("volume that rounds to whole") << QVariant(7.00001) << "LOT_VALUE"
                                                     << "7";
        QTest::newRow("column name in any case") << QVariant(12.5) << "lot_value"
                                                 << "12,5";
        QTest::newRow("1.005 rounds up") << QVariant(1.005) << "START_PRICE"
                                         << "1,01";
        QTest::newRow("2.675 rounds up") << QVariant(2.675) << "START_PRICE"
                                         << "2,68";
        QTest::newRow("0.1+0.2") << QVariant(0.1 + 0.2) << "START_PRICE"
                                 << "0,30";
        QTest::newRow("negative") << QVariant(-1234567.125) << "START_PRICE"
                                  << "-1 234 567,13";
        QTest::newRow("large price") << QVariant(123456789012.34) << "START_PRICE"
                                     << "123 456 789 012,34";
        QTest::newRow("value held as text") << QVariant(QStringLiteral("1234,5")) << "START_PRICE"
                                            << "1 234,50";
        QTest::newRow("null") << Null << "START_PRICE"
                              << "";
        QTest::newRow("empty text") << QVariant(QString()) << "LOT_VALUE"
                                    << "";
        // Text that cannot be read as a number is shown as it stands, not as an error or a blank.
        QTest::newRow("text that is no number stays") << QVariant(QStringLiteral("н/д")) << "START_PRICE"
                                                      << "н/д";
    }
    void columnDisplayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QCOMPARE(ColumnDisplayText(value, column), text);
    }

    // The separator has to be read at each call; a copy kept from an earlier call would still hold
    // the default.
    void columnDisplayTextFollowsTheThousandsSeparator()
    {
        // The bid view switches the separator to the no-break space after its first display call.
        FormatSettings::global().thousandSeparator = QChar(0x00A0);
        QCOMPARE(ColumnDisplayText(1234.5, QStringLiteral("START_PRICE")), QStringLiteral("1\u00A0234,50"));
        QCOMPARE(
            ColumnDisplayText(1234567, QStringLiteral("LOT_VALUE")), QStringLiteral("1\u00A0234\u00A0567"));
    }

    void stripTrailingZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("zeros after a digit") << "12,5000"
                                             << "12,5";
        QTest::newRow("only zeros") << "12,0000"
                                    << "12";
        QTest::newRow("nothing to drop") << "12,3456"
                                         << "12,3456";
        QTest::newRow("grouped") << "1 000,0100"
                                 << "1 000,01";
        // Without a comma the zeros belong to the whole part, and dropping them would turn 1000
        // into 1. In "12,0000" the comma goes together with the zeros.
        QTest::newRow("whole number keeps its zeros") << "1000"
                                                      << "1000";
    }
    void stripTrailingZeros()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(StripTrailingZeros(text), stripped);
    }

    void formatAmount_data()
    {
        // The amount is handled as text, so no digit is ever rounded. Precision 2 pads the
        // fraction to at least two decimals and keeps longer ones; the other precisions tried
        // here, null included, cut the fraction off.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("precision");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("one decimal padded") << "1234,5" << QVariant(2) << QStringLiteral("1\u00A0234,50");
        QTest::newRow("whole gets ,00") << "1234" << QVariant(2) << QStringLiteral("1\u00A0234,00");
        QTest::newRow("two decimals stay") << "1234,56" << QVariant(2) << QStringLiteral("1\u00A0234,56");
        QTest::newRow("more decimals stay") << "1234,567" << QVariant(2) << QStringLiteral("1\u00A0234,567");
        QTest::newRow("precision 0 cuts without rounding")
            << "1234,5678" << QVariant(0) << QStringLiteral("1\u00A0234");
        // 1234,9 loses its fraction and stays 1234; it becomes neither 1235 nor 1234,900.
        QTest::newRow("precision 3 cuts too") << "1234,9" << QVariant(3) << QStringLiteral("1\u00A0234");
        QTest::newRow("null precision cuts") << "1234,9" << Null << QStringLiteral("1\u00A0234");
        QTest::newRow("precision as text")
            << "5,5" << QVariant(QStringLiteral("2")) << QStringLiteral("5,50");
        // A negative amount is returned as it came, neither padded nor grouped.
        QTest::newRow("negative unchanged") << "-1234,5" << QVariant(2) << QStringLiteral("-1234,5");
        QTest::newRow("empty") << "" << QVariant(2) << QString();
        // Padding still applies, but the existing blank stays and is not replaced by a no-break
        // space.
        QTest::newRow("already grouped with a blank")
            << "1 234,5" << QVariant(2) << QStringLiteral("1 234,50");
        QTest::newRow("large") << "123456789012345,5" << QVariant(2)
                               << QStringLiteral("123\u00A0456\u00A0789\u00A0012\u00A0345,50");
    }
    void formatAmount()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, precision);
        QFETCH(QString, formatted);
        QCOMPARE(FormatAmount(text, precision), formatted);
    }

    void groupThousands_data()
    {
        // Groups of three are counted leftward from the decimal mark: the comma if there is one,
        // otherwise the point. In 1234567,89 this gives 1, 234 and 567, with the fraction
        // untouched.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("six digits") << "123456" << QStringLiteral("123\u00A0456");
        QTest::newRow("seven digits and a fraction")
            << "1234567,89" << QStringLiteral("1\u00A0234\u00A0567,89");
        QTest::newRow("point when there is no comma")
            << "1234567.5" << QStringLiteral("1\u00A0234\u00A0567.5");
        QTest::newRow("three digits") << "999"
                                      << "999";
        QTest::newRow("fraction digits are not grouped") << "1,23456"
                                                         << "1,23456";
        // A blank inside the text marks it as grouped already, so only the outer blanks go.
        QTest::newRow("already grouped is only trimmed") << " 1 234 "
                                                         << "1 234";
        QTest::newRow("no-break space kept when trimming")
            << QStringLiteral("1\u00A0234 ") << QStringLiteral("1\u00A0234");
        QTest::newRow("empty") << ""
                               << "";
        // The separator is the no-break space even under the default settings, unlike
        // ColumnDisplayText, which follows them.
        QTest::newRow("the group separator ignores the settings") << "1000" << QStringLiteral("1\u00A0000");
    }
    void groupThousands()
    {
        QFETCH(QString, text);
        QFETCH(QString, grouped);
        QCOMPARE(GroupThousands(text), grouped);
    }
};

HV_TEST_MAIN(TestSumAndRound)
#include "tst_sumAndRound.moc"
