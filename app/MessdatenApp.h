#pragma once
// The application object: the program's start-up and the one window it runs.
//
// Start-up, in this order: program version and title; the command line; the check that no
// other running copy shows the same file (if one does, its window is brought to the front
// and this copy ends silently); the XML component check; the desktop's file-type entries
// (failures are reported, the start goes on); the data document and the reference document;
// the reference data; then either print mode (the view/print dialog alone) or the main form,
// run modally. When that window closes, the documents are released and the program ends.
//
// The windows themselves come from outside through runners, so this object does not depend
// on the dialogs' classes: the main-form runner creates the main form, makes it the main
// window (SetMainWindow), hands it the start file and runs it modally; the view-dialog
// runner shows the view/print dialog for a file.

#include "app/CommandLine.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CFileTypeRegistration;
class CRunningCopies;
class IXmlComponentInstaller;
class QWidget;

class CMessdatenApp
{
public:
    using MainFormRunner = std::function<void(const QString &startFile)>;
    using ViewDialogRunner = std::function<void(const QString &fileName)>;

    // How the start-up ended.
    enum EndReason
    {
        NotStarted,
        ShownByOtherCopy,     // another copy shows the file; its window was brought to the front
        ComponentUnusable,    // the XML component check failed
        DocumentsNotCreated,  // a document could not be created
        ReferenceDataFailed,  // the reference data could not be loaded
        PrintFileRejected,    // print mode: the file could not be read or is not a data set
        PrintModeDone,        // print mode ran (the view/print dialog was shown, when there is one)
        MainFormClosed,       // the main form ran and was closed
        NoMainForm            // no main-form runner was given
    };

    CMessdatenApp();
    ~CMessdatenApp();
    CMessdatenApp(const CMessdatenApp &) = delete;
    CMessdatenApp &operator=(const CMessdatenApp &) = delete;

    // Services used by the start-up; not owned. Null (the default) means the program's own:
    // the linked XML component, the file types of the running executable under the user's
    // data directory, the process's registry of running copies.
    void SetXmlComponentInstaller(IXmlComponentInstaller *installer) { m_pInstaller = installer; }
    void SetFileTypeRegistration(CFileTypeRegistration *registration) { m_pFileTypes = registration; }
    void SetRunningCopies(CRunningCopies *copies) { m_pRunningCopies = copies; }
    // The key-data file; empty (the default) means the one next to the executable.
    void SetKeyDataPath(const QString &path) { m_sKeyDataPath = path; }
    void SetMainFormRunner(MainFormRunner runner) { m_fnMainForm = std::move(runner); }
    // Without a view-dialog runner print mode reads and checks the file and ends.
    void SetViewDialogRunner(ViewDialogRunner runner) { m_fnViewDialog = std::move(runner); }

    // Start-up and the one window, then ExitInstance(). Returns the process's exit code.
    int Run(const QStringList &arguments);
    // The start-up and the one window (never a message loop of its own).
    void InitInstance(const QStringList &arguments);
    // Stops answering other copies and releases both documents. Returns the exit code:
    // 0 when the program did what it was started for, 1 when the start-up failed.
    int ExitInstance();

    EndReason GetEndReason() const { return m_nEnd; }
    const CCommandLineInfo &CommandLine() const { return m_CmdInfo; }

    // The application's main window (the main form while it runs; none in print mode). It is
    // kept by Platform (ui/Platform.h), where the dialogs find it.
    static QWidget *MainWindow();
    static void SetMainWindow(QWidget *window);

    // Sets the process up before the application object exists. The view/print part's web
    // engine comes with its module when first used; the process is made ready for it now,
    // except for its shared OpenGL context, which is made at that first use: the OpenGL driver
    // would cost the start more processor time than the main form.
    static void PrepareProcess();

private:
    void RunPrintMode();
    CRunningCopies &Copies();

    IXmlComponentInstaller *m_pInstaller = nullptr;
    CFileTypeRegistration *m_pFileTypes = nullptr;
    CRunningCopies *m_pRunningCopies = nullptr;
    QString m_sKeyDataPath;
    MainFormRunner m_fnMainForm;
    ViewDialogRunner m_fnViewDialog;

    CCommandLineInfo m_CmdInfo;
    EndReason m_nEnd = NotStarted;
};
