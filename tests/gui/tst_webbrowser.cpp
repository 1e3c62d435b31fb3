// The embedded browser ReportView with the real Qt WebEngine under the offscreen platform:
// a rendered report in a temporary file without an HTML extension is shown as HTML, the ready
// state follows each navigation, page breaks give more printed pages (counted with pdfinfo),
// and the batch helper writes a PDF.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "document/ReferenceData.h"
#include "report/ReportTransform.h"
#include "report/ReportView.h"
#include "report/PdfPageFooter.h"
#include "report/PdfRenderJob.h"

#include <QApplication>
#include <QDir>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

// Generous: the first page load starts the engine's processes.
constexpr int kLoadTimeoutMs = 60000;

} // namespace

class TestWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void navigateShowsTemporaryFileAsHtml_data();
    void navigateShowsTemporaryFileAsHtml();
    void renavigateStartsOver();
    void missingFileCompletesWithoutSuccess();
    void pageBreaksGiveMorePages_data();
    void pageBreaksGiveMorePages();
    void eachSamplingStartsAPage_data();
    void eachSamplingStartsAPage();
    void htmlFileToPdf();
    void printOnlyGivesTheSamePages_data();
    void printOnlyGivesTheSamePages();

private:
    // Renders a report of a fixture into a file "~DE…" (no extension) in the temporary folder.
    QString writeReport(const QString &fixture, int form, bool pageBreaks, const CReferenceData &ref);

    QTemporaryDir m_Dir;
    CReferenceData m_SmallRef;
    CReferenceData m_ShippedRef;
    std::vector<std::unique_ptr<QTemporaryFile>> m_Files;
};

void TestWebBrowser::initTestCase()
{
    InstallPlatformNoteFilter();
    QVERIFY(m_Dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "pdfinfo (poppler-utils) is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is needed");
    Outcome o = m_SmallRef.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    o = m_ShippedRef.LoadReferenceData(keyDataPath());
    QVERIFY2(o.ok(), qPrintable(o.text()));
}

QString TestWebBrowser::writeReport(const QString &fixture, int form, bool pageBreaks, const CReferenceData &ref)
{
    xml::Document doc;
    if (!doc.load(testDataPath(fixture)))
        return QString();
    const QByteArray html = ReportTransform::RenderReportBytes(form, doc, ref, fixture, pageBreaks);
    auto file = std::make_unique<QTemporaryFile>(m_Dir.filePath(QStringLiteral("~DEXXXXXX")));
    if (!file->open() || file->write(html) != html.size())
        return QString();
    file->close();
    const QString path = file->fileName();
    m_Files.push_back(std::move(file));
    return path;
}

void TestWebBrowser::navigateShowsTemporaryFileAsHtml_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("145") << ReportTransform::kReport1;
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle;
}

void TestWebBrowser::navigateShowsTemporaryFileAsHtml()
{
    QFETCH(int, form);

    const QString path = writeReport(QStringLiteral("report_small.qd"), form, false, m_SmallRef);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFileInfo(path).suffix().isEmpty());

    ReportView browser;
    QCOMPARE(browser.ReadyState(), long(ReportView::READYSTATE_UNINITIALIZED));
    browser.resize(800, 600);
    browser.show();
    QSignalSpy complete(&browser, &ReportView::DocumentComplete);
    browser.Navigate(path);
    QVERIFY(browser.ReadyState() < ReportView::READYSTATE_COMPLETE);
    QTRY_COMPARE_WITH_TIMEOUT(browser.ReadyState(), long(ReportView::READYSTATE_COMPLETE), kLoadTimeoutMs);
    QVERIFY(browser.LastLoadSucceeded());
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(1).toBool(), true);

    // Shown as HTML: the page has the report's title, and its text is the rendered text,
    // not the markup.
    QCOMPARE(browser.title(), QStringLiteral("6110/1234/56789:\u00A0\u00A0\u00A0Deponie Ölberg"));
    const QString text = PageText(browser.page(), kLoadTimeoutMs);
    QVERIFY(text.contains(QStringLiteral("Anlagenüberwachung - Analysenergebnisse")));
    QVERIFY(text.contains(QStringLiteral("nicht bekannt")));
    QVERIFY(!text.contains(QStringLiteral("<table")));
}

void TestWebBrowser::renavigateStartsOver()
{
    const QString first = writeReport(QStringLiteral("report_small.qd"), ReportTransform::kReport1, false, m_SmallRef);
    const QString second = writeReport(QStringLiteral("report_realistic.qd"), ReportTransform::kReport1, false, m_ShippedRef);
    ReportView browser;
    browser.Navigate(first);
    QVERIFY(browser.WaitForComplete(kLoadTimeoutMs));
    QVERIFY(browser.title().endsWith(QStringLiteral("Deponie Ölberg")));

    // A new navigation is not complete until its own page has loaded.
    browser.Navigate(second);
    QVERIFY(browser.ReadyState() < ReportView::READYSTATE_COMPLETE);
    QVERIFY(browser.WaitForComplete(kLoadTimeoutMs));
    QVERIFY(browser.LastLoadSucceeded());
    QCOMPARE(browser.title(), QStringLiteral("6150/0123/00001:\u00A0\u00A0\u00A0Reststoffdeponie Lindenau"));
    QCOMPARE(browser.LocationURL(), QUrl::fromLocalFile(second));
}

void TestWebBrowser::missingFileCompletesWithoutSuccess()
{
    ReportView browser;
    browser.Navigate(m_Dir.filePath(QStringLiteral("~DEgone")));
    QVERIFY(browser.WaitForComplete(kLoadTimeoutMs));
    QCOMPARE(browser.ReadyState(), long(ReportView::READYSTATE_COMPLETE));
    QVERIFY(!browser.LastLoadSucceeded());
}

void TestWebBrowser::pageBreaksGiveMorePages_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("145") << ReportTransform::kReport1 << "report_small.qd";
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle << "report_small.qd";
}

// Three samplings: with page breaks each starts a page of its own, so the PDF has more pages
// than without, and at least three.
void TestWebBrowser::pageBreaksGiveMorePages()
{
    QFETCH(int, form);
    QFETCH(QString, fixture);

    const CReferenceData &ref = fixture == QLatin1String("report_small.qd") ? m_SmallRef : m_ShippedRef;
    int pages[2] = {-1, -1};
    for (const bool breaks : {false, true}) {
        const QString path = writeReport(fixture, form, breaks, ref);
        QVERIFY(!path.isEmpty());
        ReportView browser;
        browser.Navigate(path);
        QVERIFY(browser.WaitForComplete(kLoadTimeoutMs));
        QVERIFY(browser.LastLoadSucceeded());
        const QString pdf = m_Dir.filePath(QStringLiteral("%1-%2.pdf").arg(form).arg(breaks));
        QVERIFY(browser.RenderPdf(pdf));
        pages[breaks] = PdfPageCount(pdf);
        const QString text = PdfText(pdf, 0, true);
        QVERIFY(text.contains(QStringLiteral("Anlagenüberwachung - Analysenergebnisse")));
        QVERIFY(text.contains(QStringLiteral("Lfd. Nr. der Probenahmestelle:")));
        QVERIFY(!text.contains(QStringLiteral("<td")));
    }
    QVERIFY2(pages[0] >= 1, qPrintable(QString::number(pages[0])));
    QVERIFY2(pages[1] > pages[0], qPrintable(QStringLiteral("%1 vs %2").arg(pages[1]).arg(pages[0])));
    QVERIFY(pages[1] >= 3);
}

void TestWebBrowser::eachSamplingStartsAPage_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("145") << ReportTransform::kReport1;
    QTest::newRow("144") << ReportTransform::kReportSchnittstelle;
}

// A realistic data set whose samplings fill pages of their own anyway: with page breaks every
// sampling after the first begins at the top of a page.
void TestWebBrowser::eachSamplingStartsAPage()
{
    QFETCH(int, form);

    const QString path = writeReport(QStringLiteral("report_realistic.qd"), form, true, m_ShippedRef);
    ReportView browser;
    browser.Navigate(path);
    QVERIFY(browser.WaitForComplete(kLoadTimeoutMs));
    const QString pdf = m_Dir.filePath(QStringLiteral("realistic-%1.pdf").arg(form));
    QVERIFY(browser.RenderPdf(pdf));
    const int pages = PdfPageCount(pdf);
    QVERIFY(pages >= 3);

    QList<int> startsOnTop;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(pdf, page, true).trimmed();
        const QRegularExpression lfd(QStringLiteral("^Lfd\\. Nr\\. der Probenahmestelle:\\s*(\\d+)"));
        const QRegularExpressionMatch m = lfd.match(text);
        if (m.hasMatch())
            startsOnTop << m.captured(1).toInt();
    }
    QCOMPARE(startsOnTop, (QList<int>{2, 3}));
}

// The batch helper: a browser of its own, never shown, writes the PDF.
void TestWebBrowser::htmlFileToPdf()
{
    const QString path = writeReport(QStringLiteral("report_realistic.qd"), ReportTransform::kReportSchnittstelle,
                                     false, m_ShippedRef);
    const QString pdf = m_Dir.filePath(QStringLiteral("batch.pdf"));
    QString error;
    QVERIFY2(CPdfRenderJob::HtmlFileToPdf(path, pdf, &error), qPrintable(error));
    QVERIFY(PdfPageCount(pdf) >= 1);
    const QString text = PdfText(pdf, 0, true);
    QVERIFY(text.contains(QStringLiteral("Schnittstellenversion:")));
    QVERIFY(text.contains(QStringLiteral("HL-24-04118")));
    QVERIFY(!text.contains(QStringLiteral("<td")));

    QVERIFY(!CPdfRenderJob::HtmlFileToPdf(m_Dir.filePath(QStringLiteral("~DEnone")), pdf, &error));
    QVERIFY(error.contains(QStringLiteral("~DEnone")));
}

void TestWebBrowser::printOnlyGivesTheSamePages_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("pageBreaks");
    QTest::newRow("145 realistic, page breaks") << ReportTransform::kReport1 << "report_realistic.qd" << true;
    QTest::newRow("145 realistic") << ReportTransform::kReport1 << "report_realistic.qd" << false;
    QTest::newRow("144 realistic") << ReportTransform::kReportSchnittstelle << "report_realistic.qd" << false;
    QTest::newRow("145 small") << ReportTransform::kReport1 << "report_small.qd" << false;
}

// A browser that only prints (the batch tool's, the view's PDF) lays the page out for print
// alone; its pages are the pages the shown page prints, pixel for pixel, and the file on disk
// stays as it was.
void TestWebBrowser::printOnlyGivesTheSamePages()
{
    QFETCH(int, form);
    QFETCH(QString, fixture);
    QFETCH(bool, pageBreaks);
    const CReferenceData &ref = fixture == QLatin1String("report_small.qd") ? m_SmallRef : m_ShippedRef;
    const QString path = writeReport(fixture, form, pageBreaks, ref);
    QVERIFY(!path.isEmpty());
    const QByteArray before = readAll(path);

    ReportView shown;
    shown.resize(1024, 768);
    shown.Navigate(path);
    QVERIFY(shown.WaitForComplete(kLoadTimeoutMs));
    const QString shownPdf = m_Dir.filePath(QStringLiteral("shown.pdf"));
    QVERIFY(shown.RenderPdf(shownPdf));
    // The render job stamps every page's footer; the shown page's PDF gets the same footer.
    QVERIFY(PdfPageFooter::Stamp(shownPdf, ReportView::A4PageLayout().margins(QPageLayout::Point),
                                 QDate::currentDate(), PdfPageFooter::Count::Known));
    const QString printOnlyPdf = m_Dir.filePath(QStringLiteral("printonly.pdf"));
    QString why;
    QVERIFY2(CPdfRenderJob::HtmlFileToPdf(path, printOnlyPdf, &why), qPrintable(why));
    QCOMPARE(readAll(path), before);

    QPdfDocument a;
    QPdfDocument b;
    a.load(shownPdf);
    b.load(printOnlyPdf);
    QVERIFY(a.pageCount() > 0);
    QCOMPARE(b.pageCount(), a.pageCount());
    for (int page = 0; page < a.pageCount(); ++page) {
        const QSize size = a.pagePointSize(page).toSize(); // 72 dpi
        QCOMPARE(b.pagePointSize(page), a.pagePointSize(page));
        QVERIFY2(a.render(page, size) == b.render(page, size), qPrintable(QStringLiteral("page %1").arg(page + 1)));
    }
}

TIVOR_ENGINE_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
