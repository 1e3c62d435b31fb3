// The footer of printed reports, with the real browser engine, libqpdf and poppler's tools:
// every page of a PDF the engine makes of a report carries its number and the print date in
// its bottom margin, the report's own text stays as it was, and a file that cannot be stamped
// is reported and left alone.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "document/ReferenceData.h"
#include "report/ReportView.h"
#include "report/PdfPageFooter.h"
#include "report/PdfRenderJob.h"
#include "report/ReportTransform.h"

#include <QDate>
#include <QFile>
#include <QPageLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kLoadTimeoutMs = 60000;

// One word of pdftotext -bbox: its text and its box (points, y downwards).
struct Word
{
    QString sText;
    QRectF box;
};

struct PageWords
{
    QSizeF size;
    QList<Word> words;
};

PageWords WordsOfPage(const QString &pdf, int page)
{
    const QString html = PopplerOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                        QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    PageWords result;
    const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const QRegularExpressionMatch m = pageRe.match(html);
    if (m.hasMatch())
        result.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        const QPointF topLeft(w.captured(1).toDouble(), w.captured(2).toDouble());
        const QPointF bottomRight(w.captured(3).toDouble(), w.captured(4).toDouble());
        result.words.append({w.captured(5), QRectF(topLeft, bottomRight)});
    }
    return result;
}

// The footer's date line for a PDF made between `before` and now.
bool HasDateLine(const QString &text, const QDate &before)
{
    for (const QDate &day : {before, QDate::currentDate()}) {
        if (text.contains(QStringLiteral("Gedruckt am ") + day.toString(QStringLiteral("dd.MM.yyyy"))))
            return true;
    }
    return false;
}

} // namespace

class TestPrintFooter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyPageCarriesItsNumberAndTheDate_data();
    void everyPageCarriesItsNumberAndTheDate();
    void footerLiesInTheBottomMargin();
    void reportTextStaysAsItWas();
    void fileThatCannotBeStampedIsLeftAlone_data();
    void fileThatCannotBeStampedIsLeftAlone();

private:
    // The report with a page per sampling (three pages) as an HTML file.
    QString ReportHtml();
    // The engine's PDF of `html` made by the background job, which stamps the footer.
    bool RenderedPdf(const QString &html, const QString &pdf, PdfPageFooter::Count count);

    QTemporaryDir m_TempDir;
    xml::Document m_Doc;
    CReferenceData m_Ref;
};

void TestPrintFooter::initTestCase()
{
    InstallPlatformNoteFilter();
    QVERIFY(m_TempDir.isValid());
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QVERIFY(m_Doc.load(testDataPath(QStringLiteral("report_small.qd"))));
}

QString TestPrintFooter::ReportHtml()
{
    const QString html = m_TempDir.filePath(QStringLiteral("bericht.htm"));
    if (!QFile::exists(html))
        writeAll(html, ReportTransform::RenderReportBytes(ReportTransform::kReport1, m_Doc, m_Ref,
                                                          QStringLiteral("a.qd"), true));
    return html;
}

bool TestPrintFooter::RenderedPdf(const QString &html, const QString &pdf, PdfPageFooter::Count count)
{
    CPdfRenderJob job(html, pdf);
    job.SetPageCount(count);
    job.SetLoadTimeout(kLoadTimeoutMs);
    return job.Wait();
}

void TestPrintFooter::everyPageCarriesItsNumberAndTheDate_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("numbers"); // the page texts, page by page
    QTest::newRow("whole report") << true << QStringList{"Seite 1 von 3", "Seite 2 von 3", "Seite 3 von 3"};
    QTest::newRow("beginning of a report") << false << QStringList{"Seite 1", "Seite 2", "Seite 3"};
}

// The report's PDF, as the view and the batch tool make it: each page names its number (of
// all, when the PDF is the whole report) and the day it was printed.
void TestPrintFooter::everyPageCarriesItsNumberAndTheDate()
{
    QFETCH(bool, whole);
    QFETCH(QStringList, numbers);
    const QDate before = QDate::currentDate();
    const QString pdf = m_TempDir.filePath(QStringLiteral("seiten.pdf"));
    QVERIFY(RenderedPdf(ReportHtml(), pdf, whole ? PdfPageFooter::Count::Known : PdfPageFooter::Count::Unknown));
    QCOMPARE(PdfPageCount(pdf), numbers.size());
    for (int page = 1; page <= numbers.size(); ++page) {
        const QString text = PdfText(pdf, page);
        QVERIFY2(text.contains(numbers.at(page - 1)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" von ")) == whole, qPrintable(text));
        QVERIFY2(HasDateLine(text, before), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Lfd. Nr. der Probenahmestelle")), qPrintable(text));
    }
}

// The footer stands between the left and right margins below the area the report is laid out
// in, the page number flush right; nothing of the report reaches into the bottom margin.
void TestPrintFooter::footerLiesInTheBottomMargin()
{
    const QDate before = QDate::currentDate();
    const QString pdf = m_TempDir.filePath(QStringLiteral("rand.pdf"));
    QVERIFY(RenderedPdf(ReportHtml(), pdf, PdfPageFooter::Count::Known));
    const QMarginsF margins = ReportView::A4PageLayout().margins(QPageLayout::Point);
    constexpr double kSlack = 0.5;
    for (int page = 1; page <= 3; ++page) {
        const PageWords words = WordsOfPage(pdf, page);
        QVERIFY(words.size.height() > 800);
        const double bottom = words.size.height() - margins.bottom();
        QStringList footer;
        double footerRight = 0;
        int nReportWords = 0;
        for (const Word &w : words.words) {
            if (w.box.top() >= bottom) {
                footer << w.sText;
                QVERIFY2(w.box.bottom() <= words.size.height() - kSlack, qPrintable(w.sText));
                QVERIFY2(w.box.left() >= margins.left() - kSlack, qPrintable(w.sText));
                QVERIFY2(w.box.right() <= words.size.width() - margins.right() + kSlack, qPrintable(w.sText));
                footerRight = qMax(footerRight, w.box.right());
            } else {
                ++nReportWords;
                QVERIFY2(w.box.bottom() <= bottom + kSlack,
                         qPrintable(QStringLiteral("%1 reaches %2").arg(w.sText).arg(w.box.bottom())));
            }
        }
        QVERIFY(nReportWords > 20);
        QCOMPARE(footer.size(), 7);
        QVERIFY2(HasDateLine(footer.join(QLatin1Char(' ')), before), qPrintable(footer.join(QLatin1Char(' '))));
        QCOMPARE(footer.mid(3), (QStringList{"Seite", QString::number(page), "von", "3"}));
        // Flush right: the page number ends at the right margin.
        QVERIFY2(footerRight >= words.size.width() - margins.right() - 2.0, qPrintable(QString::number(footerRight)));
    }
}

// The engine's own PDF of the report and the same PDF with the footer hold the same text,
// page by page, but for the footer.
void TestPrintFooter::reportTextStaysAsItWas()
{
    const QString raw = m_TempDir.filePath(QStringLiteral("roh.pdf"));
    {
        ReportView browser;
        browser.resize(1024, 768);
        browser.NavigateForPrinting(ReportHtml());
        QVERIFY(QTest::qWaitFor([&] { return browser.ReadyState() == ReportView::READYSTATE_COMPLETE; },
                                kLoadTimeoutMs));
        QSignalSpy printed(&browser, &QWebEngineView::pdfPrintingFinished);
        browser.printToPdf(raw, ReportView::A4PageLayout());
        QVERIFY(QTest::qWaitFor([&] { return !printed.isEmpty(); }, kLoadTimeoutMs));
        QVERIFY(printed.first().at(1).toBool());
    }
    const QString stamped = m_TempDir.filePath(QStringLiteral("gestempelt.pdf"));
    QFile::remove(stamped);
    QVERIFY(QFile::copy(raw, stamped));
    const QDate day(2024, 3, 5);
    QString why;
    QVERIFY2(PdfPageFooter::Stamp(stamped, ReportView::A4PageLayout().margins(QPageLayout::Point), day,
                                  PdfPageFooter::Count::Known, &why),
             qPrintable(why));

    const int nPages = PdfPageCount(raw);
    QCOMPARE(nPages, 3);
    QCOMPARE(PdfPageCount(stamped), nPages);
    // Every word of the report where it was; besides them only the footer's.
    auto key = [](const Word &w) {
        return QStringLiteral("%1 @ %2,%3,%4,%5")
            .arg(w.sText)
            .arg(w.box.left(), 0, 'f', 2)
            .arg(w.box.top(), 0, 'f', 2)
            .arg(w.box.right(), 0, 'f', 2)
            .arg(w.box.bottom(), 0, 'f', 2);
    };
    for (int page = 1; page <= nPages; ++page) {
        const PageWords before = WordsOfPage(raw, page);
        const PageWords after = WordsOfPage(stamped, page);
        QCOMPARE(after.size, before.size);
        QStringList wordsBefore;
        for (const Word &w : before.words)
            wordsBefore << key(w);
        QStringList wordsAfter;
        QStringList footer;
        for (const Word &w : after.words) {
            if (w.box.top() >= after.size.height() - ReportView::A4PageLayout().margins(QPageLayout::Point).bottom())
                footer << w.sText;
            else
                wordsAfter << key(w);
        }
        QVERIFY(wordsBefore.size() > 20);
        wordsBefore.sort();
        wordsAfter.sort();
        QCOMPARE(wordsAfter, wordsBefore);
        QCOMPARE(footer.join(QLatin1Char(' ')), QStringLiteral("Gedruckt am 05.03.2024 Seite %1 von %2").arg(page).arg(nPages));
    }
}

void TestPrintFooter::fileThatCannotBeStampedIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a part of the text that says why
    QTest::newRow("not a PDF") << QByteArray("Messwerte 1;2;3\r\n") << "kann nicht verarbeitet werden";
    QTest::newRow("PDF cut short") << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog") << "kann nicht verarbeitet werden";
    QTest::newRow("no file") << QByteArray() << "kann nicht gelesen werden";
}

void TestPrintFooter::fileThatCannotBeStampedIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_TempDir.filePath(QStringLiteral("kaputt.pdf"));
    QFile::remove(path);
    if (!content.isEmpty())
        QVERIFY(writeAll(path, content));
    QString why;
    QVERIFY(!PdfPageFooter::Stamp(path, QMarginsF(56, 42, 42, 42), QDate(2024, 3, 5), PdfPageFooter::Count::Known,
                                  &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QCOMPARE(readAll(path), content);
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

TIVOR_ENGINE_TEST_MAIN(TestPrintFooter)
#include "tst_printfooter.moc"
