// Codes that the reference data does not know, or empty codes, in every coded attribute of the
// header, a sampling and a value: the export, both reports and the full check all run through
// and say what they have to say, none of them stops with an error of the XML services.
#include "TestSupport.h"

#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/Export.h"
#include "report/ReportTransform.h"

#include <QTemporaryDir>
#include <QtTest>

class TestUnknownCodes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLookupCopes_data();
    void everyLookupCopes();
    void laboratoryNameLineEmpty_data();
    void laboratoryNameLineEmpty();

private:
    CReferenceData m_Ref;
};

namespace {

// The small data set with one attribute of one element set to `value`.
bool loadWith(xml::Document &doc, const QString &element, const QString &attribute, const QString &value)
{
    if (!doc.load(testDataPath(QStringLiteral("export_small.qd"))))
        return false;
    xml::Element e = doc.selectSingleNode(element);
    if (e.isNull())
        return false;
    e.setAttribute(attribute, value);
    return true;
}

} // namespace

void TestUnknownCodes::initTestCase()
{
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

void TestUnknownCodes::everyLookupCopes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");

    const struct { const char *element; const char *attribute; } coded[] = {
        {"*/Kopf", "Art_des_ueberwachten_Objekts"},
        {"*/Kopf", "Art_der_Ueberwachung"},
        {"*/Kopf", "Anlass_der_Untersuchung"},
        {"*/Kopf", "Labor"},
        {"*/Kopf", "Empfaenger"},
        {"*/P[1]", "Medium"},
        {"*/P[1]", "Probengewinnung"},
        {"*/P[1]/W[1]", "Parameter"},
        {"*/P[1]/W[1]", "Sonderzeichen"},
        {"*/P[1]/W[1]", "Probenvorbehandlung"},
    };
    for (const auto &c : coded) {
        QTest::addRow("%s empty", c.attribute) << c.element << c.attribute << QString();
        QTest::addRow("%s unknown", c.attribute) << c.element << c.attribute << QStringLiteral("ZZ");
        QTest::addRow("%s code and text", c.attribute) << c.element << c.attribute << QStringLiteral("ZZ: Unbekannt");
    }
}

void TestUnknownCodes::everyLookupCopes()
{
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, value);

    xml::Document doc;
    QVERIFY(loadWith(doc, element, attribute, value));

    // The export writes its file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aus.mng"));
    const Outcome exported = Export::WriteExportFile(doc, path, m_Ref.root());
    QVERIFY2(exported.ok(), qPrintable(exported.text()));
    QVERIFY(readAll(path).startsWith("/DATENAUSTAUSCH/V2.0/ASCII/<>/"));
    QVERIFY(Export::UnmappableQuestion(doc, m_Ref.root()).isEmpty());

    // Both reports render.
    for (const int report : {ReportTransform::kReport1, ReportTransform::kReportSchnittstelle}) {
        const QString html = ReportTransform::RenderReport(report, doc, m_Ref, QStringLiteral("a.qd"), false);
        QVERIFY2(html.contains(QLatin1String("</html>"), Qt::CaseInsensitive), qPrintable(QString::number(report)));
    }

    // The full check and the check that stops at the first fault give messages, no error.
    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, m_Ref);
    for (const CheckResult &r : CheckPlausibilityAll(input, doc, m_Ref))
        QVERIFY2(!r.outcome.isError(), qPrintable(r.outcome.text()));
    const CheckResult first = CheckPlausibility(input, doc, m_Ref, [](const QString &, const CheckPlace &) { return true; });
    QVERIFY2(!first.outcome.isError(), qPrintable(first.outcome.text()));
}

void TestUnknownCodes::laboratoryNameLineEmpty_data()
{
    QTest::addColumn<QString>("labor");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown") << QStringLiteral("777");
    QTest::newRow("blank") << QStringLiteral(" ");
}

void TestUnknownCodes::laboratoryNameLineEmpty()
{
    QFETCH(QString, labor);
    xml::Document doc;
    QVERIFY(loadWith(doc, QStringLiteral("*/Kopf"), QStringLiteral("Labor"), labor));
    QByteArray out;
    const Outcome o = Export::ExportExchangeText(doc, m_Ref.root(), out);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    const QByteArray expected = "\nLabor - ID:" + labor.toLatin1() + "\nLaborname:\n";
    QVERIFY2(out.contains(expected), out.constData());
}

QTEST_GUILESS_MAIN(TestUnknownCodes)
#include "tst_unknowncodes.moc"
