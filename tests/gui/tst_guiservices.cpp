// The services behind the program's modal boxes: the message box service, the file dialogs,
// the wait cursor, and the recorders that tests put in their place.

#include "TestSupport.h"
#include "gui/GuiTestSupport.h"
#include "ui/FileDialogService.h"
#include "ui/MessageBoxService.h"
#include "ui/WaitCursor.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Runs the real message box and file dialog services against live modal dialogs, then checks the
// recorders and the nesting of the wait cursor. A modal call blocks its caller, so each test first
// hands a callback to onNextModalDialog; the callback reads the open dialog, closes it, and leaves
// what it saw in local variables for checking afterwards. The recorder tests open no dialog: a
// scoped recorder takes the calls, returns queued answers and keeps the requests. The override
// cursor and the CWaitCursor counters are shared by the whole process, so a test has to leave them
// as it found them. The enum types are declared as metatypes because test data columns and QFETCH
// carry them in QVariants.
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgIcon)
Q_DECLARE_METATYPE(MsgAnswer)

class TestGuiServices : public QObject
{
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void messageBoxLiftsTheWaitCursor();
    void askQuestionPassesTheDefault();
    void recorderAnswersAsTold();
    void nameFilters_data();
    void nameFilters();
    void openDialog();
    void saveDialog();
    void fileDialogRecorder();
    void waitCursorNests();
};

// Qt Test pairs this with messageBox() by the _data suffix and runs that test once for each row.
// The values of a row must follow the column order and types exactly, which is why the icons are
// cast to int for the last column.
void TestGuiServices::messageBox_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<MsgAnswer>("defaultAnswer");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<QString>("click");       // "" : press Enter (the default button)
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<int>("boxIcon");

    const QStringList ok{QStringLiteral("OK")};
    const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Abbrechen")};
    const QStringList yesNo{QStringLiteral("Ja"), QStringLiteral("Nein")};
    QTest::newRow("OK, no icon") << MsgButtons::Ok << MsgIcon::None << MsgAnswer::Ok << ok << "" << MsgAnswer::Ok
                                 << int(QMessageBox::NoIcon);
    QTest::newRow("error") << MsgButtons::Ok << MsgIcon::Error << MsgAnswer::Ok << ok << "OK" << MsgAnswer::Ok
                           << int(QMessageBox::Critical);
    QTest::newRow("OK/Cancel, Cancel") << MsgButtons::OkCancel << MsgIcon::None << MsgAnswer::Ok << okCancel
                                       << "Abbrechen" << MsgAnswer::Cancel << int(QMessageBox::NoIcon);
    QTest::newRow("OK/Cancel, Enter") << MsgButtons::OkCancel << MsgIcon::Warning << MsgAnswer::Ok << okCancel << ""
                                      << MsgAnswer::Ok << int(QMessageBox::Warning);
    QTest::newRow("Yes/No, Yes") << MsgButtons::YesNo << MsgIcon::Question << MsgAnswer::Yes << yesNo << "Ja"
                                 << MsgAnswer::Yes << int(QMessageBox::Question);
    // This row and the next differ only in the default answer. Enter gives Yes here and No there,
    // so the result can only come from the default button, not from button order.
    QTest::newRow("Yes/No, Enter on Yes") << MsgButtons::YesNo << MsgIcon::Question << MsgAnswer::Yes << yesNo << ""
                                          << MsgAnswer::Yes << int(QMessageBox::Question);
    QTest::newRow("Yes/No, Enter on No") << MsgButtons::YesNo << MsgIcon::Question << MsgAnswer::No << yesNo << ""
                                         << MsgAnswer::No << int(QMessageBox::Question);
    // The default is Yes but "Nein" is clicked, so a service that simply returned the default
    // would fail here.
    QTest::newRow("Yes/No, No") << MsgButtons::YesNo << MsgIcon::Information << MsgAnswer::Yes << yesNo << "Nein"
                                << MsgAnswer::No << int(QMessageBox::Information);
}

void TestGuiServices::messageBox()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgIcon, icon);
    QFETCH(MsgAnswer, defaultAnswer);
    QFETCH(QStringList, buttonTexts);
    QFETCH(QString, click);
    QFETCH(MsgAnswer, answer);
    QFETCH(int, boxIcon);

    CMessageBoxService service;
    QString title, text;
    QStringList texts;
    // No QMessageBox icon has the value -1, so the icon check fails if the callback never reached
    // a message box.
    int shownIcon = -1;
    // The callback captures locals by reference and runs inside the blocking call below, while
    // they are still alive.
    auto found = onNextModalDialog([&](QDialog *dlg) {
        auto *box = qobject_cast<QMessageBox *>(dlg);
        // Another kind of dialog still has to be closed, or the modal call would never return. The
        // captured values then keep their initial state and the later checks fail.
        if (!box) {
            dlg->reject();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        shownIcon = int(box->icon());
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        if (click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // The texts must match exactly. If a row names a button that the box lacks, nothing is
        // clicked and the box stays open.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == click)
                b->click();
    });
    const MsgAnswer got = service.showWithDefault(QStringLiteral("Möchten Sie das Programm beenden?"), buttons,
                                                  icon, defaultAnswer);
    QVERIFY(*found);
    QCOMPARE(title, ProgramTitle());
    QCOMPARE(text, QStringLiteral("Möchten Sie das Programm beenden?"));
    // Both lists are sorted, so the comparison covers which buttons exist and leaves their order
    // on screen open.
    texts.sort();
    buttonTexts.sort();
    QCOMPARE(texts, buttonTexts);
    QCOMPARE(shownIcon, boxIcon);
    QCOMPARE(got, answer);
}

void TestGuiServices::messageBoxLiftsTheWaitCursor()
{
    CMessageBoxService service;
    // -1 means that the callback did not run, -2 that no override cursor was set while the box was
    // open. Both differ from Qt::ArrowCursor, which is 0.
    int shapeDuringBox = -1;
    {
        CWaitCursor wait;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        auto found = onNextModalDialog([&](QDialog *dlg) {
            shapeDuringBox = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -2;
            dlg->accept();
        });
        service.show(QStringLiteral("Die Datei darf nicht geladen werden."));
        QVERIFY(*found);
        // Once the box is closed, the wait cursor must be back, because the work that set it is
        // still in its scope.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // An arrow set as override is expected here, not merely the absence of the wait cursor.
    QCOMPARE(shapeDuringBox, int(Qt::ArrowCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestGuiServices::askQuestionPassesTheDefault()
{
    ScopedMessageRecorder messages;
    // The queued Yes differs from the default No passed below, so the first result shows that a
    // queued answer wins over the default.
    messages.recorder.answers << MsgAnswer::Yes;
    QCOMPARE(AskQuestion(FormatMessage(225), MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No), MsgAnswer::Yes);
    QCOMPARE(messages.recorder.messages.size(), 1);
    // This reference points into the recorder's list. The next question adds an entry there, so
    // read m only before that call.
    const RecordedMessage &m = messages.recorder.messages.first();
    QCOMPARE(m.text, QStringLiteral("Möchten Sie das Programm beenden?"));
    QCOMPARE(m.buttons, MsgButtons::YesNo);
    QCOMPARE(m.icon, MsgIcon::Question);
    QCOMPARE(m.defaultAnswer, MsgAnswer::No);
    // Without a given answer the default button answers.
    QCOMPARE(AskQuestion(FormatMessage(225), MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No), MsgAnswer::No);
}

void TestGuiServices::recorderAnswersAsTold()
{
    ScopedMessageRecorder messages;
    // Plain calls through the message service: the first button is the default.
    QCOMPARE(Messages().message(216, {QStringLiteral("qdv")}), MsgAnswer::Ok);
    // No answer is queued yet, so the first button of the pair, Yes, comes back.
    QCOMPARE(Messages().show(QStringLiteral("Frage"), MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::Yes);
    messages.recorder.answers << MsgAnswer::Cancel;
    QCOMPARE(Messages().show(FormatMessage(201), MsgButtons::OkCancel), MsgAnswer::Cancel);
    Messages().showError(QStringLiteral("Knoten fehlt"));
    Messages().report(Outcome::message(210, {QStringLiteral("/tmp/")}));
    // All five calls are recorded in call order, whichever entry point they used, with the
    // arguments already filled in: message 216 with "qdv" becomes the first text.
    QCOMPARE(messages.recorder.texts(),
             (QStringList{QStringLiteral("Die Dateiendung \"qdv\" ist ungültig."), QStringLiteral("Frage"),
                          FormatMessage(201), QStringLiteral("Knoten fehlt"),
                          QStringLiteral("Die Datei aus dem Verzeichnis \"/tmp/\" darf nicht geladen werden.")}));
    // Index 3 is the fourth call, showError, which sets the error icon without being given one.
    QCOMPARE(messages.recorder.messages.at(3).icon, MsgIcon::Error);
}

// The classic form alternates text and patterns between bars and closes with two bars. Six parts
// in the first row thus give three Qt filters, whose texts stay unchanged because they already
// show their pattern.
void TestGuiServices::nameFilters_data()
{
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("open data sets")
        << "Vavorozavue Messdaten (*.qd)|*.qd|Vavorozavue Messdaten - Vorlagen (*.qdv)|*.qdv|Alle Dateien (*.*)|*.*||"
        << QStringList{"Vavorozavue Messdaten (*.qd)", "Vavorozavue Messdaten - Vorlagen (*.qdv)",
                       "Alle Dateien (*.*)"};
    // A text without patterns gets them appended in brackets, with the semicolon turned into the
    // space that Qt expects: "*.mng;*.wva" becomes "(*.mng *.wva)".
    QTest::newRow("text without patterns") << "Austauschdatei|*.mng;*.wva||"
                                           << QStringList{"Austauschdatei (*.mng *.wva)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no closing bars") << "A (*.a)|*.a" << QStringList{"A (*.a)"};
}

void TestGuiServices::nameFilters()
{
    QFETCH(QString, classic);
    QFETCH(QStringList, qt);
    QCOMPARE(QtNameFilters(classic), qt);
}

void TestGuiServices::openDialog()
{
    QTemporaryDir dir;
    // The file must really exist, since the dialog is expected in ExistingFile mode.
    const QString file = dir.filePath(QStringLiteral("U_20040201_WVA_Brunnen.qd"));
    QVERIFY(writeAll(file, "<Datenaustausch/>"));

    FileDialogRequest r;
    r.sFilter = QStringLiteral(
        "Vavorozavue Messdaten (*.qd)|*.qd|Vavorozavue Messdaten - Vorlagen (*.qdv)|*.qdv|Alle Dateien (*.*)|*.*||");
    r.sDefaultExt = QStringLiteral("qd");
    r.sDirectory = dir.path();
    QString title, suffix;
    QStringList filters;
    // Starts with a mode other than the expected one, so the check cannot pass unless the callback
    // stored the real value.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    auto found = onNextModalDialog([&](QDialog *dlg) {
        auto *fd = qobject_cast<QFileDialog *>(dlg);
        if (!fd) {
            dlg->reject();
            return;
        }
        title = fd->windowTitle();
        filters = fd->nameFilters();
        suffix = fd->defaultSuffix();
        mode = fd->fileMode();
        fd->selectFile(file);
        dlg->accept();
    });
    const FileDialogResult result = CQtFileDialogService().getOpenFileName(nullptr, r);
    QVERIFY(*found);
    QVERIFY(result.bAccepted);
    // Canonical paths are compared, because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QFileInfo(result.sPath).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    // The request sets no title, so this one comes from the service.
    QCOMPARE(title, QStringLiteral("Öffnen"));
    QCOMPARE(filters.size(), 3);
    QCOMPARE(suffix, QStringLiteral("qd"));
    QCOMPARE(mode, QFileDialog::ExistingFile);

    // Cancel gives no file.
    auto cancelled = onNextModalDialog([](QDialog *dlg) { dlg->reject(); });
    const FileDialogResult none = CQtFileDialogService().getOpenFileName(nullptr, r);
    QVERIFY(*cancelled);
    QVERIFY(!none.bAccepted);
    QVERIFY(none.sPath.isEmpty());
}

void TestGuiServices::saveDialog()
{
    QTemporaryDir dir;
    FileDialogRequest r;
    r.sTitle = LoadString(104);
    r.sFilter = QStringLiteral("Vavorozavue Messdaten (*.qd)|*.qd|Alle Dateien (*.*)|*.*||");
    // The index counts from zero: 1 selects the second filter, "Alle Dateien (*.*)", and the
    // result reports it in the same way.
    r.nFilterIndex = 1;
    r.sDefaultExt = QStringLiteral("qd");
    // The proposal is a full path and sDirectory stays empty. The dialog must split it, showing
    // only the name in the edit field and saving into the folder.
    r.sProposedName = dir.filePath(QStringLiteral("U_20040201_WVA_Brunnen Nord"));
    QString title, proposed, selectedFilter;
    auto found = onNextModalDialog([&](QDialog *dlg) {
        auto *fd = qobject_cast<QFileDialog *>(dlg);
        if (!fd) {
            dlg->reject();
            return;
        }
        title = fd->windowTitle();
        // fileNameEdit is the object name of the edit field in Qt's own file dialog. If it is not
        // found, as with a native dialog, proposed stays empty and its check fails.
        if (auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            proposed = name->text();
        selectedFilter = fd->selectedNameFilter();
        dlg->accept();
    });
    const FileDialogResult result = CQtFileDialogService().getSaveFileName(nullptr, r);
    QVERIFY(*found);
    QCOMPARE(title, QStringLiteral("Speichern unter"));
    QCOMPARE(proposed, QStringLiteral("U_20040201_WVA_Brunnen Nord"));
    QCOMPARE(selectedFilter, QStringLiteral("Alle Dateien (*.*)"));
    QVERIFY(result.bAccepted);
    // The default extension is added to a name without one.
    QCOMPARE(QFileInfo(result.sPath).fileName(), QStringLiteral("U_20040201_WVA_Brunnen Nord.qd"));
    QCOMPARE(QFileInfo(result.sPath).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QCOMPARE(result.nFilterIndex, 1);
}

void TestGuiServices::fileDialogRecorder()
{
    ScopedFileDialogRecorder dialogs;
    // One answer is queued for two calls. The save call uses it up, and the open call, finding
    // none left, comes back as cancelled.
    dialogs.recorder.answers << RecordingFileDialogService::chosen(QStringLiteral("/daten/a.qd"));
    FileDialogRequest r;
    r.sProposedName = QStringLiteral("U_x");
    const FileDialogResult first = FileDialogs().getSaveFileName(nullptr, r);
    const FileDialogResult second = FileDialogs().getOpenFileName(nullptr, FileDialogRequest());
    QVERIFY(first.bAccepted);
    QCOMPARE(first.sPath, QStringLiteral("/daten/a.qd"));
    QVERIFY(!second.bAccepted);
    QCOMPARE(dialogs.recorder.calls.size(), 2);
    QVERIFY(dialogs.recorder.calls.at(0).bSave);
    QCOMPARE(dialogs.recorder.calls.at(0).request.sProposedName, QStringLiteral("U_x"));
    QVERIFY(!dialogs.recorder.calls.at(1).bSave);
}

void TestGuiServices::waitCursorNests()
{
    // The peak outlives the cursors that raised it, so one left by an earlier test has to be
    // cleared before counting.
    CWaitCursor::ResetPeak();
    QCOMPARE(CWaitCursor::ActiveCount(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor outer;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            QCOMPARE(CWaitCursor::ActiveCount(), 2);
        }
        QCOMPARE(CWaitCursor::ActiveCount(), 1);
        // Destroying the inner cursor must not lift the outer one. The pointer is checked first
        // because the next line dereferences it.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(CWaitCursor::ActiveCount(), 0);
    // The count is back at 0, while the peak still holds the 2 reached when both cursors were
    // alive.
    QCOMPARE(CWaitCursor::PeakCount(), 2);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestGuiServices)
#include "tst_guiservices.moc"
