#pragma once
// Helpers for the GUI test suites: a message service and a file-dialog service that record
// what the program shows and answer as the test says, so that no test blocks on a modal box;
// and a way to act on the next modal dialog from inside its event loop.

#include "TestSupport.h"
#include "document/Messages.h"
#include "ui/FileDialogService.h"
#include "ui/MessageBoxService.h"
#include "report/PrintDialogService.h"
#include "report/ReportView.h"
#include "document/xml/Xml.h"
#include "mainform/CUeberwachungDlg.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QtGlobal>
#include <QWidget>

#include <functional>
#include <memory>

// The text of the page a browser shows; "<no text>" when the engine gives none in time.
inline QString PageText(QWebEnginePage *page, int timeoutMs = 60000)
{
    QString text;
    bool done = false;
    page->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        return QStringLiteral("<no text>");
    return text;
}

// The offscreen platform and the web engine without GPU note things that do not matter in
// tests; the filter drops those notes and passes everything else on.
inline QtMessageHandler &PreviousMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void DropPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg
        && (text.startsWith(QLatin1String("This plugin does not support"))
            || text.contains(QLatin1String("No suitable graphics backend"))
            || text.contains(QLatin1String("WebEngineContext used before"))))
        return;
    if (QtMessageHandler previous = PreviousMessageHandler())
        previous(type, context, text);
}

inline void InstallPlatformNoteFilter()
{
    PreviousMessageHandler() = qInstallMessageHandler(DropPlatformNotes);
}

inline void RemovePlatformNoteFilter()
{
    qInstallMessageHandler(PreviousMessageHandler());
}

struct RecordedMessage
{
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
};

// Records every message. Answers are taken from `answers` in order; when none is left, the
// default button answers (as if the user pressed Enter).
class RecordingMessageService : public IMessageServiceWithDefault
{
public:
    QList<RecordedMessage> messages;
    QList<MsgAnswer> answers;

    MsgAnswer showWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon,
                              MsgAnswer defaultAnswer) override
    {
        messages.append({text, buttons, icon, defaultAnswer});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const RecordedMessage &m : messages)
            t.append(m.text);
        return t;
    }
    void clear()
    {
        messages.clear();
        answers.clear();
    }
};

// Records every file dialog request. Answers are taken from `answers` in order; when none is
// left, the dialog counts as cancelled.
class RecordingFileDialogService : public IFileDialogService
{
public:
    struct Call
    {
        bool bSave = false;
        FileDialogRequest request;
    };
    QList<Call> calls;
    QList<FileDialogResult> answers;

    static FileDialogResult chosen(const QString &path, int filterIndex = 0)
    {
        FileDialogResult r;
        r.bAccepted = true;
        r.sPath = path;
        r.nFilterIndex = filterIndex;
        return r;
    }

    FileDialogResult getOpenFileName(QWidget *, const FileDialogRequest &request) override
    {
        return answer(false, request);
    }
    FileDialogResult getSaveFileName(QWidget *, const FileDialogRequest &request) override
    {
        return answer(true, request);
    }

private:
    FileDialogResult answer(bool save, const FileDialogRequest &request)
    {
        calls.append({save, request});
        return answers.isEmpty() ? FileDialogResult() : answers.takeFirst();
    }
};

// Records every print dialog request and answers it like a user: each answer sets up the
// printer (output file or printer name, page range, copies, ...) and says whether to print.
// When no answer is left, the dialog counts as cancelled.
class RecordingPrintDialogService : public IPrintDialogService
{
public:
    struct Call
    {
        int nFromPage = 0;
        int nToPage = 0;
        QWidget *parent = nullptr;
    };
    QList<Call> calls;
    QList<std::function<bool(QPrinter &)>> answers;

    // "Print to file" into `path`, pages from..to (1-based; 0: all pages).
    static std::function<bool(QPrinter &)> toFile(const QString &path, int from = 0, int to = 0)
    {
        return [path, from, to](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            } else {
                printer.setPrintRange(QPrinter::AllPages);
            }
            return true;
        };
    }

    bool exec(QPrinter &printer, int nFromPage, int nToPage, QWidget *parent) override
    {
        calls.append({nFromPage, nToPage, parent});
        return !answers.isEmpty() && answers.takeFirst()(printer);
    }
};

// Installs a recorder as the process-wide service for the lifetime of the object.
class ScopedMessageRecorder
{
public:
    ScopedMessageRecorder() { SetMessageService(&recorder); }
    ~ScopedMessageRecorder() { SetMessageService(nullptr); }
    RecordingMessageService recorder;
};

class ScopedPrintDialogRecorder
{
public:
    ScopedPrintDialogRecorder() { SetPrintDialogService(&recorder); }
    ~ScopedPrintDialogRecorder() { SetPrintDialogService(nullptr); }
    RecordingPrintDialogService recorder;
};

class ScopedFileDialogRecorder
{
public:
    ScopedFileDialogRecorder() { SetFileDialogService(&recorder); }
    ~ScopedFileDialogRecorder() { SetFileDialogService(nullptr); }
    RecordingFileDialogService recorder;
};

// Runs `action` on the modal dialog that is open once the event loop runs next (the one a
// command is about to show with exec()). The action must close the dialog. Returns a flag that
// tells afterwards whether a modal dialog was found.
inline std::shared_ptr<bool> onNextModalDialog(std::function<void(QDialog *)> action)
{
    auto found = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [found, action] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        *found = true;
        action(dlg);
    });
    return found;
}

// The height of the main form's status line, the strip below its controls (0 without one).
inline int StatusLineHeight(const QWidget &form)
{
    const auto *status = form.findChild<QLabel *>(QStringLiteral("statusLine"));
    return status ? status->height() : 0;
}

// The child elements of `parent` named `name`, in document order (none for a null parent).
inline QList<xml::Element> childrenNamed(const xml::Element &parent, const QString &name)
{
    QList<xml::Element> result;
    if (parent.isNull())
        return result;
    for (const xml::Element &child : parent.childElements())
        if (child.tagName() == name)
            result << child;
    return result;
}

// The main form on a copy of the fixture `fixture`, written to `path` after the edits
// "XPATH ATTRIBUTE=VALUE" (each sets the attribute on every element the path selects); shown
// and active. Null when the fixture cannot be read.
inline std::unique_ptr<CUeberwachungDlg> OpenFormOnEditedCopy(const QString &fixture, const QStringList &edits,
                                                             const QString &path)
{
    xml::Document doc;
    if (!doc.load(fixture))
        return nullptr;
    for (const QString &edit : edits) {
        const int blank = int(edit.indexOf(QLatin1Char(' ')));
        const int equals = int(edit.indexOf(QLatin1Char('='), blank));
        for (xml::Element e : doc.selectNodes(edit.left(blank)).elements())
            e.setAttribute(edit.mid(blank + 1, equals - blank - 1), edit.mid(equals + 1));
    }
    QFile::remove(path);
    doc.save(path);
    auto form = std::make_unique<CUeberwachungDlg>();
    form->SetStartFile(path);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

// The main of a suite that starts the web engine: the process is set up for the engine as the
// program's start sets it up (sandbox as root, the accessibility tree, shared OpenGL contexts),
// before the application object exists.
#define TIVOR_ENGINE_TEST_MAIN(TestClass)                                   \
    static const bool kProcessPrepared = [] {                             \
        ReportView::PrepareProcess(false);                                \
        return true;                                                      \
    }();                                                                  \
    QTEST_MAIN(TestClass)
