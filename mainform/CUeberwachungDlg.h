#pragma once
// CUeberwachungDlg: the main form (dialog 102). Header fields at the top, the samplings grid
// (1001) and the measured-values grid (1000) in the middle, the command buttons at the bottom.
//
// The form is a view of the data document: the header controls are written into `Kopf` before
// every command (header transfer) and shown from it after New, Open and Import (ShowHeader);
// the grids write their cells into the document as they are committed.
//
// Initialisation (when the form is first shown), in this order: icon and bitmap buttons; the
// five header lists; the start file, or a new data set; the initialised flag; dropped files;
// tooltips; the first window rectangle, which is also the minimum size.
//
// Every command, given by button or by the keys F1 to F9, goes through OnCommand (buttons) or
// OnAccelerator (keys): first the command pre-processing (header transfer, then the pending
// cell edits of the grids), then its handler. Escape never closes the form, Enter moves the
// focus to the next control, and closing the window asks whether to end the program.
//
// Services the form uses and that tests replace: the message service (Messages(),
// AskQuestion), the file dialogs (FileDialogs()), the system directories of the directory rule
// (Platform::OverrideWindowsDirectory / OverrideTempDirectory) and ShellOpen for the help
// documents.

#include "ui/DialogTemplate.h"

#include "document/xml/Xml.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CRecoveryFile;
class QTimer;
class QAbstractItemView;
class QKeyEvent;
class CDocumentUndo;
class CEditListCtrl;
class CMesswertList;
class CProbenahmeList;
class CToolTipCtrl;
class CFaultWatch;
class CFehlerListeDlg;
class QLabel;
struct CheckPlace;
struct HeaderCheckInput;

class CUeberwachungDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 102 };
    // The command that lists every fault of the data set (Shift+F9, context menu of "Prüfen");
    // no control of the form carries this id.
    enum { ID_ALLE_FEHLER = 1090 };

    explicit CUeberwachungDlg(QWidget *parent = nullptr);
    ~CUeberwachungDlg() override;

    // File handed over by the start-up (empty for a normal start); set before the form is shown.
    void SetStartFile(const QString &path) { m_sStartFile = path; }
    QString StartFile() const { return m_sStartFile; }
    // Path of the data set's file; empty for a new or imported data set.
    QString CurrentFile() const { return m_sCurrentFile; }
    // True from the end of the initialisation on; command pre-processing runs only then.
    bool IsInitialised() const { return m_bInitialised; }

    // --- unsaved work (UnsavedWork.cpp) --------------------------------------------------------
    // The data set holds changes that are not saved: set by every change made in the form
    // (header fields, cells, row commands, assessment, clipboard import, import, the check's
    // normalisations), cleared by New, a successful Open and a successful Save. The window
    // shows it (windowModified); while it is set, a recovery copy is kept.
    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified);
    // Before a command that replaces the data set (New, Open, Import, a dropped file) or
    // closing: when the data set is modified, asks "Die Änderungen am Datensatz speichern?"
    // (Ja / Nein / Abbrechen, default Ja). Ja saves as F4 does (Save as without a file).
    // True when the command may go on: unmodified, Nein, or Ja and saved.
    bool AskToSaveChanges();
    // Offer to restore a recovery copy left behind by a program that no longer runs, when the
    // form initialises (the desktop program sets this).
    void SetAskForRecovery(bool bAsk) { m_bAskForRecovery = bAsk; }
    // Give the window the place it was left in at the last end of the program, and keep it at
    // the end (the desktop program sets this).
    void SetRememberPlace(bool bRemember) { m_bRememberPlace = bRemember; }
    // Writes the recovery copy now when the data set is modified (the timer and the row
    // commands do this). The copy holds the document with the header as the fields show it.
    void WriteRecoveryCopy();
    // This form's recovery copy (the file exists only while one is kept).
    QString RecoveryFilePath() const;
    // Writes the recovery copy every two minutes while the data set is modified.
    QTimer *RecoveryTimer() const { return m_pRecoveryTimer; }
    // The file a restored data set belongs to; Save as proposes it. Empty otherwise.
    QString RestoredFile() const { return m_sRestoredFile; }

    // Outer window rectangle remembered at the end of the initialisation; empty before. Its
    // size is the smallest the form can be given.
    QRect FirstWindowRect() const { return m_rcFirstWindow; }
    // Arranges the controls for the current size (done on every size change once initialised).
    void RecalcLayout();

    // The form's tooltip control (null before initialisation).
    CToolTipCtrl *ToolTip() const { return m_pToolTip; }

    // The grids as item views.
    QAbstractItemView *SamplingsGrid() const;
    QAbstractItemView *ValuesGrid() const;
    // The samplings grid (1001) and the values grid (1000); they take the place of the
    // template's list controls when the form is built.
    CProbenahmeList *ProbenahmeList() const;
    CMesswertList *MesswertList() const;

    // Every button command of the form: command pre-processing when the form is initialised,
    // then the command's handler. Errors of the XML services are shown with their description
    // and end the command.
    void OnCommand(int nID);
    // A key F1 to F9: the command pre-processing for both grids, then the command bound to the
    // key (F1 1021, F2 1010, F3 1004, F4 1003, F5 1022, F6 1032, F7 1009, F8 1012, F9 1014).
    void OnAccelerator(int nID);
    // The command bound to a key (Qt::Key_F1 ... Qt::Key_F9), 0 for any other key.
    static int AcceleratorCommand(int key);

    // Refreshes the live tooltip for the child `pChild` under the mouse at `globalPos`:
    // edit fields and combo boxes offer their text, the grids the text of the cell under the
    // mouse (none in the first column), other children keep their tip.
    virtual void OnSetCursor(QWidget *pChild, const QPoint &globalPos);

    // --- header fields -----------------------------------------------------------------------
    // Kopf -> controls: date, object kind (unknown code: last entry), identifier in its shown
    // form, name, the three lists (unknown code: first entry), operator, recipient, subject;
    // then the object-kind rule.
    void ShowHeader();
    // Controls -> Kopf (before every command). A valid date is rewritten as DD.MM.YYYY, in the
    // control too; Absender always receives the operator's text.
    void HeaderTransfer();
    // Writes the header controls into a Kopf element (the header transfer's table); with
    // bUpdateControls a valid date is also rewritten in its control.
    void WriteHeaderInto(xml::Element kopf, bool bUpdateControls);
    // Marks "Kennzahl" or "Name" as mandatory (" *") after the code of the selected object kind.
    void ApplyObjectKindRule();
    // The Code of the ObjArt entry selected in "Art", without trailing white space; "" when it
    // begins with "#", when nothing is selected or when the list is missing.
    QString ObjectKindCode() const;
    // The texts of the header controls as the header check reads them.
    HeaderCheckInput HeaderInput() const;

    // --- file commands -----------------------------------------------------------------------
    // Opens a data set file as the Open command does after its dialog: other-instance check
    // (213), directory rule (210), New, read and accept (224, 202, 215), show.
    virtual void OpenFile(const QString &path);
    // The name Save as proposes: the current file unless it is empty or a template, otherwise
    // "U_<date>_<kind>_<name>" built from the header controls.
    QString ProposedFileName() const;
    // True when another window, in this or another running copy of the program, shows the file
    // (its title is the program title, " - " and the path); this form itself does not count.
    bool IsShownByOtherWindow(const QString &path) const;

    // The directory rule: files must not be kept in the root of a file system, below the
    // system directory or below the temporary directory. Relative paths count from the
    // current directory. When refused, *refusedDirectory says which directory.
    static bool DirectoryRule(const QString &path, QString *refusedDirectory = nullptr);
    // The template test: true when the extension of the path (without dots) is "qdv" in any
    // case. *extension receives the extension as written.
    static bool IsTemplate(const QString &path, QString *extension = nullptr);

    // --- plausibility check ------------------------------------------------------------------
    // The header check on the controls: at a fault the focus goes to the control, then its
    // message is shown. True when it passed.
    bool CheckHeader();
    // The samplings check on the data document: at a fault the faulty cell is opened, then the
    // message is shown; an unknown parameter opens its cell before the question is asked.
    bool CheckSamplings();
    // Puts the focus on a header control or opens a grid cell (a value: its sampling first).
    void GoToPlace(const CheckPlace &place);
    // The marks of the faults, kept in step with the edits (null before initialisation).
    CFaultWatch *FaultWatch() const { return m_pFaultWatch; }
    // The list of every fault beside the form, once Shift+F9 opened it (null before).
    CFehlerListeDlg *FaultPanel() const { return m_pFaultPanel; }

    // --- status line (StatusNotes.cpp) -------------------------------------------------------
    // The line at the bottom of the form that says what a command wrote where; the note stays
    // until the next one.
    QLabel *StatusLine() const { return m_pStatusLine; }
    void ShowStatusNote(const QString &note);

    // --- editing (FormEditing.cpp) -----------------------------------------------------------
    // Undo and redo of the data set's changes (Ctrl+Z; Ctrl+Y, Ctrl+Shift+Z): first the
    // command pre-processing, then the step; the form shows the restored data set.
    void OnUndo();
    void OnRedo();
    CDocumentUndo *DocumentUndo() const;

protected:
    // Initialisation, in this order: bitmap buttons and icon; header lists; start file or new
    // data set; initialised flag; dropped files; tooltips; first window rectangle and minimum
    // size. Runs once, when the form is first shown.
    void OnInitDialog() override;
    // Nothing closes the form the way an OK or Cancel button would.
    virtual void OnOK() {}
    void accept() override { OnOK(); }
    void reject() override;
    // Closing the window asks question 225; No keeps the form open.
    void closeEvent(QCloseEvent *event) override;

    // Fills the five header lists from the reference data and numbers their entries (NR).
    virtual void FillHeaderLists();
    // Header transfer and the grid commits that precede every command; nID 0 for the keys F1
    // to F9 (both grids commit).
    virtual void PreprocessCommand(int nID);

    // --- command handlers --------------------------------------------------------------------
    // Calls the handler of a command id; unknown ids do nothing.
    virtual void DispatchCommand(int nID);
    // "?" and the about entry: shows the about box modally.
    virtual void OnAbout();
    virtual void OnHelp();
    // "Neu": asks about unsaved changes first, then a new data set.
    virtual void OnNew();
    virtual void OnOpen();
    virtual void OnSave();
    virtual void OnSaveAs();
    virtual void OnImport();
    virtual void OnExport();
    // "Ansicht/Drucken": the view/print dialog. Not wired yet.
    virtual void OnViewPrint();
    virtual void OnCheck();
    // The full check: the list of every fault; a chosen row opens its place as OnCheck does.
    virtual void OnCheckAll();
    virtual void OnAssessment();
    // Buttons of the samplings grid. "Kopieren" appends a copy of the selected sampling with
    // all its values, every element with a new ID, and selects it; Delete, Up and Down are
    // the grid's row commands.
    virtual void OnCopySampling();
    virtual void OnSamplingDelete();
    virtual void OnSamplingUp();
    virtual void OnSamplingDown();
    // Buttons of the values grid: the search for the current cell, the clipboard import and
    // the grid's row commands.
    virtual void OnValueFind();
    virtual void OnValueClipboardImport();
    virtual void OnValueDelete();
    virtual void OnValueUp();
    virtual void OnValueDown();

    // Asks the desktop to open a help document with its default application. False when that
    // failed; *pError then holds the system error code, ENOEXEC when the file is there but no
    // program of the desktop took it.
    virtual bool ShellOpen(const QString &path, int *pError);

    // A file dropped onto the form (one name), or several (message 203).
    virtual void OnDropFiles(const QStringList &files);

    // Identifier rules of control 1019: on every change the plant-name column of the samplings
    // grid, on leaving the field the shown form of a valid identifier.
    void OnKennzahlChanged();
    void OnKennzahlKillFocus();
    // The values grid follows the selection of the samplings grid.
    void OnSamplingSelectionChanged();

    // Parts of the initialisation.
    void SetupEditing();
    void SetupBitmapButtons();
    void SetupToolTips();

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_sStartFile;
    QString m_sCurrentFile;
    bool m_bInitialised = false;
    QRect m_rcFirstWindow;
    QSize m_szLaidOut; // the size the controls were last laid out for
    CToolTipCtrl *m_pToolTip = nullptr;

    // The lists ObjArt, UeArt, UeAnlass, Labor and Empfaenger of the reference data, kept for
    // the lookups of the header (null when a list is missing).
    enum HeaderList { LIST_OBJART, LIST_UEART, LIST_UEANLASS, LIST_LABOR, LIST_EMPFAENGER, LIST_COUNT };
    xml::Element m_ListNodes[LIST_COUNT];

private:
    // The new data set itself (title, grids, document, header, samplings), without asking.
    void NewDataSet();
    // Save to the current file, and Save as: true when the file was written. Errors of the
    // XML services travel on.
    bool SaveToCurrentFile();
    bool SaveUnderNewName();
    // Restores a recovery copy left behind when the user wants it; true when one was restored.
    bool OfferRecovery();
    void connectUnsavedWork();
    void connectCommandButtons();
    void connectHeaderControls();
    // Runs a handler; an error of the XML services is shown with its description.
    void runGuarded(const std::function<void()> &fn);
    // Sets the window title for the current file and makes the path current.
    void SetCurrentFile(const QString &path);
    // Both check stages as the check command and the export run them.
    bool RunPlausibilityCheck();
    // The Code of the entry at `index` of a header list ("" when there is none).
    QString EntryCode(HeaderList list, int index) const;
    // Fills the samplings grid from the document.
    void LoadSamplings();
    // Empties both grids, the values grid first.
    void ResetGrids();
    // The grid a widget belongs to (the grid itself, its viewport, header or an editor), or null.
    CEditListCtrl *gridOf(const QWidget *w) const;
    bool handleKey(QWidget *target, QKeyEvent *event);
    bool HandleEditingKey(QKeyEvent *event);
    void CommitForUndo();
    // The user left a header field (or pressed Enter in it): what was typed or chosen there
    // goes into Kopf now, as a step of undo of its own.
    void CommitHeaderEdit();
    // A widget lost the focus (not to its own drop-down list): a header field commits its edit.
    void OnFocusLeft(const QWidget *w);
    // Header and grids after undo or redo, the caret on the rows it was on.
    void ShowRestoredDocument();
    bool handleDrop(QWidget *target, QEvent *event);
    // The window a tool belongs to: the widget, or for a viewport its list.
    QWidget *toolWindow(QWidget *w) const;
    bool isGrid(const QWidget *w) const;

    // Up and Down act on the row that was selected when the command was given: true when the
    // command pre-processing dropped that row from its grid (it was empty), so that nothing is
    // left to move. Set by PreprocessCommand, read and reset by the move handlers.
    bool TakeMoveRowDropped();

    bool m_bClosing = false;
    bool m_bMoveRowDropped = false;

    bool m_bModified = false;
    bool m_bAskForRecovery = false;
    QString m_sRestoredFile;
    QTimer *m_pRecoveryTimer = nullptr;
    std::unique_ptr<CRecoveryFile> m_pRecovery;
    CDocumentUndo *m_pUndo = nullptr;
    bool m_bHeaderEdited = false; // the user typed or chose in the header since the last undo

    bool m_bRememberPlace = false;
    CFaultWatch *m_pFaultWatch = nullptr;
    CFehlerListeDlg *m_pFaultPanel = nullptr;
    QLabel *m_pStatusLine = nullptr;
    // Creates the status line below the template's controls and makes the form that much taller.
    void SetupStatusLine();
    // The status line's rectangle for the form's size.
    QRect StatusLineRect() const;
    // The note "<what>: <path>" with the time of day.
    void NoteWritten(int nMessage, const QString &path);
    bool m_bPasteAppends = false; // the next clipboard import comes from Ctrl+V: it appends
};
