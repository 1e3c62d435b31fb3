// The numbered user texts of resources/strings.json, read through LoadString and filled
// through FormatMessage. The expected texts are written out in full here, so that any
// change of wording, punctuation, blanks or line breaks in the table is noticed.
#include "document/Messages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtTest>

// Holds the string table against fixed texts from two sides. One test parses the JSON resource
// itself and compares each entry with what LoadString returns for its number, which also covers
// numbers that have no row of their own. The data-driven tests then pin the wording of chosen
// texts, the empty result for numbers without a text, and the filling of placeholders by
// FormatMessage. The tests share no state and can run in any order, but each needs the resource to
// be linked into the test program.
class TestStringTable : public QObject
{
    Q_OBJECT

private slots:
    void tableIsAnObjectOfNumberedTexts();
    void loadString_data();
    void loadString();
    void unknownNumberGivesEmptyText_data();
    void unknownNumberGivesEmptyText();
    void formatMessage_data();
    void formatMessage();
};

// Reads the table with Qt's JSON classes instead of LoadString, so that the two ways of reading
// can be compared at the end of the loop. The checks go from the outside in: file, syntax,
// top-level object, keys, values.
void TestStringTable::tableIsAnObjectOfNumberedTexts()
{
    QFile file(QStringLiteral(":/strings.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the resource :/strings.json is missing");
    // The parser's error is checked before the kind of document, so a syntax error is reported
    // with its own description and not merely as a missing object.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(doc.isObject());
    const QJsonObject table = doc.object();
    // With an empty table the loop below would run zero times and the test would pass without
    // having checked anything.
    QVERIFY(!table.isEmpty());
    for (auto it = table.begin(); it != table.end(); ++it) {
        bool isNumber = false;
        // toInt also accepts forms such as "0101" or "+101" and gives 101 for both; turning the
        // number back into text yields "101", which differs from the key and exposes them. "-5"
        // survives that round trip, hence the separate test for id > 0.
        const int id = it.key().toInt(&isNumber);
        // A plain decimal number: no sign, no blanks, no leading zeros.
        QVERIFY2(isNumber && id > 0 && QString::number(id) == it.key(), qPrintable(it.key()));
        // The type is checked first because toString() gives an empty text for a value that is not
        // a string, which would then be reported as an empty entry.
        QVERIFY2(it.value().isString(), qPrintable(it.key()));
        // LoadString answers an unknown number with an empty text, so an empty entry could not be
        // told apart from a missing one.
        QVERIFY2(!it.value().toString().isEmpty(), qPrintable(it.key()));
        // Every entry is reachable through LoadString with its number.
        QCOMPARE(LoadString(id), it.value().toString());
    }
}

// Each row pairs a number with its complete text. The row name begins with the number, so a
// failure names the entry in the table directly. A deliberate change of a text listed here has to
// be made in both places.
void TestStringTable::loadString_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("101 system menu item") << 101 << QStringLiteral("Info über TIVOR qualitativ");
    QTest::newRow("102 title pattern") << 102 << QStringLiteral("TIVOR qualitativ (V %s)");
    // Placeholders come back unfilled from LoadString; the same number is filled with a version in
    // formatMessage_data.
    QTest::newRow("103 view title") << 103 << QStringLiteral("Ansicht / Drucken");
    QTest::newRow("107 export dialog title") << 107 << QStringLiteral("Exportieren");
    // Adjacent literals are joined without anything between them, so the line breaks are exactly
    // the written \n. The four blanks after "1." and "2." and the one after the last full stop
    // belong to the text.
    QTest::newRow("201 quotes, line breaks, inner and trailing blanks") << 201
        << QStringLiteral("Die Komponente \"MS-XML\" muss nun für dieses Programm installiert werden.\n\n"
                          "1.    Beenden Sie alle anderen laufenden Programme.\n"
                          "2.    Klicken Sie dann die Schaltfläche \"OK\" zum Starten der Installation der Komponente. ");
    QTest::newRow("202") << 202 << QStringLiteral("Das Dateiformat ist ungültig.");
    // The first two lines end in a blank before the line break. All three placeholders are alike,
    // so only their order decides which version goes where.
    QTest::newRow("215 blanks before line breaks") << 215
        << QStringLiteral("Die Datei wurde vom Programm mit der Version %s erstellt und \n"
                          "kann nicht von ihrem Programm mit der Version %s geladen werden. \n"
                          "Verwenden Sie die Version ab %s des Programms, um diese Datei zu laden.");
    // The spelling is expected as it stands in the table; correcting it there alone makes this row
    // fail.
    QTest::newRow("223 misspelling kept") << 223
        << QStringLiteral("Fehler bei der Registrieung der Programminformation. \n"
                          "Überprüfen Sie, ob Sie die Berechtigung für die Systemregistrierung haben.");
    QTest::newRow("224") << 224 << QStringLiteral("Fehler beim Laden der Datei \"%s\".");
    QTest::newRow("225") << 225 << QStringLiteral("Möchten Sie das Programm beenden?");
    QTest::newRow("500") << 500 << QStringLiteral("Die Plausibilitätsprüfung wurde erfolgreich durchgeführt.");
    QTest::newRow("1000") << 1000 << QStringLiteral("Das Überwachungsdatum <%s> ist ungültig.");
    // The numbers 1010 and 1012 are also used for controls with captions. LoadString has to give
    // the message for them, whereas 1014, a control number without a text in the table, is
    // expected to be empty further down.
    QTest::newRow("1010 message, not the button caption") << 1010 << QStringLiteral("Die Objektart ist ungültig.");
    QTest::newRow("1012 message, not the button caption") << 1012 << QStringLiteral("Die lfd. Nummer ist ungültig.");
    QTest::newRow("1013 two blanks before sein") << 1013
        << QStringLiteral("Die Objektkennzahl muss eine 13-stellige Nummer mit oder ohne \"/\" Zeichen  sein.");
    QTest::newRow("1105 werde.") << 1105 << QStringLiteral("Die Probengewinnung muss angegeben werde.");
    QTest::newRow("1110") << 1110 << QStringLiteral("Die Überwachung hat keine Probenahme.");
    QTest::newRow("1203 quoted sign") << 1203
        << QStringLiteral("In Verbindung mit dem Vorzeichen \"B\" (nicht beobachtet) darf kein Messwert angegeben werden.");
    QTest::newRow("1206 question") << 1206
        << QStringLiteral("Der Parameter <%s> ist unbekannt.\nMöchten dieser Parameter trotzdem akzeptieren?");
    QTest::newRow("2003 tool tip") << 2003 << QStringLiteral("Parameter bzw. Unterschlüssel suchen");
    QTest::newRow("3000") << 3000 << QStringLiteral("Kein Parameter gefunden.");
    // The angle brackets with nothing between them are literal text and not a place to be filled;
    // placeholders in this table are written %s or %d.
    QTest::newRow("9001") << 9001 << QStringLiteral("Der Text \"/DATENAUSTAUSCH/V2.0/ASCII/<>/\" fehlt.");
    QTest::newRow("9016 sharp s") << 9016 << QStringLiteral("Der Text \"Anlaß der Untersuchung\" fehlt.");
    QTest::newRow("9022 misspelling kept") << 9022 << QStringLiteral("Der Text \"Betreffr\" fehlt.");
    QTest::newRow("9042 blank before >") << 9042 << QStringLiteral("Der Text \"<Ende DATENAUSTAUSCH >\" fehlt.");
    // Mixes both kinds of placeholder: field name, greatest length, offending text. A caller has
    // to pass the arguments in this order, as the 9050 row of formatMessage_data does.
    QTest::newRow("9050") << 9050 << QStringLiteral("Feld <%s> darf max. %d Zeichen lang sein.\n\nFehler: <%s>");
    // Texts that were written in the code before and read the same from the table: the
    // descriptions of the XML services, file and print errors, places of faults, captions.
    QTest::newRow("9600") << 9600 << QStringLiteral("XPath: Kontext kann nicht angelegt werden.");
    QTest::newRow("9601") << 9601 << QStringLiteral("Ungültiger XPath-Ausdruck \"%s\"");
    // Shares its beginning with 9632, which adds a colon and a second placeholder for details. The
    // two numbers take different counts of arguments and cannot be swapped.
    QTest::newRow("9602") << 9602 << QStringLiteral("Zugriff auf einen nicht vorhandenen XML-Knoten.");
    QTest::newRow("9603") << 9603 << QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element.");
    QTest::newRow("9604") << 9604 << QStringLiteral("Ungültiger Attributname \"%s\".");
    QTest::newRow("9605") << 9605 << QStringLiteral("Das Attribut \"%s\" kann nicht gesetzt werden.");
    QTest::newRow("9606") << 9606 << QStringLiteral("Dieser Knoten kann nicht eingefügt werden.");
    QTest::newRow("9607") << 9607 << QStringLiteral("Der Knoten gehört zu einem anderen Dokument.");
    QTest::newRow("9608") << 9608 << QStringLiteral("Ein Knoten kann nicht in sich selbst eingefügt werden.");
    QTest::newRow("9609") << 9609 << QStringLiteral("Der Bezugsknoten ist kein Kind dieses Elements.");
    QTest::newRow("9610") << 9610 << QStringLiteral("Der Knoten ist kein Kind dieses Elements.");
    QTest::newRow("9611") << 9611 << QStringLiteral("Der Knoten kann nicht kopiert werden.");
    QTest::newRow("9612") << 9612 << QStringLiteral("Das XML-Dokument kann nicht angelegt werden.");
    QTest::newRow("9613") << 9613 << QStringLiteral("Das Dokument ist leer.");
    QTest::newRow("9614") << 9614 << QStringLiteral("Das Dokument ist nicht wohlgeformt.");
    QTest::newRow("9615") << 9615 << QStringLiteral("Das Dokument hat kein Wurzelelement.");
    QTest::newRow("9616") << 9616 << QStringLiteral("Das Dokument kann nicht geschrieben werden: %s");
    QTest::newRow("9617") << 9617 << QStringLiteral("Die Datei \"%s\" wird nicht geschrieben: das Dokument enthält Zeichen, die XML nicht darstellen kann, und ließe sich nicht wieder öffnen (%s).");
    QTest::newRow("9618") << 9618 << QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden: %s");
    QTest::newRow("9619") << 9619 << QStringLiteral("Ungültiger Elementname \"%s\".");
    QTest::newRow("9620") << 9620 << QStringLiteral("Das Element \"%s\" kann nicht angelegt werden.");
    QTest::newRow("9621") << 9621 << QStringLiteral("Die Verarbeitungsanweisung kann nicht angelegt werden.");
    QTest::newRow("9622") << 9622 << QStringLiteral("Das Dokument hat bereits ein Wurzelelement.");
    QTest::newRow("9623") << 9623 << QStringLiteral(" (Zeile %s)");
    // The leading blank is part of the text, so it can be appended directly to another message:
    // "abc" followed by the filled text reads "abc (Zeile 7)".
    QTest::newRow("9624") << 9624 << QStringLiteral("Das Stylesheet ist nicht wohlgeformt: %s");
    QTest::newRow("9625") << 9625 << QStringLiteral("Das Stylesheet ist ungültig: %s");
    QTest::newRow("9626") << 9626 << QStringLiteral("Das Stylesheet \"%s\" kann nicht gelesen werden.");
    QTest::newRow("9627") << 9627 << QStringLiteral("Es ist kein Stylesheet geladen.");
    QTest::newRow("9628") << 9628 << QStringLiteral("Das Eingabedokument ist leer.");
    QTest::newRow("9629") << 9629 << QStringLiteral("Die Transformation kann nicht gestartet werden.");
    QTest::newRow("9630") << 9630 << QStringLiteral("Fehler bei der XSL-Transformation.");
    QTest::newRow("9631") << 9631 << QStringLiteral("Fehler bei der XSL-Transformation: %s");
    QTest::newRow("9632") << 9632 << QStringLiteral("Ungültiger XPath-Ausdruck \"%s\": %s");
    QTest::newRow("9633") << 9633 << QStringLiteral("Die Datei deklariert Entitäten in ihrer Dokumenttypdeklaration; Datensätze und Schlüsseldaten enthalten keine.");
    QTest::newRow("9634") << 9634 << QStringLiteral("Die Datei deklariert Attribute in ihrer Dokumenttypdeklaration; deren Vorgabewerte und Typen würden die Werte der Datei verändern. Datensätze und Schlüsseldaten enthalten keine.");
    QTest::newRow("9635") << 9635 << QStringLiteral("Die Datei kann nicht geschrieben werden.");
    QTest::newRow("9636") << 9636 << QStringLiteral("Feld %s");
    QTest::newRow("9637") << 9637 << QStringLiteral("Probenahme %s, Spalte %s");
    QTest::newRow("9638") << 9638 << QStringLiteral("Probenahme %s, Messwert %s, Spalte %s");
    // Takes three arguments, from the outer place to the inner one: sample, measured value,
    // column. 9637 is the form without a measured value, and 9692 and 9693 are the pair without
    // the word "Spalte".
    QTest::newRow("9640") << 9640 << QStringLiteral("Die Datei \"%s\" wurde nicht gefunden.");
    QTest::newRow("9641") << 9641 << QStringLiteral("\"%s\" ist ein Verzeichnis und keine Datei.");
    QTest::newRow("9642") << 9642 << QStringLiteral("Beim Lesen von \"%s\" ist ein Fehler aufgetreten.");
    QTest::newRow("9643") << 9643 << QStringLiteral("Der Zugriff auf \"%s\" wurde verweigert.");
    QTest::newRow("9644") << 9644 << QStringLiteral("Beim Zugriff auf \"%s\" ist ein Fehler aufgetreten.");
    QTest::newRow("9645") << 9645 << QStringLiteral("Kopf, Feld %s");
    QTest::newRow("9646") << 9646 << QStringLiteral("Beurteilung, Zeile %s");
    QTest::newRow("9647") << 9647 << QStringLiteral("%s: Das Zeichen %s kann in der Austauschdatei (Windows-1252) nicht dargestellt werden.");
    QTest::newRow("9650") << 9650 << QStringLiteral("Unbekannter Report %s.");
    // The sentence opens with a placeholder, so the first argument is the place and the second the
    // character that Windows-1252 cannot represent.
    QTest::newRow("9651") << 9651 << QStringLiteral("Es ist kein Datensatz geladen.");
    QTest::newRow("9652") << 9652 << QStringLiteral("Im Verzeichnis \"%s\" kann keine temporäre Datei angelegt werden.");
    QTest::newRow("9653") << 9653 << QStringLiteral("Die PDF-Datei \"%s\" kann nicht erzeugt werden.");
    QTest::newRow("9654") << 9654 << QStringLiteral("Die PDF-Datei \"%s\" kann nicht gelesen werden.");
    QTest::newRow("9655") << 9655 << QStringLiteral("Es ist keine Ausgabedatei angegeben.");
    QTest::newRow("9656") << 9656 << QStringLiteral("Druckvorschau");
    QTest::newRow("9657") << 9657 << QStringLiteral("Erste Seite");
    QTest::newRow("9658") << 9658 << QStringLiteral("Vorherige Seite");
    QTest::newRow("9659") << 9659 << QStringLiteral(" von %s ");
    QTest::newRow("9660") << 9660 << QStringLiteral("Nächste Seite");
    QTest::newRow("9661") << 9661 << QStringLiteral("Letzte Seite");
    QTest::newRow("9662") << 9662 << QStringLiteral("Seitenbreite");
    // Blanks at both ends are part of the text; trimming the entry in the table would fail here.
    QTest::newRow("9663") << 9663 << QStringLiteral("Ganze Seite");
    QTest::newRow("9664") << 9664 << QStringLiteral("Drucken...");
    QTest::newRow("9665") << 9665 << QStringLiteral("Schließen");
    QTest::newRow("9666") << 9666 << QStringLiteral("Die weiteren Seiten werden vorbereitet.");
    QTest::newRow("9667") << 9667 << QStringLiteral("Die PDF-Datei \"%s\" kann nicht verarbeitet werden: %s");
    QTest::newRow("9668") << 9668 << QStringLiteral("Die Datei \"%s\" kann nicht gelesen werden: %s");
    QTest::newRow("9669") << 9669 << QStringLiteral("Es ist keine Seite zum Drucken ausgewählt.");
    QTest::newRow("9670") << 9670 << QStringLiteral("Die Seite %s gibt es nicht.");
    QTest::newRow("9671") << 9671 << QStringLiteral("Der Drucker \"%s\" ist nicht bekannt.");
    QTest::newRow("9672") << 9672 << QStringLiteral("Der Druckauftrag für \"%s\" wurde nicht angenommen: %s");
    QTest::newRow("9673") << 9673 << QStringLiteral("Der Drucker \"%s\" kann nicht verwendet werden.");
    QTest::newRow("9674") << 9674 << QStringLiteral("Der Druck wurde abgebrochen.");
    QTest::newRow("9675") << 9675 << QStringLiteral("Die Seite %s kann nicht gezeichnet werden.");
    // The printer or job name comes first and the reason second; both are plain %s, so swapped
    // arguments would go unnoticed by the formatting.
    QTest::newRow("9676") << 9676 << QStringLiteral("Die Datei \"%s\" ist nicht vorhanden.");
    QTest::newRow("9677") << 9677 << QStringLiteral("Die Datei \"%s\" wurde nicht rechtzeitig geladen.");
    QTest::newRow("9678") << 9678 << QStringLiteral("Die Datei \"%s\" kann nicht angezeigt werden.");
    QTest::newRow("9679") << 9679 << QStringLiteral("Die PDF-Datei \"%s\" kann nicht geschrieben werden.");
    QTest::newRow("9680") << 9680 << QStringLiteral("Änderung");
    QTest::newRow("9681") << 9681 << QStringLiteral("Fehler: %s");
    QTest::newRow("9682") << 9682 << QStringLiteral("Öffnen");
    QTest::newRow("9683") << 9683 << QStringLiteral("Der Programmteil meldet sich nicht an.");
    QTest::newRow("9684") << 9684 << QStringLiteral("Keine Fehler");
    QTest::newRow("9685") << 9685 << QStringLiteral("1 Fehler");
    QTest::newRow("9686") << 9686 << QStringLiteral("%s Fehler");
    QTest::newRow("9687") << 9687 << QStringLiteral("Alle Fehler anzeigen (Umschalt+F9)");
    // The wording depends on the count: none has its own text, exactly one is written out in 9685
    // without a placeholder, and 9686 takes the number as its argument.
    QTest::newRow("9688") << 9688 << QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Vavorozavue Messdaten - Vorlagen (*.qdv)|*.qdv|Alle Dateien (*.*)|*.*||");
    QTest::newRow("9689") << 9689 << QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||");
    QTest::newRow("9690") << 9690 << QStringLiteral("Pflichtfeld");
    QTest::newRow("9691") << 9691 << QStringLiteral("Statuszeile");
    // A filter list of description and pattern in turn, separated by "|" and closed by "||". This
    // one holds three pairs, for *.qd, *.qdv and *.*; 9689 holds two, without the templates. A
    // lost or added bar would shift descriptions against patterns.
    QTest::newRow("9692") << 9692 << QStringLiteral("Probenahme %s, %s");
    QTest::newRow("9693") << 9693 << QStringLiteral("Probenahme %s, Messwert %s, %s");
    QTest::newRow("9694") << 9694 << QStringLiteral("Ja");
    QTest::newRow("9695") << 9695 << QStringLiteral("Nein");
    QTest::newRow("9696") << 9696 << QStringLiteral("Abbrechen");
}

void TestStringTable::loadString()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    // The comparison is exact, so a doubled blank or a missing line break fails just like a wrong
    // word.
    QCOMPARE(LoadString(id), expected);
}

void TestStringTable::unknownNumberGivesEmptyText_data()
{
    QTest::addColumn<int>("id");
    // Numbers without a text: gaps in the table and control identifiers whose captions
    // belong to the dialog templates, not to the string table.
    QTest::newRow("105 gap") << 105;
    QTest::newRow("1103 gap") << 1103;
    QTest::newRow("1014 control") << 1014;
    QTest::newRow("9020 gap") << 9020;
    // Zero can never become an entry, as tableIsAnObjectOfNumberedTexts demands keys greater than
    // zero.
    QTest::newRow("0") << 0;
}

void TestStringTable::unknownNumberGivesEmptyText()
{
    QFETCH(int, id);
    // Qt treats a null and an empty QString as equal, so this checks that there is no text, not
    // which of the two is returned.
    QCOMPARE(LoadString(id), QString());
}

// Arguments are passed as strings for %d as well as for %s, so numbers have to be turned into text
// by the caller.
void TestStringTable::formatMessage_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("102 program title") << 102 << QStringList{QStringLiteral("2.0.0")}
        << QStringLiteral("TIVOR qualitativ (V 2.0.0)");
    QTest::newRow("224 path in quotes") << 224 << QStringList{QStringLiteral("/tmp/a b.qd")}
        << QStringLiteral("Fehler beim Laden der Datei \"/tmp/a b.qd\".");
    // Each placeholder uses up one argument, so "2.1" has to be given twice: for the version that
    // wrote the file and for the lowest version that can load it.
    QTest::newRow("215 three fill-ins in order") << 215
        << QStringList{QStringLiteral("2.1"), QStringLiteral("2.0.0"), QStringLiteral("2.1")}
        << QStringLiteral("Die Datei wurde vom Programm mit der Version 2.1 erstellt und \n"
                          "kann nicht von ihrem Programm mit der Version 2.0.0 geladen werden. \n"
                          "Verwenden Sie die Version ab 2.1 des Programms, um diese Datei zu laden.");
    // The date of the sample comes first, then the monitoring date it is measured against.
    // Swapping them would still give a well-formed sentence, but a false one.
    QTest::newRow("1107 two dates") << 1107
        << QStringList{QStringLiteral("01.02.2003"), QStringLiteral("05.02.2003")}
        << QStringLiteral("Das Datum der Probenahme <01.02.2003> darf nicht vor dem Überwachungsdatum <05.02.2003> sein.");
    // The leading zero of "0815" is kept because the argument is inserted as text and never read
    // as a number.
    QTest::newRow("1206 parameter") << 1206 << QStringList{QStringLiteral("0815")}
        << QStringLiteral("Der Parameter <0815> ist unbekannt.\nMöchten dieser Parameter trotzdem akzeptieren?");
    // The tab inside the argument must arrive unchanged, neither turned into a blank nor written
    // as an escape sequence.
    QTest::newRow("9000 line") << 9000 << QStringList{QStringLiteral("X\t1")}
        << QStringLiteral("Fehler in der Zeile \"X\t1\".");
    // %d accepts the string "70" as it is and uses up one argument, so "abc" goes to the %s after
    // it.
    QTest::newRow("9036 %d then %s") << 9036 << QStringList{QStringLiteral("70"), QStringLiteral("abc")}
        << QStringLiteral("Bemerkung zur Probenahme darf max. 70 Zeichen lang sein.\n\nFehler: <abc>");
    QTest::newRow("9050 %s %d %s") << 9050
        << QStringList{QStringLiteral("Betreff:"), QStringLiteral("50"), QStringLiteral("zu lang")}
        << QStringLiteral("Feld <Betreff:> darf max. 50 Zeichen lang sein.\n\nFehler: <zu lang>");
    // Inserted text is not searched for placeholders again. With a second pass the "%s" in "5%s"
    // would be taken for another place to fill, and the user's input would be shown altered.
    QTest::newRow("fill-in with a percent sign stays as given") << 1204 << QStringList{QStringLiteral("5%s")}
        << QStringLiteral("Der Messwert <5%s> ist ungültig.");
    // With no placeholders and no arguments the result equals the plain text that loadString_data
    // expects for 500.
    QTest::newRow("500 without placeholders") << 500 << QStringList{}
        << QStringLiteral("Die Plausibilitätsprüfung wurde erfolgreich durchgeführt.");
}

void TestStringTable::formatMessage()
{
    QFETCH(int, id);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // FormatMessage is given the number and not the text, so lookup and filling are tested
    // together. For 1107, 1204, 9000 and 9036, which have no row in loadString_data, this is also
    // the place where the wording is pinned.
    QCOMPARE(FormatMessage(id, args), expected);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
