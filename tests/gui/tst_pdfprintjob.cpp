// Printing a report from its PDF (PdfPrintJob): the job options for the print system built
// from the print dialog's settings, the pages a range chooses, the settings read from a
// printer, writing chosen pages of a PDF (vector, text kept) and painting pages one at a time.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "document/Messages.h"
#include "report/PdfPrintJob.h"

#include <QFileInfo>
#include <QPageRanges>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using PdfPrintJob::Settings;
using Options = QList<QPair<QByteArray, QByteArray>>;
using Ranges = QList<QPair<int, int>>;

Q_DECLARE_METATYPE(Settings)

class TestPdfPrintJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cupsJobOptions_data();
    void cupsJobOptions();
    void chosenPages_data();
    void chosenPages();
    void pagesForFile_data();
    void pagesForFile();
    void settingsFromPrinter();
    void writePdfPages_data();
    void writePdfPages();
    void writePdfPagesFailures();
    void writePdfPagesForTheOwnerAlone();
    void paintPagesOneAtATime();
    void unknownPrinterIsRefused();
    void routeOfTheDialogsChoice();

private:
    // A vector PDF of `pages` A4 pages, page n showing "Seite n" and "Parameter n".
    QString makePdf(int pages);

    QTemporaryDir m_Dir;
};

void TestPdfPrintJob::initTestCase()
{
    InstallPlatformNoteFilter();
    QVERIFY(m_Dir.isValid());
}

QString TestPdfPrintJob::makePdf(int pages)
{
    const QString path = m_Dir.filePath(QStringLiteral("source%1.pdf").arg(pages));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    painter.setFont(font);
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Seite %1").arg(n));
        painter.drawText(QPointF(200, 600), QStringLiteral("Parameter %1").arg(n));
        // A bar whose place tells the pages apart in a picture.
        painter.fillRect(QRect(200, 800 + n * 400, 1500, 200), Qt::black);
    }
    painter.end();
    return path;
}

void TestPdfPrintJob::cupsJobOptions_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Options>("expected");

    QTest::newRow("defaults") << Settings()
                              << Options{{"copies", "1"}, {"sides", "one-sided"}, {"print-color-mode", "color"}};
    Settings copies;
    copies.nCopies = 3;
    copies.bCollate = false;
    QTest::newRow("three copies, not collated")
        << copies
        << Options{{"copies", "3"}, {"collate", "false"}, {"sides", "one-sided"}, {"print-color-mode", "color"}};
    Settings collated = copies;
    collated.bCollate = true;
    QTest::newRow("collated")
        << collated
        << Options{{"copies", "3"}, {"collate", "true"}, {"sides", "one-sided"}, {"print-color-mode", "color"}};
    Settings noCopies;
    noCopies.nCopies = 0;
    QTest::newRow("no copies counts as one")
        << noCopies << Options{{"copies", "1"}, {"sides", "one-sided"}, {"print-color-mode", "color"}};
    Settings range;
    range.ranges = {{2, 5}, {7, 7}, {12, 9}};
    QTest::newRow("page ranges, a reversed one put in order")
        << range
        << Options{{"copies", "1"}, {"page-ranges", "2-5,7,9-12"}, {"sides", "one-sided"}, {"print-color-mode", "color"}};
    Settings longEdge;
    longEdge.duplex = Settings::Duplex::LongEdge;
    QTest::newRow("duplex long edge")
        << longEdge << Options{{"copies", "1"}, {"sides", "two-sided-long-edge"}, {"print-color-mode", "color"}};
    Settings autoDuplex;
    autoDuplex.duplex = Settings::Duplex::Auto;
    QTest::newRow("automatic duplex binds a portrait page on the long edge")
        << autoDuplex << Options{{"copies", "1"}, {"sides", "two-sided-long-edge"}, {"print-color-mode", "color"}};
    Settings shortEdge;
    shortEdge.duplex = Settings::Duplex::ShortEdge;
    QTest::newRow("duplex short edge")
        << shortEdge << Options{{"copies", "1"}, {"sides", "two-sided-short-edge"}, {"print-color-mode", "color"}};
    Settings grey;
    grey.bColor = false;
    grey.bLastPageFirst = true;
    QTest::newRow("grey, last page first")
        << grey
        << Options{{"copies", "1"}, {"sides", "one-sided"}, {"print-color-mode", "monochrome"}, {"outputorder", "reverse"}};
}

void TestPdfPrintJob::cupsJobOptions()
{
    QFETCH(Settings, settings);
    QFETCH(Options, expected);
    QCOMPARE(PdfPrintJob::CupsJobOptions(settings), expected);
}

void TestPdfPrintJob::chosenPages_data()
{
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("all") << Ranges() << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("empty document") << Ranges() << 0 << QList<int>();
    QTest::newRow("one range") << Ranges{{2, 3}} << 4 << QList<int>{1, 2};
    QTest::newRow("several, in the order given") << Ranges{{4, 4}, {1, 2}} << 4 << QList<int>{3, 0, 1};
    QTest::newRow("beyond the end is cut") << Ranges{{3, 9}} << 4 << QList<int>{2, 3};
    QTest::newRow("wholly beyond the end") << Ranges{{7, 9}} << 4 << QList<int>();
    QTest::newRow("reversed range") << Ranges{{3, 2}} << 4 << QList<int>{1, 2};
}

void TestPdfPrintJob::chosenPages()
{
    QFETCH(Ranges, ranges);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, expected);
    Settings s;
    s.ranges = ranges;
    QCOMPARE(PdfPrintJob::ChosenPages(s, pageCount), expected);
}

void TestPdfPrintJob::pagesForFile_data()
{
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("all, once") << Ranges() << 1 << true << false << QList<int>{0, 1, 2, 3};
    QTest::newRow("no copies counts as one") << Ranges{{2, 3}} << 0 << true << false << QList<int>{1, 2};
    QTest::newRow("last page first") << Ranges() << 1 << true << true << QList<int>{3, 2, 1, 0};
    QTest::newRow("pages 2 to 4, two copies, last first")
        << Ranges{{2, 4}} << 2 << true << true << QList<int>{3, 2, 1, 3, 2, 1};
    QTest::newRow("three copies collated") << Ranges{{1, 2}} << 3 << true << false << QList<int>{0, 1, 0, 1, 0, 1};
    QTest::newRow("two copies not collated") << Ranges{{1, 2}} << 2 << false << false << QList<int>{0, 0, 1, 1};
    QTest::newRow("not collated, last first") << Ranges{{1, 2}} << 2 << false << true << QList<int>{1, 1, 0, 0};
    QTest::newRow("nothing chosen stays nothing") << Ranges{{7, 9}} << 2 << true << true << QList<int>();
}

void TestPdfPrintJob::pagesForFile()
{
    QFETCH(Ranges, ranges);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    QFETCH(QList<int>, expected);
    Settings s;
    s.ranges = ranges;
    s.nCopies = copies;
    s.bCollate = collate;
    s.bLastPageFirst = lastFirst;
    QCOMPARE(PdfPrintJob::PagesForFile(s, 4), expected);
}

void TestPdfPrintJob::settingsFromPrinter()
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setCopyCount(2);
    printer.setCollateCopies(false);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setPageOrder(QPrinter::LastPageFirst);
    printer.setPrintRange(QPrinter::PageRange);
    QPageRanges ranges;
    ranges.addRange(2, 3);
    ranges.addPage(6);
    printer.setPageRanges(ranges);

    Settings s = PdfPrintJob::SettingsFromPrinter(printer);
    QCOMPARE(s.nCopies, 2);
    QCOMPARE(s.bCollate, false);
    QCOMPARE(s.ranges, (Ranges{{2, 3}, {6, 6}}));
    // The PDF engine of this test printer knows no duplex; the mapping shows in the options.
    QCOMPARE(s.bColor, false);
    QCOMPARE(s.bLastPageFirst, true);

    // A page range is only taken when the dialog's range says so.
    printer.setPrintRange(QPrinter::AllPages);
    QVERIFY(PdfPrintJob::SettingsFromPrinter(printer).ranges.isEmpty());
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(3, 4);
    QCOMPARE(PdfPrintJob::SettingsFromPrinter(printer).ranges, (Ranges{{3, 4}}));
}

void TestPdfPrintJob::writePdfPages_data()
{
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("all pages") << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("a range") << QList<int>{1, 2, 3};
    QTest::newRow("single page") << QList<int>{4};
    QTest::newRow("out of order and twice") << QList<int>{3, 0, 3};
}

// The chosen pages, in order, with their text still text.
void TestPdfPrintJob::writePdfPages()
{
    QFETCH(QList<int>, pages);
    const QString source = makePdf(5);
    const QString target = m_Dir.filePath(QStringLiteral("chosen.pdf"));
    QFile::remove(target);
    QString why;
    QVERIFY2(PdfPrintJob::WritePdfPages(source, target, pages, &why), qPrintable(why));
    QCOMPARE(PdfPageCount(target), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        const QString text = PdfText(target, i + 1);
        QVERIFY2(text.contains(QStringLiteral("Seite %1").arg(pages.at(i) + 1)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Parameter %1").arg(pages.at(i) + 1)), qPrintable(text));
    }
    if (pages.size() == 5)
        QCOMPARE(readAll(target), readAll(source));
    else
        QVERIFY(QFileInfo(target).size() <= QFileInfo(source).size() * 2);
}

void TestPdfPrintJob::writePdfPagesFailures()
{
    const QString source = makePdf(2);
    const QString target = m_Dir.filePath(QStringLiteral("never.pdf"));
    QFile::remove(target);
    QString why;
    QVERIFY(!PdfPrintJob::WritePdfPages(source, target, {5}, &why));
    QVERIFY(why.contains(QLatin1String("6")));
    QVERIFY(!PdfPrintJob::WritePdfPages(source, target, {}, &why));
    QVERIFY(!PdfPrintJob::WritePdfPages(m_Dir.filePath(QStringLiteral("missing.pdf")), target, {0}, &why));
    QVERIFY(why.contains(QLatin1String("missing.pdf")));
    const QString broken = m_Dir.filePath(QStringLiteral("broken.pdf"));
    QVERIFY(writeAll(broken, QByteArrayLiteral("%PDF-1.4\nnothing here\n")));
    QVERIFY(!PdfPrintJob::WritePdfPages(broken, target, {0}, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    // An existing file stays as it was when writing fails.
    QVERIFY(writeAll(target, QByteArrayLiteral("old")));
    QVERIFY(!PdfPrintJob::WritePdfPages(source, target, {7}, &why));
    QCOMPARE(readAll(target), QByteArrayLiteral("old"));
}

// The view's temporary PDFs hold the user's data in a shared directory: only the owner may read
// them, whether the pages are a part or the whole and whatever mode an earlier file had.
void TestPdfPrintJob::writePdfPagesForTheOwnerAlone()
{
    const QString source = makePdf(3);
    for (const QList<int> &pages : {QList<int>{0, 1, 2}, QList<int>{1}}) {
        const QString target = m_Dir.filePath(QStringLiteral("eigen.pdf"));
        QVERIFY(writeAll(target, QByteArrayLiteral("old")));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
        QString why;
        QVERIFY2(PdfPrintJob::WritePdfPages(source, target, pages, &why, FileWriter::Access::OwnerOnly), qPrintable(why));
        QCOMPARE(QFileInfo(target).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(PdfPageCount(target), pages.size());
    }
}

// Where the PDF cannot be sent as it is, each page is painted at no more than 600 dpi.
void TestPdfPrintJob::paintPagesOneAtATime()
{
    QPdfDocument document;
    document.load(makePdf(4));
    QCOMPARE(document.pageCount(), 4);
    const QString target = m_Dir.filePath(QStringLiteral("painted.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    printer.setResolution(1200);
    QString why;
    QVERIFY2(PdfPrintJob::PaintPages(document, printer, {1, 3}, &why), qPrintable(why));
    QVERIFY(printer.resolution() <= PdfPrintJob::kMaxRasterDpi);
    QCOMPARE(PdfPageCount(target), 2);

    // What was painted are the chosen pages: each looks like its source page, not like another.
    QPdfDocument painted;
    painted.load(target);
    QCOMPARE(painted.pageCount(), 2);
    // Pages are rendered on a transparent ground: compare them on white paper.
    const auto onPaper = [](const QImage &image) {
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, image);
        return paper;
    };
    const auto differing = [&onPaper](const QImage &first, const QImage &second) {
        const QImage a = onPaper(first);
        const QImage b = onPaper(second);
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96)
                    ++n;
        return n;
    };
    const QSize size(210, 297);
    const int tolerance = size.width() * size.height() / 100;
    for (const auto &[paintedPage, sourcePage] : {std::pair{0, 1}, std::pair{1, 3}}) {
        const QImage copy = painted.render(paintedPage, size);
        QVERIFY2(differing(copy, document.render(sourcePage, size)) < tolerance, qPrintable(QString::number(paintedPage)));
        QVERIFY(differing(copy, document.render(sourcePage == 1 ? 0 : 2, size)) > tolerance);
    }

    QVERIFY(!PdfPrintJob::PaintPages(document, printer, {}, &why));
}

// A printer the print system does not know gets no job, and the user is told which one.
void TestPdfPrintJob::unknownPrinterIsRefused()
{
    const QString name = QStringLiteral("tivor-test-kein-solcher-drucker");
    QVERIFY(!PdfPrintJob::IsCupsPrinter(name));
    QVERIFY(!PdfPrintJob::IsCupsPrinter(QString()));
    QString why;
    QCOMPARE(PdfPrintJob::SendPdfToCups(name, makePdf(1), QStringLiteral("Test"), Settings(), &why), 0);
    QVERIFY2(why.contains(name), qPrintable(why));
}

// The dialog's choice: a file is written; a printer the print system does not know (it stopped,
// went away or dropped the printer after the dialog listed it) is refused at once with the
// printer's name and the print system's reason, and nothing is painted for nobody.
void TestPdfPrintJob::routeOfTheDialogsChoice()
{
    QString why;
    QCOMPARE(PdfPrintJob::RouteFor(true, QString(), &why), PdfPrintJob::Route::File);
    QVERIFY(why.isEmpty());
    const QString name = QStringLiteral("tivor-test-weggegangen");
    QCOMPARE(PdfPrintJob::RouteFor(false, name, &why), PdfPrintJob::Route::Unreachable);
    QVERIFY2(why.startsWith(QStringLiteral("Der Drucker \"%1\" ist nicht erreichbar. Es wurde nichts gedruckt.\n\n").arg(name)),
             qPrintable(why));
    // The print system's own reason follows.
    QVERIFY2(why.size() > FormatMessage(9300, {name, QString()}).size(), qPrintable(why));
}

TIVOR_ENGINE_TEST_MAIN(TestPdfPrintJob)
#include "tst_pdfprintjob.moc"
