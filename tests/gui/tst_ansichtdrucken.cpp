// The view/print dialog CAnsichtDruckenDlg with the real template, the real browser and the
// real style sheets under the offscreen platform: what opening shows, re-rendering on the
// report choice and the check box, the temporary file "~DE…" and its end, the title, the
// sizing rules, print and print preview, and a failing transform.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "app/MessdatenApp.h"
#include "ui/Platform.h"
#include "document/ReferenceData.h"
#include "report/ReportTransform.h"
#include "ui/DialogTemplate.h"
#include "ui/WaitCursor.h"
#include "report/CAnsichtDruckenDlg.h"
#include "report/CDruckvorschauDlg.h"
#include "report/ReportView.h"
#include "report/PdfRenderJob.h"
#include "report/PdfPrintJob.h"
#include "document/Documents.h"
#include "mainform/CUeberwachungDlg.h"

#include <QDate>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSettings>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPdfDocument>
#include <QPdfView>
#include <QSpinBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kLoadTimeoutMs = 60000;

QString readText(const QString &path)
{
    return QString::fromUtf8(readAll(path));
}

// Waits until a modal dialog of type T is open and has what `ready` asks for, then runs
// `action` on it (which must close it). Returns a flag that tells whether that happened.
template <class T>
std::shared_ptr<bool> whenModal(std::function<bool(T *)> ready, std::function<void(T *)> action)
{
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, done, ready, action] {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dlg || !ready(dlg))
            return;
        *done = true;
        timer->stop();
        timer->deleteLater();
        action(dlg);
    });
    timer->start();
    return done;
}

} // namespace

class TestAnsichtDrucken : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void openingShowsReport1();
    void checkBoxRendersAgain();
    void reportChoiceRendersAgain();
    void closingRemovesTheTemporaryFile_data();
    void closingRemovesTheTemporaryFile();
    void titleWithoutFileName();
    void sizing_data();
    void sizing();
    void browserFillsTheDialog();
    void printAsksThroughThePrintDialog_data();
    void printAsksThroughThePrintDialog();
    void printPreview();
    void printToFile_data();
    void printToFile();
    void closingWhilePreparingCancels();
    void printAfterRenderingAgain();
    void failingTransformIsReported();
    void previewShowsFirstPagesFirst_data();
    void previewShowsFirstPagesFirst();
    void closingWhileTheRestIsMade_data();
    void closingWhileTheRestIsMade();
    void printWhileTheRestIsMadeWaitsForIt();
    void completingThePreviewKeepsPageAndZoom();
    void temporaryFilesAreTheOwnersAlone();
    void previewOpensWhileTheViewLoads();
    void printToFileProposesTheDataSetsName_data();
    void printToFileProposesTheDataSetsName();
    void printToFileFromTheFormLeavesANote();
    void viewOpensWhereItWasLeft();
    void pdfInPartsHasTheWholeReportsPages_data();
    void pdfInPartsHasTheWholeReportsPages();

private:
    // The main form on a copy of the small fixture, shown and active; the process's documents
    // are the form's.
    std::unique_ptr<CUeberwachungDlg> openForm(const QString &fileName);
    // A dialog on the small fixture, shown and rendered.
    // The main window becomes the application's main window, or with `asParent` only the
    // dialog's parent.
    std::unique_ptr<CAnsichtDruckenDlg> openDialog(const QString &fileName, QWidget *mainWindow = nullptr,
                                                   bool asParent = false);
    bool waitForRendering(CAnsichtDruckenDlg &dlg, int completedBefore, QSignalSpy &spy);
    // A dialog on the small fixture, rendered with page breaks (three pages); null when it
    // did not render. `excerptNodes` (when not negative) sets the size of the report's
    // beginning that a preview shows first.
    // `partNodes` (when not negative) sets the least size of a part of its PDF.
    std::unique_ptr<CAnsichtDruckenDlg> openWithPageBreaks(int excerptNodes = -1, int partNodes = -1);
    // The same, whose preview starts with the first page only.
    std::unique_ptr<CAnsichtDruckenDlg> openWithExcerpt(int partNodes = -1);
    QStringList leftTemporaryFiles() const;

    QTemporaryDir m_TempDir;
    xml::Document m_Doc;
    CReferenceData m_Ref;
    QByteArray m_SavedConfigHome;
    QTemporaryDir m_DataDir; // data sets the main form opens (never from the temporary directory)
};

void TestAnsichtDrucken::initTestCase()
{
    InstallPlatformNoteFilter();
    QVERIFY(m_TempDir.isValid());
    Platform::OverrideTempDirectory(m_TempDir.path());
    const Outcome o = m_Ref.LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QVERIFY(m_Doc.load(testDataPath(QStringLiteral("report_small.qd"))));
    // The view's place is kept in the user's settings: a settings folder of the test's own.
    m_SavedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_TempDir.filePath(QStringLiteral("config"))));
}

void TestAnsichtDrucken::cleanupTestCase()
{
    Platform::OverrideTempDirectory(QString());
    qputenv("XDG_CONFIG_HOME", m_SavedConfigHome);
}

std::unique_ptr<CAnsichtDruckenDlg> TestAnsichtDrucken::openDialog(const QString &fileName, QWidget *mainWindow,
                                                                   bool asParent)
{
    auto dlg = std::make_unique<CAnsichtDruckenDlg>(fileName, asParent ? mainWindow : nullptr);
    dlg->SetDocuments(&m_Doc, &m_Ref);
    CMessdatenApp::SetMainWindow(asParent ? nullptr : mainWindow);
    dlg->show();
    return dlg;
}

bool TestAnsichtDrucken::waitForRendering(CAnsichtDruckenDlg &dlg, int completedBefore, QSignalSpy &spy)
{
    return QTest::qWaitFor(
        [&] {
            return spy.count() > completedBefore
                && dlg.Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE;
        },
        kLoadTimeoutMs);
}

void TestAnsichtDrucken::openingShowsReport1()
{
    const QString fileName = QStringLiteral("/daten/Deponie Ölberg.qd");
    auto dlg = openDialog(fileName);
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    QVERIFY(dlg->Browser()->LastLoadSucceeded());

    QCOMPARE(dlg->windowTitle(), QStringLiteral("Ansicht / Drucken - ") + fileName);
    QComboBox *list = dlg->ReportList();
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("Report 1"));
    QCOMPARE(list->itemText(1), QStringLiteral("Report gemäß Schnittstellenformat"));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->currentData().toInt(), 145);
    QVERIFY(!dlg->PageBreakBox()->isChecked());
    QCOMPARE(dlg->PageBreakBox()->text(), QStringLiteral("Ausdruck mit Seitenumbruch je Probenahme"));
    // The hint of the template is left empty.
    for (QLabel *label : dlg->findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(QStringLiteral("Internet Explorer")), qPrintable(label->text()));

    // The temporary file: "~DE…" in the temporary directory, HTML with CR LF line ends.
    const QFileInfo temp(dlg->TempFilePath());
    QVERIFY(temp.exists());
    QVERIFY(temp.fileName().startsWith(QStringLiteral("~DE")));
    QCOMPARE(temp.absolutePath(), QFileInfo(m_TempDir.path()).absoluteFilePath());
    const QString html = readText(temp.filePath());
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE")));
    QVERIFY(html.contains(QStringLiteral("\r\n")));
    QCOMPARE(html.count(QLatin1Char('\n')), html.count(QStringLiteral("\r\n")));
    QVERIFY(html.contains(QStringLiteral("Deponie Ölberg.qd</div>")));
    QVERIFY(!html.contains(QStringLiteral("page-break-before")));
    QVERIFY(html.contains(QStringLiteral("Messwert/ Unterschl.")));

    // The browser shows that file as a page.
    QCOMPARE(dlg->Browser()->title(), QStringLiteral("6110/1234/56789:\u00A0\u00A0\u00A0Deponie Ölberg"));
    QCOMPARE(dlg->Browser()->LocationURL(), QUrl::fromLocalFile(temp.absoluteFilePath()));
}

void TestAnsichtDrucken::checkBoxRendersAgain()
{
    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    const QString path = dlg->TempFilePath();

    QCheckBox *box = dlg->PageBreakBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(box->isChecked());
    QVERIFY(waitForRendering(*dlg, 1, spy));
    QCOMPARE(readText(path).count(QStringLiteral("<p style=\"page-break-before:always\"></p>")), 2);
    QCOMPARE(dlg->TempFilePath(), path);

    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(!box->isChecked());
    QVERIFY(waitForRendering(*dlg, 2, spy));
    QVERIFY(!readText(path).contains(QStringLiteral("page-break-before")));
}

void TestAnsichtDrucken::reportChoiceRendersAgain()
{
    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    QVERIFY(!readText(dlg->TempFilePath()).contains(QStringLiteral("Schnittstellenversion:")));

    dlg->ReportList()->setCurrentIndex(1);
    QVERIFY(waitForRendering(*dlg, 1, spy));
    const QString html = readText(dlg->TempFilePath());
    QVERIFY(html.contains(QStringLiteral("Schnittstellenversion:")));
    QVERIFY(html.contains(QStringLiteral("Messwert / Unterschlüssel")));
}

void TestAnsichtDrucken::closingRemovesTheTemporaryFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("escape") << "escape";
}

void TestAnsichtDrucken::closingRemovesTheTemporaryFile()
{
    QFETCH(QString, how);

    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    const QString path = dlg->TempFilePath();
    QVERIFY(QFileInfo::exists(path));

    if (how == QLatin1String("button"))
        dlg->button(2)->click();
    else
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(path));
}

void TestAnsichtDrucken::titleWithoutFileName()
{
    auto dlg = openDialog(QString());
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Ansicht / Drucken - "));
    QVERIFY(readText(dlg->TempFilePath()).contains(QStringLiteral("<b>Datei:\u00A0</b></div>")));
}

void TestAnsichtDrucken::sizing_data()
{
    QTest::addColumn<QString>("mainWindow"); // none, normal, maximized, small
    QTest::addColumn<bool>("asParent"); // else set as the application's main window
    QTest::newRow("print mode") << "none" << false;
    QTest::newRow("normal main window") << "normal" << false;
    QTest::newRow("opened from a normal main form") << "normal" << true;
    QTest::newRow("maximised main window") << "maximized" << false;
    QTest::newRow("opened from a maximised main form") << "maximized" << true;
    QTest::newRow("main window smaller than the template") << "small" << false;
}

void TestAnsichtDrucken::sizing()
{
    QFETCH(QString, mainWindow);
    QFETCH(bool, asParent);

    std::unique_ptr<QWidget> main;
    if (mainWindow != QLatin1String("none")) {
        main = std::make_unique<QWidget>();
        if (mainWindow == QLatin1String("small"))
            main->setGeometry(40, 50, 200, 150);
        else
            main->setGeometry(100, 80, 900, 700);
        if (mainWindow == QLatin1String("maximized"))
            main->showMaximized();
        else
            main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    auto dlg = openDialog(QStringLiteral("a.qd"), main.get(), asParent);
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));

    DialogTemplate t;
    QVERIFY(DialogTemplate::load(131, &t));
    const QSize templateSize = MapDialogSize(t.sizeUnits, dlg->baseUnits());
    QCOMPARE(dlg->InitialSize(), templateSize);
    QCOMPARE(dlg->minimumSize(), templateSize);

    if (mainWindow == QLatin1String("none")) {
        QCOMPARE(dlg->size(), QSize(750, 550).expandedTo(templateSize));
        QCOMPARE(dlg->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        QVERIFY(!dlg->isMaximized());
    } else if (mainWindow == QLatin1String("normal")) {
        QCOMPARE(dlg->geometry(), main->geometry());
        QVERIFY(!dlg->isMaximized());
    } else if (mainWindow == QLatin1String("maximized")) {
        QVERIFY(dlg->isMaximized());
    } else {
        QCOMPARE(dlg->size(), templateSize);
        // Centred on the main window; a window placed partly off the screen may be shifted
        // by its frame.
        const QPoint offset = dlg->geometry().center() - main->geometry().center();
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }
}

void TestAnsichtDrucken::browserFillsTheDialog()
{
    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    const QPoint topLeft = dlg->Browser()->pos();
    QCOMPARE(topLeft, dlg->mapDialogRect(QRect(0, 43, 449, 237)).topLeft());

    for (const QSize size : {QSize(1000, 800), QSize(900, 640)}) {
        dlg->resize(size);
        QCOMPARE(dlg->Browser()->geometry(),
                 QRect(topLeft, QSize(dlg->width() - topLeft.x(), dlg->height() - topLeft.y())));
    }
    // Never smaller than the template.
    dlg->resize(100, 100);
    QCOMPARE(dlg->size(), dlg->InitialSize());
}

void TestAnsichtDrucken::printAsksThroughThePrintDialog_data()
{
    QTest::addColumn<bool>("enterKey");
    QTest::newRow("button") << false;
    QTest::newRow("enter") << true;
}

// Print (button 1, Enter) opens the print dialog; cancelling it prints nothing and the view
// stays open.
void TestAnsichtDrucken::printAsksThroughThePrintDialog()
{
    QFETCH(bool, enterKey);

    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    // The dialog is cancelled after "print to file" was chosen in it: a print that went on
    // regardless would write that file.
    const QString target = m_TempDir.filePath(QStringLiteral("cancelled.pdf"));
    auto seen = whenModal<QPrintDialog>([](QPrintDialog *) { return true; }, [&target](QPrintDialog *d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(target);
        d->reject();
    });
    if (enterKey) {
        dlg->activateWindow();
        QTest::keyClick(dlg.get(), Qt::Key_Return);
    } else {
        QTest::mouseClick(dlg->button(1), Qt::LeftButton);
    }
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->result(), 0);
    QVERIFY(!QFileInfo::exists(target));
}

// The preview shows the PDF of the report, one page per sampling with page breaks, with
// page navigation and zoom; the view stays open.
void TestAnsichtDrucken::printPreview()
{
    auto dlg = openWithPageBreaks();
    QVERIFY(dlg);

    CWaitCursor::ResetPeak();
    int pages = -1;
    QString title;
    int pageAfterJump = -1;
    int boxAfterJump = -1;
    int pageAfterTyping = -1;
    qreal zoomBefore = 0;
    qreal zoomAfter = 0;
    auto seen = whenModal<CDruckvorschauDlg>(
        [](CDruckvorschauDlg *d) { return d->isVisible() && d->Document()->pageCount() > 0; },
        [&](CDruckvorschauDlg *d) {
            pages = d->Document()->pageCount();
            title = d->windowTitle();
            d->GoToPage(2);
            pageAfterJump = d->CurrentPage();
            boxAfterJump = d->PageBox()->value();
            d->PageBox()->setValue(2);
            pageAfterTyping = d->CurrentPage();
            d->ZoomBox()->setCurrentIndex(d->ZoomBox()->findData(100));
            emit d->ZoomBox()->activated(d->ZoomBox()->currentIndex());
            zoomBefore = d->View()->zoomFactor();
            d->ZoomIn();
            zoomAfter = d->View()->zoomFactor();
            d->reject();
        });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    // Three samplings, each on a page of its own.
    QCOMPARE(pages, 3);
    QCOMPARE(title, QStringLiteral("Druckvorschau - a.qd"));
    QCOMPARE(pageAfterJump, 2);
    QCOMPARE(boxAfterJump, 3);
    QCOMPARE(pageAfterTyping, 1);
    QCOMPARE(zoomBefore, 1.0);
    QVERIFY(zoomAfter > zoomBefore);
    QVERIFY(CWaitCursor::PeakCount() > 0);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Preview());
    // The PDF lies next to the temporary file and goes with the dialog.
    QVERIFY(QFileInfo(dlg->PdfPath()).fileName().startsWith(QStringLiteral("~DE")));
    QCOMPARE(PdfPageCount(dlg->PdfPath()), 3);
    dlg->reject();
    QVERIFY(!QFileInfo::exists(dlg->PdfPath()));
}

void TestAnsichtDrucken::printToFile_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QStringList>("order"); // the sampling on each page of the file
    const QString s1 = QStringLiteral("Sickerwasserschacht S1");
    const QString p2 = QStringLiteral("Pegel P2");
    const QString p3 = QStringLiteral("Pegel P3");
    QTest::newRow("all pages") << false << 0 << 0 << 1 << true << false << QStringList{s1, p2, p3};
    QTest::newRow("pages 2 to 3") << false << 2 << 3 << 1 << true << false << QStringList{p2, p3};
    QTest::newRow("page 1 from the preview") << true << 1 << 1 << 1 << true << false << QStringList{s1};
    QTest::newRow("pages 2 to 3, two copies, last first")
        << false << 2 << 3 << 2 << true << true << QStringList{p3, p2, p3, p2};
    QTest::newRow("all pages, two copies not collated")
        << false << 0 << 0 << 2 << false << false << QStringList{s1, s1, p2, p2, p3, p3};
    QTest::newRow("all pages last first, from the preview")
        << true << 0 << 0 << 1 << true << true << QStringList{p3, p2, s1};
}

// "Print to file" through the print dialog (answered by the recorder) writes the chosen pages
// of the report's PDF, with their text, as many copies and in the order the dialog asked for.
void TestAnsichtDrucken::printToFile()
{
    QFETCH(bool, fromPreview);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    QFETCH(QStringList, order);

    ScopedPrintDialogRecorder printDialog;
    ScopedMessageRecorder messages;
    auto dlg = openWithPageBreaks();
    QVERIFY(dlg);

    const QString target = m_TempDir.filePath(QStringLiteral("ausdruck.pdf"));
    QFile::remove(target);
    const auto toFile = RecordingPrintDialogService::toFile(target, from, to);
    printDialog.recorder.answers.append([=](QPrinter &printer) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        return toFile(printer);
    });
    if (fromPreview) {
        auto seen = whenModal<CDruckvorschauDlg>(
            [](CDruckvorschauDlg *d) { return d->isVisible() && d->Document()->pageCount() > 0; },
            [](CDruckvorschauDlg *d) {
                auto *print = d->findChild<QAction *>(QStringLiteral("printAction"));
                if (print)
                    print->trigger();
                d->reject();
            });
        QTest::mouseClick(dlg->button(3), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    } else {
        QTest::mouseClick(dlg->button(1), Qt::LeftButton);
    }
    QVERIFY(QTest::qWaitFor([&] { return !printDialog.recorder.calls.isEmpty(); }, kLoadTimeoutMs));
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    QCOMPARE(printDialog.recorder.calls.size(), 1);
    QCOMPARE(printDialog.recorder.calls.first().nFromPage, 1);
    QCOMPARE(printDialog.recorder.calls.first().nToPage, 3);
    QCOMPARE(printDialog.recorder.calls.first().parent != dlg.get(), fromPreview);

    QCOMPARE(PdfPageCount(target), order.size());
    const QStringList samplings{"Sickerwasserschacht S1", "Pegel P2", "Pegel P3"};
    for (int page = 0; page < order.size(); ++page) {
        const QString text = PdfText(target, page + 1);
        for (const QString &sampling : samplings)
            QVERIFY2(text.contains(sampling) == (sampling == order.at(page)),
                     qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(sampling)));
        QCOMPARE(text.contains(QStringLiteral("Anlagenüberwachung - Analysenergebnisse")), order.at(page) == samplings.first());
        // Each page keeps the number it has in the whole report, and the print date.
        const int number = int(samplings.indexOf(order.at(page))) + 1;
        QVERIFY2(text.contains(QStringLiteral("Seite %1 von 3").arg(number)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Gedruckt am ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(text));
    }
    // All pages once and in order: the PDF of the view as it is.
    if (order == samplings)
        QCOMPARE(readAll(target), readAll(dlg->PdfPath()));
    QVERIFY(dlg->isVisible());
}

// Closing the view while the PDF for the preview is being made cancels the preview: none
// appears later, the dialog ends and leaves no PDF behind.
void TestAnsichtDrucken::closingWhilePreparingCancels()
{
    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));
    bool busyWhenClosed = false;
    QPointer<CPdfRenderJob> job;
    QTimer::singleShot(0, dlg.get(), [&] {
        busyWhenClosed = !dlg->button(3)->isEnabled() && !dlg->ReportList()->isEnabled();
        job = dlg->findChild<CPdfRenderJob *>();
        dlg->reject();
    });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(busyWhenClosed);
    QVERIFY(job);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    // Whatever the cancelled job could still do, it has done once it is gone.
    QVERIFY(QTest::qWaitFor([&] { return job.isNull(); }, kLoadTimeoutMs));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CDruckvorschauDlg *>(w));
    QVERIFY(!dlg->Preview());
    dlg.reset();
    QVERIFY(QDir(m_TempDir.path()).entryList({QStringLiteral("~DE*.pdf")}, QDir::Files).isEmpty());
}

// After a preview, a new rendering makes a new PDF: printing shows the page as it is now.
void TestAnsichtDrucken::printAfterRenderingAgain()
{
    ScopedPrintDialogRecorder printDialog;
    ScopedMessageRecorder messages;
    auto dlg = openDialog(QStringLiteral("a.qd"));
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));

    int pagesBefore = -1;
    auto seen = whenModal<CDruckvorschauDlg>(
        [](CDruckvorschauDlg *d) { return d->isVisible() && d->Document()->pageCount() > 0; },
        [&pagesBefore](CDruckvorschauDlg *d) {
            pagesBefore = d->Document()->pageCount();
            d->reject();
        });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    QVERIFY(pagesBefore > 0 && pagesBefore < 3);

    QCheckBox *box = dlg->PageBreakBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(waitForRendering(*dlg, 1, spy));
    const QString target = m_TempDir.filePath(QStringLiteral("neu.pdf"));
    QFile::remove(target);
    printDialog.recorder.answers.append(RecordingPrintDialogService::toFile(target));
    QTest::mouseClick(dlg->button(1), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(target) || !messages.recorder.messages.isEmpty(); },
                            kLoadTimeoutMs));
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    QCOMPARE(printDialog.recorder.calls.size(), 1);
    QCOMPARE(printDialog.recorder.calls.first().nToPage, 3);
    QCOMPARE(PdfPageCount(target), 3);
}

void TestAnsichtDrucken::failingTransformIsReported()
{
    ScopedMessageRecorder messages;
    xml::Document empty;
    CAnsichtDruckenDlg dlg(QStringLiteral("a.qd"));
    dlg.SetDocuments(&empty, &m_Ref);
    dlg.SetMainWindow(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitFor([&] { return !messages.recorder.messages.isEmpty(); }, kLoadTimeoutMs));
    QCOMPARE(messages.recorder.messages.size(), 1);
    QCOMPARE(messages.recorder.messages.first().icon, MsgIcon::Error);
    QVERIFY(dlg.isVisible());
    // Nothing was written and nothing navigated.
    QCOMPARE(readAll(dlg.TempFilePath()), QByteArray());
    QCOMPARE(dlg.Browser()->ReadyState(), long(ReportView::READYSTATE_UNINITIALIZED));
}

std::unique_ptr<CAnsichtDruckenDlg> TestAnsichtDrucken::openWithPageBreaks(int excerptNodes, int partNodes)
{
    auto dlg = openDialog(QStringLiteral("a.qd"));
    if (excerptNodes >= 0)
        dlg->SetExcerptNodes(excerptNodes);
    if (partNodes >= 0)
        dlg->SetPartNodes(partNodes);
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    if (!waitForRendering(*dlg, 0, spy))
        return nullptr;
    QCheckBox *box = dlg->PageBreakBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    if (!waitForRendering(*dlg, 1, spy))
        return nullptr;
    return dlg;
}

std::unique_ptr<CAnsichtDruckenDlg> TestAnsichtDrucken::openWithExcerpt(int partNodes)
{
    // The report's beginning: its first block only, which fills one page.
    auto dlg = openWithPageBreaks(1, partNodes);
    return dlg && dlg->HasExcerpt() ? std::move(dlg) : nullptr;
}

QStringList TestAnsichtDrucken::leftTemporaryFiles() const
{
    return QDir(m_TempDir.path()).entryList({QStringLiteral("~DE*")}, QDir::Files);
}

// A long report's preview opens with its first pages, without printing, while the whole PDF
// is made; then the whole document takes their place and can be printed.
void TestAnsichtDrucken::previewShowsFirstPagesFirst_data()
{
    closingWhileTheRestIsMade_data();
}

void TestAnsichtDrucken::previewShowsFirstPagesFirst()
{
    QFETCH(int, partNodes);
    QFETCH(int, parts);
    ScopedMessageRecorder messages;
    auto dlg = openWithExcerpt(partNodes);
    QVERIFY(dlg);
    QCOMPARE(dlg->PdfPartCount(), parts);
    struct State
    {
        bool bComplete = false;
        int nPages = -1;
        QString sCount;
        bool bPrint = false;
        bool bMaking = false;
        bool bControls = false;
        QString sFirstPage; // the text of the first page
    };
    auto stateOf = [&](CDruckvorschauDlg *d) {
        auto *print = d->findChild<QAction *>(QStringLiteral("printAction"));
        return State{d->IsComplete(),     d->Document()->pageCount(),    d->PageCountText(),
                     print && print->isEnabled(), dlg->IsMakingPdf(), dlg->button(1)->isEnabled(),
                     d->Document()->getAllText(0).text()};
    };
    State opening;
    connect(dlg.get(), &CAnsichtDruckenDlg::PreviewOpening, this, [&](CDruckvorschauDlg *d) { opening = stateOf(d); });
    State completed;
    auto seen = whenModal<CDruckvorschauDlg>([](CDruckvorschauDlg *d) { return d->isVisible() && d->IsComplete(); },
                                             [&](CDruckvorschauDlg *d) {
                                                 completed = stateOf(d);
                                                 d->reject();
                                             });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));

    QVERIFY(!opening.bComplete);
    QCOMPARE(opening.nPages, 1);
    QCOMPARE(opening.sCount, QStringLiteral("von …"));
    QVERIFY(!opening.bPrint);
    QVERIFY(opening.bMaking);
    QVERIFY(!opening.bControls);
    // The beginning numbers its pages without the count, which is not known yet.
    QVERIFY2(opening.sFirstPage.contains(QStringLiteral("Seite 1")), qPrintable(opening.sFirstPage));
    QVERIFY2(!opening.sFirstPage.contains(QStringLiteral("Seite 1 von")), qPrintable(opening.sFirstPage));

    QVERIFY(completed.bComplete);
    QCOMPARE(completed.nPages, 3);
    QCOMPARE(completed.sCount, QStringLiteral("von 3"));
    QVERIFY(completed.bPrint);
    QVERIFY(!completed.bMaking);
    QVERIFY(completed.bControls);
    QVERIFY2(completed.sFirstPage.contains(QStringLiteral("Seite 1 von 3")), qPrintable(completed.sFirstPage));
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    // The whole PDF is the page's, with every sampling.
    QCOMPARE(PdfPageCount(dlg->PdfPath()), 3);
    QVERIFY(PdfText(dlg->PdfPath(), 3).contains(QStringLiteral("Pegel P3")));
    dlg->reject();
    QVERIFY2(leftTemporaryFiles().isEmpty(), qPrintable(leftTemporaryFiles().join(QLatin1Char(' '))));
}

// Closing the view while the rest of the report is made ends both the preview and the
// making, without a message and without files left behind.
void TestAnsichtDrucken::closingWhileTheRestIsMade_data()
{
    QTest::addColumn<int>("partNodes"); // -1: as the view makes it
    QTest::addColumn<int>("parts");
    QTest::newRow("PDF in one piece") << -1 << 1;
    QTest::newRow("PDF in a part per sampling") << 1 << 3;
}

void TestAnsichtDrucken::closingWhileTheRestIsMade()
{
    QFETCH(int, partNodes);
    QFETCH(int, parts);
    ScopedMessageRecorder messages;
    auto dlg = openWithExcerpt(partNodes);
    QVERIFY(dlg);
    QCOMPARE(dlg->PdfPartCount(), parts);
    bool bMakingWhenClosed = false;
    QPointer<CPdfRenderJob> job;
    connect(dlg.get(), &CAnsichtDruckenDlg::PreviewOpening, this, [&](CDruckvorschauDlg *) {
        QTimer::singleShot(0, dlg.get(), [&] {
            bMakingWhenClosed = dlg->IsMakingPdf();
            job = dlg->findChild<CPdfRenderJob *>();
            dlg->reject();
        });
    });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(bMakingWhenClosed);
    QVERIFY(job);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!dlg->IsMakingPdf());
    QVERIFY(!dlg->Preview());
    // Whatever the cancelled job could still do, it has done once it is gone.
    QVERIFY(QTest::qWaitFor([&] { return job.isNull(); }, kLoadTimeoutMs));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CDruckvorschauDlg *>(w) || !w->isVisible());
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    dlg.reset();
    QVERIFY2(leftTemporaryFiles().isEmpty(), qPrintable(leftTemporaryFiles().join(QLatin1Char(' '))));
}

// The preview closed before the whole PDF is ready: printing from the view (Enter) waits for
// it and prints every page.
void TestAnsichtDrucken::printWhileTheRestIsMadeWaitsForIt()
{
    ScopedPrintDialogRecorder printDialog;
    ScopedMessageRecorder messages;
    auto dlg = openWithExcerpt();
    QVERIFY(dlg);
    connect(dlg.get(), &CAnsichtDruckenDlg::PreviewOpening, this,
            [](CDruckvorschauDlg *d) { QTimer::singleShot(0, d, &QDialog::reject); });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(!dlg->Preview());
    QVERIFY(dlg->IsMakingPdf());
    QVERIFY(!dlg->button(1)->isEnabled());
    QVERIFY(!dlg->ReportList()->isEnabled());

    const QString target = m_TempDir.filePath(QStringLiteral("waehrenddessen.pdf"));
    QFile::remove(target);
    printDialog.recorder.answers.append(RecordingPrintDialogService::toFile(target));
    dlg->accept();
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    QCOMPARE(printDialog.recorder.calls.size(), 1);
    QCOMPARE(printDialog.recorder.calls.first().nToPage, 3);
    QCOMPARE(PdfPageCount(target), 3);
    QVERIFY(!dlg->IsMakingPdf());
    QVERIFY(dlg->button(1)->isEnabled());
    QVERIFY(dlg->ReportList()->isEnabled());
}

// When the whole document replaces the first pages, the preview stays at the page being read
// with its zoom.
void TestAnsichtDrucken::completingThePreviewKeepsPageAndZoom()
{
    const QString html = m_TempDir.filePath(QStringLiteral("seiten.htm"));
    {
        QFile f(html);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ReportTransform::RenderReportBytes(ReportTransform::kReport1, m_Doc, m_Ref, QStringLiteral("a.qd"), true));
    }
    const QString whole = m_TempDir.filePath(QStringLiteral("ganz.pdf"));
    QString why;
    QVERIFY2(CPdfRenderJob::HtmlFileToPdf(html, whole, &why), qPrintable(why));
    const QString first = m_TempDir.filePath(QStringLiteral("anfang.pdf"));
    QVERIFY2(PdfPrintJob::WritePdfPages(whole, first, {0, 1}, &why), qPrintable(why));

    CDruckvorschauDlg preview(first, QStringLiteral("Druckvorschau - a.qd"));
    preview.SetComplete(false);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *print = preview.findChild<QAction *>(QStringLiteral("printAction"));
    QVERIFY(print && !print->isEnabled());
    QCOMPARE(preview.PageCountText(), QStringLiteral("von …"));
    QCOMPARE(preview.cursor().shape(), Qt::BusyCursor);
    preview.GoToPage(1);
    preview.ZoomBox()->setCurrentIndex(preview.ZoomBox()->findData(150));
    emit preview.ZoomBox()->activated(preview.ZoomBox()->currentIndex());
    QCOMPARE(preview.CurrentPage(), 1);

    preview.ReplaceDocument(whole);
    QVERIFY(preview.IsComplete());
    QCOMPARE(preview.Document()->pageCount(), 3);
    QCOMPARE(preview.CurrentPage(), 1);
    QCOMPARE(preview.PageBox()->value(), 2);
    QCOMPARE(preview.View()->zoomFactor(), 1.5);
    QCOMPARE(preview.PageCountText(), QStringLiteral("von 3"));
    QVERIFY(print->isEnabled());
    QCOMPARE(preview.cursor().shape(), Qt::ArrowCursor);
    preview.GoToPage(2);
    QCOMPARE(preview.CurrentPage(), 2);
}

// The page, the report's beginning and every PDF made of them hold the user's data in a shared
// temporary directory: only the owner may read them.
void TestAnsichtDrucken::temporaryFilesAreTheOwnersAlone()
{
    ScopedMessageRecorder messages;
    auto dlg = openWithExcerpt();
    QVERIFY(dlg);
    const auto others = [this] {
        QStringList readable;
        for (const QFileInfo &file : QDir(m_TempDir.path()).entryInfoList({QStringLiteral("~DE*")}, QDir::Files)) {
            const QFile::Permissions perms = file.permissions();
            if (perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
                readable << file.fileName();
        }
        return readable;
    };
    QStringList atOpening;
    QStringList filesAtOpening;
    connect(dlg.get(), &CAnsichtDruckenDlg::PreviewOpening, this, [&](CDruckvorschauDlg *) {
        atOpening = others();
        filesAtOpening = leftTemporaryFiles();
    });
    QStringList atEnd;
    auto seen = whenModal<CDruckvorschauDlg>([](CDruckvorschauDlg *d) { return d->isVisible() && d->IsComplete(); },
                                             [&](CDruckvorschauDlg *d) {
                                                 atEnd = others();
                                                 d->reject();
                                             });
    QTest::mouseClick(dlg->button(3), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    // The page, its beginning and the beginning's PDF were there when the preview opened.
    QVERIFY2(filesAtOpening.size() >= 3, qPrintable(filesAtOpening.join(QLatin1Char(' '))));
    QVERIFY2(atOpening.isEmpty(), qPrintable(atOpening.join(QLatin1Char(' '))));
    QVERIFY(QFileInfo::exists(dlg->PdfPath()));
    QVERIFY2(atEnd.isEmpty(), qPrintable(atEnd.join(QLatin1Char(' '))));
}

// The preview of a long report renders the report's beginning from a file of its own, so a
// click while the view still loads its page starts at once instead of waiting for the view.
void TestAnsichtDrucken::previewOpensWhileTheViewLoads()
{
    ScopedMessageRecorder messages;
    auto dlg = std::make_unique<CAnsichtDruckenDlg>(QStringLiteral("a.qd"));
    dlg->SetDocuments(&m_Doc, &m_Ref);
    dlg->SetExcerptNodes(1);
    CMessdatenApp::SetMainWindow(nullptr);
    int loads = 0;
    bool beginningMadeBeforeTheViewLoaded = false;
    connect(dlg->Browser(), &ReportView::DocumentComplete, this, [&] {
        if (loads++ == 0)
            beginningMadeBeforeTheViewLoaded = QFileInfo::exists(dlg->TempFilePath() + QStringLiteral("-Anfang"));
    });
    bool opened = false;
    connect(dlg.get(), &CAnsichtDruckenDlg::PreviewOpening, this, [&](CDruckvorschauDlg *d) {
        opened = true;
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    long stateAtClick = -1;
    bool excerptAtClick = false;
    dlg->show();
    // Runs once the rendering waits for the view, which has just been told to load the page.
    QTimer::singleShot(0, dlg.get(), [&] {
        stateAtClick = dlg->Browser()->ReadyState();
        excerptAtClick = dlg->HasExcerpt();
        dlg->button(3)->click();
    });
    QVERIFY(QTest::qWaitFor([&] { return opened && loads > 0; }, kLoadTimeoutMs));
    QCOMPARE(stateAtClick, long(ReportView::READYSTATE_LOADING));
    QVERIFY(excerptAtClick);
    QVERIFY(beginningMadeBeforeTheViewLoaded);
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
}

std::unique_ptr<CUeberwachungDlg> TestAnsichtDrucken::openForm(const QString &fileName)
{
    const Outcome o = ReferenceData().LoadReferenceData(testDataPath(QStringLiteral("keydata-small.dat")));
    if (!o.ok())
        return nullptr;
    QFile::remove(fileName);
    if (!QFile::copy(testDataPath(QStringLiteral("report_small.qd")), fileName))
        return nullptr;
    auto form = std::make_unique<CUeberwachungDlg>();
    form->SetStartFile(fileName);
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

void TestAnsichtDrucken::printToFileProposesTheDataSetsName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("proposed");
    const QString dir = m_TempDir.path();
    QTest::newRow("saved data set") << dir + "/Messung 1.qd" << dir + "/Messung 1.pdf";
    QTest::newRow("dots in the name") << dir + "/bericht.2024.QD" << dir + "/bericht.2024.pdf";
    QTest::newRow("never saved") << QString() << QDir::home().filePath(QStringLiteral("Ausdruck.pdf"));
}

// The print dialog's "Print to file" proposes the data set's name with ".pdf" beside it, a
// name that can be written, not the window title.
void TestAnsichtDrucken::printToFileProposesTheDataSetsName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, proposed);
    auto dlg = openDialog(fileName);
    QSignalSpy spy(dlg->Browser(), &ReportView::DocumentComplete);
    QVERIFY(waitForRendering(*dlg, 0, spy));

    QString shown;
    auto seen = whenModal<QPrintDialog>([](QPrintDialog *d) { return d->isVisible(); },
                                        [&](QPrintDialog *d) {
                                            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("filename")))
                                                shown = edit->text();
                                            d->reject();
                                        });
    QTest::mouseClick(dlg->button(1), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return *seen; }, kLoadTimeoutMs));
    QCOMPARE(shown, proposed);
}

// From the main form (F8) through the view's print dialog, accepted as proposed: the data
// set's PDF lies beside it, and the form's status line says so once the view is closed.
void TestAnsichtDrucken::printToFileFromTheFormLeavesANote()
{
    ScopedMessageRecorder messages;
    const QString data = m_DataDir.filePath(QStringLiteral("Fall 7.qd"));
    const QString pdf = m_DataDir.filePath(QStringLiteral("Fall 7.pdf"));
    QFile::remove(pdf);
    auto form = openForm(data);
    QVERIFY(form);
    QLabel *status = form->StatusLine();
    QVERIFY(status);

    QString proposed;
    auto printed = whenModal<QPrintDialog>([](QPrintDialog *d) { return d->isVisible(); },
                                           [&](QPrintDialog *d) {
                                               if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("filename")))
                                                   proposed = edit->text();
                                               auto *box = d->findChild<QDialogButtonBox *>();
                                               QAbstractButton *ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
                                               if (ok)
                                                   QTest::mouseClick(ok, Qt::LeftButton);
                                               else
                                                   d->reject();
                                           });
    auto viewed = whenModal<CAnsichtDruckenDlg>(
        [](CAnsichtDruckenDlg *d) {
            return d->isVisible() && d->Browser()->ReadyState() == ReportView::READYSTATE_COMPLETE;
        },
        [](CAnsichtDruckenDlg *d) {
            QTest::mouseClick(d->button(1), Qt::LeftButton);
            d->reject();
        });
    QTest::keyClick(form.get(), Qt::Key_F8);
    QVERIFY(*viewed);
    QVERIFY(*printed);
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    QCOMPARE(proposed, pdf);
    QVERIFY(PdfPageCount(pdf) >= 1);
    QVERIFY2(status->text().contains(QStringLiteral("als PDF gedruckt nach ") + QDir::toNativeSeparators(pdf)),
             qPrintable(status->text()));
}

// The view opens where the user left it: size, position and maximised state, also after the
// program ends (kept in the user's settings).
void TestAnsichtDrucken::viewOpensWhereItWasLeft()
{
    ScopedMessageRecorder messages;
    QSettings(QStringLiteral("TIVOR"), QStringLiteral("qualitativ")).remove(QStringLiteral("Fenster/AnsichtDrucken"));
    auto form = openForm(m_DataDir.filePath(QStringLiteral("Ort.qd")));
    QVERIFY(form);
    const QRect avail = form->screen()->availableGeometry();

    // Opens the view with F8, runs `action` on it once shown and closes it.
    auto viewOnce = [&](std::function<void(CAnsichtDruckenDlg *)> action) {
        auto seen = whenModal<CAnsichtDruckenDlg>([](CAnsichtDruckenDlg *d) { return d->isVisible(); },
                                                  [action](CAnsichtDruckenDlg *d) {
                                                      action(d);
                                                      d->reject();
                                                  });
        QTest::keyClick(form.get(), Qt::Key_F8);
        return *seen;
    };
    QRect left;
    QRect first;
    QVERIFY(viewOnce([&](CAnsichtDruckenDlg *d) {
        first = d->geometry();
        // Another size and place, within the screen.
        d->resize(d->minimumSize() + QSize(24, 16));
        d->move(avail.topLeft() + QPoint(9, 5));
        left = d->geometry();
    }));
    QVERIFY(left != first);
    QRect again;
    bool bMaximised = true;
    QVERIFY(viewOnce([&](CAnsichtDruckenDlg *d) {
        again = d->geometry();
        bMaximised = d->isMaximized();
        d->showMaximized();
    }));
    QCOMPARE(again.size(), left.size());
    QCOMPARE(again.topLeft(), left.topLeft());
    QVERIFY(!bMaximised);
    QVERIFY(viewOnce([&](CAnsichtDruckenDlg *d) { bMaximised = d->isMaximized(); }));
    QVERIFY(bMaximised);
}

void TestAnsichtDrucken::pdfInPartsHasTheWholeReportsPages_data()
{
    QTest::addColumn<int>("report"); // the place in the report list
    QTest::addColumn<bool>("pageBreaks");
    QTest::addColumn<int>("partNodes");
    QTest::addColumn<int>("pagesPerPart");
    QTest::addColumn<int>("parts"); // the parts cut from the page
    // Each sampling fills about two pages, so each part holds several.
    QTest::newRow("Report 1, a part per sampling") << 0 << true << 1 << 0 << 3;
    QTest::newRow("Schnittstellenformat, a part per sampling") << 1 << true << 1 << 0 << 3;
    // Without parts cut from the page it is printed in ranges of pages; the last range is
    // full (a page each) or not.
    QTest::newRow("Report 1, ranges of a page") << 0 << false << 0 << 1 << 1;
    QTest::newRow("Report 1, ranges of two pages") << 0 << false << 0 << 2 << 1;
    QTest::newRow("Report 1, ranges of four pages") << 0 << false << 0 << 4 << 1;
    QTest::newRow("Schnittstellenformat, ranges of two pages") << 1 << false << 0 << 2 << 1;
    QTest::newRow("Report 1 with page breaks, ranges of two pages") << 0 << true << 0 << 2 << 1;
}

// A long report: the realistic fixture with each sampling's values three times.
static bool LoadLongReport(xml::Document &doc)
{
    if (!doc.load(testDataPath(QStringLiteral("report_realistic.qd"))))
        return false;
    for (xml::Element sampling : doc.documentElement().selectNodes(QStringLiteral("P")).elements()) {
        const QList<xml::Element> values = sampling.selectNodes(QStringLiteral("W")).elements();
        for (int round = 0; round < 2; ++round)
            for (const xml::Element &value : values)
                sampling.appendChild(value.cloneNode());
    }
    return true;
}

// The PDF of a long report, made in parts (HTML parts that begin at the samplings' page
// breaks, or page ranges of the whole page) and joined, has the pages of the PDF made at once:
// the same words in the same places on every page, the footer numbering the pages over the
// whole report.
void TestAnsichtDrucken::pdfInPartsHasTheWholeReportsPages()
{
    QFETCH(int, report);
    QFETCH(bool, pageBreaks);
    QFETCH(int, partNodes);
    QFETCH(int, pagesPerPart);
    QFETCH(int, parts);
    xml::Document doc;
    QVERIFY(LoadLongReport(doc));

    ScopedPrintDialogRecorder printDialog;
    ScopedMessageRecorder messages;
    auto pdfOf = [&](int nodes, int pages, const QString &target, int *pParts, int *pPrinted) {
        CAnsichtDruckenDlg dlg(QStringLiteral("lang.qd"));
        dlg.SetDocuments(&doc, &m_Ref);
        dlg.SetPartNodes(nodes);
        dlg.SetPagesPerPart(pages);
        CMessdatenApp::SetMainWindow(nullptr);
        QSignalSpy spy(dlg.Browser(), &ReportView::DocumentComplete);
        dlg.show();
        if (!waitForRendering(dlg, 0, spy))
            return false;
        if (report != dlg.ReportList()->currentIndex()) {
            dlg.ReportList()->setCurrentIndex(report);
            if (!waitForRendering(dlg, 1, spy))
                return false;
        }
        if (pageBreaks) {
            const int completed = int(spy.count());
            QTest::mouseClick(dlg.PageBreakBox(), Qt::LeftButton, {}, dlg.PageBreakBox()->rect().center());
            if (!waitForRendering(dlg, completed, spy))
                return false;
        }
        *pParts = dlg.PdfPartCount();
        QFile::remove(target);
        printDialog.recorder.answers.append(RecordingPrintDialogService::toFile(target));
        QTest::mouseClick(dlg.button(1), Qt::LeftButton);
        *pPrinted = dlg.PdfPartsPrinted();
        dlg.reject();
        return QFileInfo::exists(target);
    };
    const QString whole = m_TempDir.filePath(QStringLiteral("ganz.pdf"));
    const QString joined = m_TempDir.filePath(QStringLiteral("teile.pdf"));
    int nWholeParts = 0;
    int nWholePrinted = 0;
    int nParts = 0;
    int nPrinted = 0;
    QVERIFY(pdfOf(0, 0, whole, &nWholeParts, &nWholePrinted));
    QVERIFY(pdfOf(partNodes, pagesPerPart, joined, &nParts, &nPrinted));
    QVERIFY2(messages.recorder.messages.isEmpty(), qPrintable(messages.recorder.texts().join(QLatin1Char('\n'))));
    QCOMPARE(nWholeParts, 1);
    QCOMPARE(nWholePrinted, 1);
    QCOMPARE(nParts, parts);
    // The part files went with the view.
    QCOMPARE(leftTemporaryFiles(), QStringList());

    const int nPages = PdfPageCount(whole);
    QVERIFY2(nPages > 2 * 3 - 1, qPrintable(QString::number(nPages)));
    QCOMPARE(PdfPageCount(joined), nPages);
    if (pagesPerPart > 0 && parts == 1) {
        // A range for each pagesPerPart pages, and one that the engine cut at the end (after
        // a last full range: the last page alone).
        QCOMPARE(nPrinted, nPages / pagesPerPart + 1);
    } else {
        QCOMPARE(nPrinted, parts);
    }
    int nWords = 0;
    for (int page = 1; page <= nPages; ++page) {
        const QList<PdfWord> words = PdfPageWords(joined, page);
        const QString difference = PdfWordsDiffer(words, PdfPageWords(whole, page), 0.01);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(difference)));
        nWords += int(words.size());
        QVERIFY(PdfText(joined, page).contains(QStringLiteral("Seite %1 von %2").arg(page).arg(nPages)));
    }
    // The pages hold the report, not the footer alone (seven words).
    QVERIFY2(nWords > 7 * nPages + 100, qPrintable(QString::number(nWords)));
}

TIVOR_ENGINE_TEST_MAIN(TestAnsichtDrucken)
#include "tst_ansichtdrucken.moc"
