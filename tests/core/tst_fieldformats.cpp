// The field formats: dates, times, Kennzahlen, parameter numbers and measured values.
#include "document/FieldFormats.h"
#include "document/Messages.h"

#include <QtTest>

// Checks the functions that validate, normalise and compare field texts. Qt Test fills a table
// from each _data() slot and then runs the slot of the same name once per row. Several of the
// functions rewrite their argument, so those tests pass a copy of the input and check the verdict
// first and the remaining text second. Rows share no state, so each can run alone. The tables are
// the specification: they fix what is accepted, what the text becomes, and what a refused text
// looks like afterwards.
class TestFieldFormats : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by its name, the test slot's name plus "_data", so both must be
    // renamed together. The names and types in addColumn must also match the QFETCH lines, or the
    // row fails at run time.
    void validateDate_data();
    void validateDate();
    void compareDates_data();
    void compareDates();
    void validateTime_data();
    void validateTime();
    void validateKennzahl_data();
    void validateKennzahl();
    void kennzahlReasonTexts_data();
    void kennzahlReasonTexts();
    void formatKennzahl_data();
    void formatKennzahl();
    void normalizeParameterNumber_data();
    void normalizeParameterNumber();
    void toDecimalComma_data();
    void toDecimalComma();
    void validateMesswert_data();
    void validateMesswert();
};

// ---- dates -------------------------------------------------------------------------------

void TestFieldFormats::validateDate_data()
{
    // In each row with valid == false the result equals the input: a refused date is handed back
    // untouched, not even trimmed or padded.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("sortable");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result"); // the text afterwards

    // Normalisation to the stored and the sortable form.
    QTest::newRow("short parts") << "1.2.2004" << false << true << "01.02.2004";
    // The sortable form puts the year first and pads each part to a fixed width, so that comparing
    // the texts character by character gives the order of the days: "2004.02.01" sorts before
    // "2004.12.01".
    QTest::newRow("short parts sortable") << "1.2.2004" << true << true << "2004.02.01";
    QTest::newRow("already stored form") << "01.02.2004" << false << true << "01.02.2004";
    QTest::newRow("stored form sortable") << "29.02.2000" << true << true << "2000.02.29";
    // Years run from 1000 to 9999, so the stored form has ten characters throughout. The rows for
    // 999 and 10000 further down lie just outside these limits.
    QTest::newRow("smallest year") << "1.1.1000" << false << true << "01.01.1000";
    QTest::newRow("largest date") << "31.12.9999" << true << true << "9999.12.31";

    // Leap years of the Gregorian calendar.
    QTest::newRow("leap year divisible by 400") << "29.02.2000" << false << true << "29.02.2000";
    QTest::newRow("leap year divisible by 4") << "29.2.2004" << false << true << "29.02.2004";
    // 1900 is divisible by 100 but not by 400, so its February has 28 days. 2000 is divisible by
    // 400 and keeps the 29th. A plain test for division by 4 would accept both.
    QTest::newRow("century without leap day") << "29.02.1900" << false << false << "29.02.1900";
    QTest::newRow("common year") << "29.02.2003" << false << false << "29.02.2003";
    QTest::newRow("28 February common year") << "28.2.2003" << false << true << "28.02.2003";

    // Month lengths and ranges.
    QTest::newRow("31 April") << "31.04.2004" << false << false << "31.04.2004";
    QTest::newRow("30 April") << "30.04.2004" << false << true << "30.04.2004";
    QTest::newRow("31 November") << "31.11.2004" << false << false << "31.11.2004";
    QTest::newRow("31 December") << "31.12.2004" << false << true << "31.12.2004";
    QTest::newRow("day 32") << "32.01.2004" << false << false << "32.01.2004";
    QTest::newRow("day 0") << "0.1.2004" << false << false << "0.1.2004";
    // An integer read in the manner of %d takes the sign along, so this text does yield three
    // numbers, and it is the day -1 that makes it invalid.
    QTest::newRow("negative day") << "-1.1.2004" << false << false << "-1.1.2004";
    QTest::newRow("month 0") << "1.0.2004" << false << false << "1.0.2004";
    QTest::newRow("month 13") << "1.13.2004" << false << false << "1.13.2004";
    QTest::newRow("year below 1000") << "1.1.999" << false << false << "1.1.999";
    QTest::newRow("year above 9999") << "1.1.10000" << false << false << "1.1.10000";

    // Reading like sscanf "%d.%d.%d".
    QTest::newRow("trailing blank and letters ignored") << "01.01.2004 abc" << false << true << "01.01.2004";
    // Reading ends with the last digit of the year. What follows does not make the date invalid,
    // but it is lost from the text, which is rebuilt from the three numbers.
    QTest::newRow("trailing letters ignored") << "1.1.2004xyz" << false << true << "01.01.2004";
    QTest::newRow("fourth part ignored") << "1.2.2004.5" << false << true << "01.02.2004";
    QTest::newRow("blank before each integer") << " 1. 2. 2004" << false << true << "01.02.2004";
    QTest::newRow("tab and newline before integers") << "\t1.\n2.2004" << false << true << "01.02.2004";
    QTest::newRow("explicit plus signs") << "+1.+2.+2004" << false << true << "01.02.2004";
    // Limits apply to the value and not to the number of digits: "02004" has five characters and
    // is still the year 2004.
    QTest::newRow("leading zeros") << "0001.0002.02004" << false << true << "01.02.2004";
    // %d skips white space before a number, while a dot in the format must match the very next
    // character. That is why " 1. 2. 2004" passes and "1 .2.2004" stops after the day.
    QTest::newRow("blank before a dot") << "1 .2.2004" << false << false << "1 .2.2004";
    QTest::newRow("blank before second dot") << "1.2 .2004" << false << false << "1.2 .2004";
    QTest::newRow("sign without digits") << "1.-.2004" << false << false << "1.-.2004";
    QTest::newRow("year missing") << "1.2" << false << false << "1.2";
    QTest::newRow("year missing after dot") << "1.2." << false << false << "1.2.";
    QTest::newRow("commas instead of dots") << "1,2,2004" << false << false << "1,2,2004";
    QTest::newRow("empty month") << "1..2004" << false << false << "1..2004";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("letters") << "abc" << false << false << "abc";
    // The year takes in all adjoining digits, giving 20045. It must not be cut to 2004 with the 5
    // treated as ignored trailing text.
    QTest::newRow("year of five digits") << "1.1.20045" << false << false << "1.1.20045";
    // An overlong number never wraps around into a valid day (2^32 + 1).
    QTest::newRow("overlong day") << "4294967297.1.2004" << false << false << "4294967297.1.2004";
    // A refused date keeps its day-first form even when the sortable form was asked for, so a
    // caller has to look at the return value before sorting by the text.
    QTest::newRow("invalid sortable unchanged") << "31.04.2004" << true << false << "31.04.2004";
}

void TestFieldFormats::validateDate()
{
    QFETCH(QString, input);
    QFETCH(bool, sortable);
    QFETCH(bool, valid);
    QFETCH(QString, result);

    // ValidateDate rewrites its argument, so it works on a copy. QCOMPARE returns at the first
    // mismatch, so with a wrong verdict the text is no longer compared.
    QString text = input;
    QCOMPARE(ValidateDate(text, sortable), valid);
    QCOMPARE(text, result);
}

void TestFieldFormats::compareDates_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    // The numbers are compared and not the characters, so padded and unpadded forms of one day are
    // equal.
    QTest::newRow("same date, different forms") << "1.2.2004" << "01.02.2004" << 0;
    // Compared as plain text, "31.12.2003" would come after "01.01.2004". The year has to count
    // first, then the month, then the day.
    QTest::newRow("new year's eve earlier") << "31.12.2003" << "01.01.2004" << -1;
    QTest::newRow("new year later") << "01.01.2004" << "31.12.2003" << 1;
    QTest::newRow("month outweighs day") << "02.01.2004" << "01.02.2004" << -1;
    QTest::newRow("day decides") << "02.02.2004" << "01.02.2004" << 1;
    QTest::newRow("trailing text ignored") << "01.01.2004 x" << "01.01.2004" << 0;
    // No validation: unread parts count as 0, impossible dates are compared by their key.
    QTest::newRow("both empty") << "" << "" << 0;
    QTest::newRow("empty is earliest") << "" << "1.1.2004" << -1;
    // "1.2" yields day 1, month 2 and no year, which gives the same key as the written year 0 in
    // "1.2.0".
    QTest::newRow("missing year reads as 0") << "1.2" << "1.2.0" << 0;
    // The year 2004 is below 2005 and settles the order, although neither day 32 nor month 13
    // exists.
    QTest::newRow("impossible date by key") << "32.13.2004" << "01.01.2005" << -1;
}

void TestFieldFormats::compareDates()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);

    QCOMPARE(CompareDates(a, b), expected);
    // Swapping the arguments must reverse the sign, which sorting relies on. Negating works
    // because the results are exactly -1, 0 and 1, so each row covers both directions.
    QCOMPARE(CompareDates(b, a), -expected);
}

// ---- times -------------------------------------------------------------------------------

void TestFieldFormats::validateTime_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");

    QTest::newRow("short parts") << "8:5" << true << "08:05";
    QTest::newRow("blanks around") << "  7:30  " << true << "07:30";
    QTest::newRow("tab and newline around") << "\t8:5\n" << true << "08:05";
    // As with dates, reading stops after the last number needed, here the minutes, and the rest is
    // dropped from the text.
    QTest::newRow("seconds ignored") << "12:30:45" << true << "12:30";
    QTest::newRow("trailing word ignored") << "08:05 Uhr" << true << "08:05";
    QTest::newRow("midnight") << "00:00" << true << "00:00";
    QTest::newRow("last minute") << "23:59" << true << "23:59";
    QTest::newRow("blank before minutes") << "12: 30" << true << "12:30";
    QTest::newRow("plus signs") << "+8:+5" << true << "08:05";
    // An empty time is valid and stays empty, unlike an empty date. Text of blanks alone is
    // trimmed first and then counts as empty too.
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("blanks only") << "   " << true << "";
    QTest::newRow("hour only") << "12" << false << "12";
    // A refused time still comes back trimmed, " 12 " as "12". Here times differ from dates, whose
    // refused texts keep their blanks.
    QTest::newRow("hour only, trimmed") << " 12 " << false << "12";
    QTest::newRow("colon without minutes") << "12:" << false << "12:";
    QTest::newRow("minutes only") << ":30" << false << ":30";
    QTest::newRow("blank before colon") << "12 :30" << false << "12 :30";
    QTest::newRow("dot instead of colon") << "8.05" << false << "8.05";
    // Hours go from 0 to 23 and minutes from 0 to 59. 24:00 is not taken as another way of writing
    // midnight.
    QTest::newRow("hour 24") << "24:00" << false << "24:00";
    QTest::newRow("minute 60") << "12:60" << false << "12:60";
    QTest::newRow("negative hour") << "-1:30" << false << "-1:30";
    QTest::newRow("negative minute") << "1:-5" << false << "1:-5";
    // 2^32 + 8 must not wrap around to hour 8.
    QTest::newRow("overlong hour") << "4294967304:05" << false << "4294967304:05";
}

void TestFieldFormats::validateTime()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, result);

    QString text = input;
    QCOMPARE(ValidateTime(text), valid);
    QCOMPARE(text, result);
}

// ---- Kennzahl ----------------------------------------------------------------------------

void TestFieldFormats::validateKennzahl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("reason"); // 0: valid, else the message number of the reason

    QTest::newRow("13 digits") << "6110471100001" << 0;
    QTest::newRow("shown form") << "6110/4711/00001" << 0;
    // Slashes are removed before the digits are counted, so their number and position do not
    // matter; 13 digits must be left.
    QTest::newRow("one slash elsewhere") << "611047/1100001" << 0;
    QTest::newRow("slashes at both ends") << "/6110471100001/" << 0;
    QTest::newRow("double slashes") << "6110//4711//00001" << 0;
    // The 13 digits split into groups of 4, 4 and 5. This row reads 1000, 0100 and 00001, the
    // lowest value of each group; the next one reads 9999, 9930 and 99999, the highest.
    QTest::newRow("range limits low") << "1000010000001" << 0;
    QTest::newRow("range limits high") << "9999993099999" << 0;

    QTest::newRow("twelve digits") << "611047110001" << 1013;
    QTest::newRow("fourteen digits") << "61104711000010" << 1013;
    // Only slashes are dropped. Blanks count as wrong characters, even a single one at the end,
    // since the input is not trimmed.
    QTest::newRow("groups separated by blanks") << "6110 4711 00001" << 1013;
    QTest::newRow("blank at the end") << "6110471100001 " << 1013;
    QTest::newRow("letter") << "61104711000a1" << 1013;
    // This text is exactly 13 characters long, so a check of the length alone would let it pass.
    // Each character has to be a digit.
    QTest::newRow("minus sign") << "-110471100001" << 1013;
    QTest::newRow("empty") << "" << 1013;
    QTest::newRow("slashes only") << "//" << 1013;
    // Arabic-Indic digits are digits to Unicode, not to the format.
    QTest::newRow("non-ASCII digits")
        << QString::fromUtf16(u"\u0666\u0661\u0661\u0660\u0664\u0667\u0661\u0661\u0660\u0660\u0660\u0660\u0661")
        << 1013;

    QTest::newRow("object kind below 1000") << "0999471100001" << 1010;
    // Split as 6110, 0099 and 00001: the second group is 99 and falls just below its lower limit
    // of 100. The next row has 9931, one above the upper limit.
    QTest::newRow("TK25 below 100") << "6110009900001" << 1011;
    QTest::newRow("TK25 above 9930") << "6110993100001" << 1011;
    QTest::newRow("running number zero") << "6110471100000" << 1012;
    // The first number out of range decides.
    QTest::newRow("object kind before TK25") << "0999000000000" << 1010;
    // Groups two and three are both zero here, and the reason given is the one for the second
    // group. The groups are judged from left to right and only the first fault is reported.
    QTest::newRow("TK25 before running number") << "6110000000000" << 1011;
}

void TestFieldFormats::validateKennzahl()
{
    QFETCH(QString, input);
    QFETCH(int, reason);

    // The text starts out filled so that a valid number has to clear it. If ValidateKennzahl left
    // the place alone on success, the isEmpty() check below would fail.
    QString why = QStringLiteral("not touched");
    QCOMPARE(ValidateKennzahl(input, &why), reason == 0);
    if (reason == 0)
        QVERIFY(why.isEmpty());
    else
        QCOMPARE(why, LoadString(reason));
    // Without a place for the reason the result is the same.
    QCOMPARE(ValidateKennzahl(input), reason == 0);
}

// validateKennzahl compares the reason with LoadString() and would pass with whatever wording the
// message table holds. These rows fix the literal texts, so that a change of wording shows up.
void TestFieldFormats::kennzahlReasonTexts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("reason");

    QTest::newRow("1010") << "0999471100001" << QStringLiteral("Die Objektart ist ungültig.");
    QTest::newRow("1011") << "6110009900001" << QStringLiteral("TK25-Nummer ist ungültig.");
    QTest::newRow("1012") << "6110471100000" << QStringLiteral("Die lfd. Nummer ist ungültig.");
    // Two blanks before "sein".
    QTest::newRow("1013") << "611047110001"
                          << QStringLiteral("Die Objektkennzahl muss eine 13-stellige Nummer mit oder ohne \"/\" Zeichen  sein.");
}

void TestFieldFormats::kennzahlReasonTexts()
{
    QFETCH(QString, input);
    QFETCH(QString, reason);

    QString why;
    QVERIFY(!ValidateKennzahl(input, &why));
    QCOMPARE(why, reason);
}

void TestFieldFormats::formatKennzahl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");

    QTest::newRow("13 digits") << "6110471100001" << true << "6110/4711/00001";
    QTest::newRow("already shown form") << "6110/4711/00001" << true << "6110/4711/00001";
    // Removing the slashes gives 6110471100001, which is then grouped anew after the fourth and
    // the eighth digit. Where the slashes stood before has no influence.
    QTest::newRow("slash in another place") << "611/04711/00001" << true << "6110/4711/00001";
    QTest::newRow("single slash") << "61104711000/01" << true << "6110/4711/00001";
    QTest::newRow("object kind invalid") << "0999471100001" << false << "0999471100001";
    // A refused number keeps its own slashes, so the text without them must not be written back
    // before the check has passed.
    QTest::newRow("twelve digits") << "611/047110001" << false << "611/047110001";
    QTest::newRow("letters") << "abc" << false << "abc";
    QTest::newRow("empty") << "" << false << "";
}

void TestFieldFormats::formatKennzahl()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, result);

    QString text = input;
    QCOMPARE(FormatKennzahl(text), valid);
    QCOMPARE(text, result);
}

// ---- parameter numbers -------------------------------------------------------------------

void TestFieldFormats::normalizeParameterNumber_data()
{
    // The text is trimmed, leading zeros are dropped, and the rest is padded to at least four
    // digits. Trimming also takes effect when the text is refused, as with " 12a ".
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");

    QTest::newRow("blanks around") << " 0815 " << true << "0815";
    QTest::newRow("tab and newline around") << "\t815\n" << true << "0815";
    QTest::newRow("two digits padded") << "12" << true << "0012";
    QTest::newRow("leading zeros dropped") << "000815" << true << "0815";
    // Four digits is a minimum width, not a maximum: longer numbers are neither cut nor refused.
    QTest::newRow("five digits kept") << "12345" << true << "12345";
    QTest::newRow("zero") << "0" << true << "0000";
    // Dropping the leading zeros must not leave an empty text, because empty means that no number
    // was entered. Eight zeros therefore become "0000".
    QTest::newRow("many zeros") << "00000000" << true << "0000";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("blanks only") << "   " << true << "";
    QTest::newRow("letter") << "12a" << false << "12a";
    QTest::newRow("letter, trimmed") << " 12a " << false << "12a";
    QTest::newRow("minus sign") << "-12" << false << "-12";
    // Signs are refused here, although dates and times accept a plus. A parameter number consists
    // of digits only.
    QTest::newRow("plus sign") << "+12" << false << "+12";
    QTest::newRow("inner blank") << "1 2" << false << "1 2";
    QTest::newRow("decimal comma") << "8,15" << false << "8,15";
    QTest::newRow("non-ASCII digit") << QString::fromUtf16(u"08\u0661") << false
                                     << QString::fromUtf16(u"08\u0661");
    // Beyond the integer range: the value is kept exactly, never wrapped or cut.
    QTest::newRow("ten digits") << "4294967296" << true << "4294967296";
    // Cut to 32 bits, 4294968111 would turn into 815 and, once padded, into "0815", the number of
    // a different parameter.
    QTest::newRow("2^32 + 815") << "4294968111" << true << "4294968111";
    QTest::newRow("many leading zeros") << "00000000000815" << true << "0815";
    // This value exceeds even an unsigned 64-bit integer, whose maximum is 18446744073709551615,
    // so the digits have to be handled as text.
    QTest::newRow("twenty digits") << "98765432109876543210" << true << "98765432109876543210";
}

void TestFieldFormats::normalizeParameterNumber()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, result);

    QString text = input;
    QCOMPARE(NormalizeParameterNumber(text), valid);
    QCOMPARE(text, result);
}

// ---- measured values ---------------------------------------------------------------------

void TestFieldFormats::toDecimalComma_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");

    QTest::newRow("one dot") << "1.5" << "1,5";
    // Dots are replaced without regard to their meaning. The result "1,000,5" has two commas, and
    // validateMesswert_data lists such a value as invalid.
    QTest::newRow("every dot") << "1.000.5" << "1,000,5";
    QTest::newRow("comma kept") << "1,5" << "1,5";
    QTest::newRow("no dot") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
}

void TestFieldFormats::toDecimalComma()
{
    QFETCH(QString, input);
    QFETCH(QString, result);

    QString text = input;
    // There is no verdict to check: the conversion accepts whatever text it gets and leaves the
    // judgement to ValidateMesswert.
    ToDecimalComma(text);
    QCOMPARE(text, result);
}

void TestFieldFormats::validateMesswert_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");

    // The rows add up to this rule: a minus only at the start, otherwise digits and at most one
    // comma that is not the first character, and no more than ten characters in total.
    QTest::newRow("decimal comma") << "12,5" << true;
    QTest::newRow("negative") << "-0,3" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("trailing comma") << "5," << true;
    QTest::newRow("ten characters") << "1234567890" << true;
    // Sign and comma count towards the ten characters: 1 + 7 + 1 + 1 = 10. "-1234567890" has ten
    // digits and fails because the sign makes it eleven.
    QTest::newRow("ten characters with sign and comma") << "-1234567,8" << true;
    // The character rule taken literally: a lone sign, and a comma right after it.
    QTest::newRow("sign only") << "-" << true;
    QTest::newRow("comma after sign") << "-,5" << true;

    // A decimal dot is refused here, so typed text such as "1.5" must go through ToDecimalComma
    // first.
    QTest::newRow("decimal dot") << "1.5" << false;
    QTest::newRow("comma first") << ",5" << false;
    QTest::newRow("two commas") << "1,2,3" << false;
    QTest::newRow("sign at the end") << "5-" << false;
    QTest::newRow("two signs") << "--1" << false;
    QTest::newRow("plus sign") << "+1" << false;
    QTest::newRow("eleven digits") << "12345678901" << false;
    QTest::newRow("eleven with sign") << "-1234567890" << false;
    // Blanks are not trimmed for measured values, unlike for times and parameter numbers.
    QTest::newRow("leading blank") << " 1" << false;
    QTest::newRow("trailing blank") << "1 " << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("sub-key letters") << "A" << false;
}

void TestFieldFormats::validateMesswert()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);

    QCOMPARE(ValidateMesswert(input), valid);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFieldFormats)
#include "tst_fieldformats.moc"
