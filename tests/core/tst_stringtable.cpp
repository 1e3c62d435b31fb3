// The numbered user texts of resources/strings.json, read through LoadString and filled
// through FormatMessage. The expected texts are written out in full here, so that any
// change of wording, punctuation, blanks or line breaks in the table is noticed.
#include "document/Messages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtTest>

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

void TestStringTable::tableIsAnObjectOfNumberedTexts()
{
    QFile file(QStringLiteral(":/strings.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the resource :/strings.json is missing");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(doc.isObject());
    const QJsonObject table = doc.object();
    QVERIFY(!table.isEmpty());
    for (auto it = table.begin(); it != table.end(); ++it) {
        bool isNumber = false;
        const int id = it.key().toInt(&isNumber);
        // A plain decimal number: no sign, no blanks, no leading zeros.
        QVERIFY2(isNumber && id > 0 && QString::number(id) == it.key(), qPrintable(it.key()));
        QVERIFY2(it.value().isString(), qPrintable(it.key()));
        QVERIFY2(!it.value().toString().isEmpty(), qPrintable(it.key()));
        // Every entry is reachable through LoadString with its number.
        QCOMPARE(LoadString(id), it.value().toString());
    }
}

void TestStringTable::loadString_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("101 system menu item") << 101 << QStringLiteral("Info über TIVOR qualitativ");
    QTest::newRow("102 title pattern") << 102 << QStringLiteral("TIVOR qualitativ (V %s)");
    QTest::newRow("103 view title") << 103 << QStringLiteral("Ansicht / Drucken");
    QTest::newRow("107 export dialog title") << 107 << QStringLiteral("Exportieren");
    QTest::newRow("201 quotes, line breaks, inner and trailing blanks") << 201
        << QStringLiteral("Die Komponente \"MS-XML\" muss nun für dieses Programm installiert werden.\n\n"
                          "1.    Beenden Sie alle anderen laufenden Programme.\n"
                          "2.    Klicken Sie dann die Schaltfläche \"OK\" zum Starten der Installation der Komponente. ");
    QTest::newRow("202") << 202 << QStringLiteral("Das Dateiformat ist ungültig.");
    QTest::newRow("215 blanks before line breaks") << 215
        << QStringLiteral("Die Datei wurde vom Programm mit der Version %s erstellt und \n"
                          "kann nicht von ihrem Programm mit der Version %s geladen werden. \n"
                          "Verwenden Sie die Version ab %s des Programms, um diese Datei zu laden.");
    QTest::newRow("223 misspelling kept") << 223
        << QStringLiteral("Fehler bei der Registrieung der Programminformation. \n"
                          "Überprüfen Sie, ob Sie die Berechtigung für die Systemregistrierung haben.");
    QTest::newRow("224") << 224 << QStringLiteral("Fehler beim Laden der Datei \"%s\".");
    QTest::newRow("225") << 225 << QStringLiteral("Möchten Sie das Programm beenden?");
    QTest::newRow("500") << 500 << QStringLiteral("Die Plausibilitätsprüfung wurde erfolgreich durchgeführt.");
    QTest::newRow("1000") << 1000 << QStringLiteral("Das Überwachungsdatum <%s> ist ungültig.");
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
    QTest::newRow("9001") << 9001 << QStringLiteral("Der Text \"/DATENAUSTAUSCH/V2.0/ASCII/<>/\" fehlt.");
    QTest::newRow("9016 sharp s") << 9016 << QStringLiteral("Der Text \"Anlaß der Untersuchung\" fehlt.");
    QTest::newRow("9022 misspelling kept") << 9022 << QStringLiteral("Der Text \"Betreffr\" fehlt.");
    QTest::newRow("9042 blank before >") << 9042 << QStringLiteral("Der Text \"<Ende DATENAUSTAUSCH >\" fehlt.");
    QTest::newRow("9050") << 9050 << QStringLiteral("Feld <%s> darf max. %d Zeichen lang sein.\n\nFehler: <%s>");
}

void TestStringTable::loadString()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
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
    QTest::newRow("0") << 0;
}

void TestStringTable::unknownNumberGivesEmptyText()
{
    QFETCH(int, id);
    QCOMPARE(LoadString(id), QString());
}

void TestStringTable::formatMessage_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("102 program title") << 102 << QStringList{QStringLiteral("2.0.0")}
        << QStringLiteral("TIVOR qualitativ (V 2.0.0)");
    QTest::newRow("224 path in quotes") << 224 << QStringList{QStringLiteral("/tmp/a b.qd")}
        << QStringLiteral("Fehler beim Laden der Datei \"/tmp/a b.qd\".");
    QTest::newRow("215 three fill-ins in order") << 215
        << QStringList{QStringLiteral("2.1"), QStringLiteral("2.0.0"), QStringLiteral("2.1")}
        << QStringLiteral("Die Datei wurde vom Programm mit der Version 2.1 erstellt und \n"
                          "kann nicht von ihrem Programm mit der Version 2.0.0 geladen werden. \n"
                          "Verwenden Sie die Version ab 2.1 des Programms, um diese Datei zu laden.");
    QTest::newRow("1107 two dates") << 1107
        << QStringList{QStringLiteral("01.02.2003"), QStringLiteral("05.02.2003")}
        << QStringLiteral("Das Datum der Probenahme <01.02.2003> darf nicht vor dem Überwachungsdatum <05.02.2003> sein.");
    QTest::newRow("1206 parameter") << 1206 << QStringList{QStringLiteral("0815")}
        << QStringLiteral("Der Parameter <0815> ist unbekannt.\nMöchten dieser Parameter trotzdem akzeptieren?");
    QTest::newRow("9000 line") << 9000 << QStringList{QStringLiteral("X\t1")}
        << QStringLiteral("Fehler in der Zeile \"X\t1\".");
    QTest::newRow("9036 %d then %s") << 9036 << QStringList{QStringLiteral("70"), QStringLiteral("abc")}
        << QStringLiteral("Bemerkung zur Probenahme darf max. 70 Zeichen lang sein.\n\nFehler: <abc>");
    QTest::newRow("9050 %s %d %s") << 9050
        << QStringList{QStringLiteral("Betreff:"), QStringLiteral("50"), QStringLiteral("zu lang")}
        << QStringLiteral("Feld <Betreff:> darf max. 50 Zeichen lang sein.\n\nFehler: <zu lang>");
    QTest::newRow("fill-in with a percent sign stays as given") << 1204 << QStringList{QStringLiteral("5%s")}
        << QStringLiteral("Der Messwert <5%s> ist ungültig.");
    QTest::newRow("500 without placeholders") << 500 << QStringList{}
        << QStringLiteral("Die Plausibilitätsprüfung wurde erfolgreich durchgeführt.");
}

void TestStringTable::formatMessage()
{
    QFETCH(int, id);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(FormatMessage(id, args), expected);
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
