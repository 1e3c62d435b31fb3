#pragma once
// Before changing code here, read CONTRIBUTING.md at the top of the repository.
//
// CUeberwachungDlg: the main form (dialog 102). Header fields at the top, the samplings grid
// (1001) and the measured-values grid (1000) in the middle, the command buttons at the bottom.
//
// What this class does now:
//   - builds dialog 102 from its template (controls, text limits, drop-down widths);
//   - initialisation in the fixed order; the steps that belong to the header fields and the
//     file commands are the virtual hooks below;
//   - the layout on every size change once initialised, and the minimum size;
//   - the eight bitmap buttons with their images, their fixed tooltips 2000 to 2004 and the
//     live tooltip that shows the full content of a header field or grid cell;
//   - one entry for every command (OnCommand): command pre-processing, then the handler;
//   - the about box (button "?").
//
// Hooks that are still empty (marked "not wired yet" below) are filled by the header-field and
// file-command work: they must not be taken as implemented.
//
// The two grids: until CProbenahmeList and CMesswertList replace them, ids 1001 and 1000 are
// plain list placeholders. Replace them with replaceControl(1001, grid) and
// replaceControl(1000, grid) (in the constructor of this class, before the form is shown);
// layout and live tooltips find the grids by id and need no further change.

#include "mainform/DialogTemplate.h"

#include <QRect>
#include <QString>

class QAbstractItemView;
class CToolTipCtrl;

class CUeberwachungDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 102 };

    explicit CUeberwachungDlg(QWidget *parent = nullptr);
    ~CUeberwachungDlg() override;

    // File handed over by the start-up (empty for a normal start); set before the form is shown.
    void SetStartFile(const QString &path) { m_sStartFile = path; }
    QString StartFile() const { return m_sStartFile; }
    // Path of the data set's file; empty for a new or imported data set.
    QString CurrentFile() const { return m_sCurrentFile; }
    // True from the end of the initialisation on; command pre-processing runs only then.
    bool IsInitialised() const { return m_bInitialised; }

    // Outer window rectangle remembered at the end of the initialisation; empty before. Its
    // size is the smallest the form can be given.
    QRect FirstWindowRect() const { return m_rcFirstWindow; }
    // Arranges the controls for the current size (done on every size change once initialised).
    void RecalcLayout();

    // The form's tooltip control (null before initialisation).
    CToolTipCtrl *ToolTip() const { return m_pToolTip; }

    // The grids (the placeholders until the grids replace them).
    QAbstractItemView *SamplingsGrid() const;
    QAbstractItemView *ValuesGrid() const;

    // Every command of the form, given by button (and, once wired, by F1 to F9): command
    // pre-processing when the form is initialised, then the command's handler. Errors of the
    // XML services are shown with their description and end the command.
    void OnCommand(int nID);

    // Refreshes the live tooltip for the child `pChild` under the mouse at `globalPos`:
    // edit fields and combo boxes offer their text, the grids the text of the cell under the
    // mouse (none in the first column), other children keep their tip.
    virtual void OnSetCursor(QWidget *pChild, const QPoint &globalPos);

protected:
    // Initialisation, in this order: bitmap buttons and icon; header lists; start file or new
    // data set; initialised flag; tooltips; first window rectangle and minimum size. Runs once,
    // when the form is first shown.
    virtual void OnInitDialog();
    // Nothing closes the form the way an OK button would.
    virtual void OnOK() {}
    void accept() override { OnOK(); }

    // --- hooks of the header fields and file commands: not wired yet ------------------------
    // Fills the five header lists from the reference data. Not wired yet.
    virtual void FillHeaderLists() {}
    // Opens the start file like the open command does. Not wired yet.
    virtual void OpenFile(const QString &path) { Q_UNUSED(path); }
    // Header transfer and the grid commits that precede every command. Not wired yet.
    virtual void PreprocessCommand(int nID) { Q_UNUSED(nID); }

    // --- command handlers --------------------------------------------------------------------
    // Calls the handler of a command id; unknown ids do nothing.
    virtual void DispatchCommand(int nID);
    // "?" and the about entry: shows the about box modally.
    virtual void OnAbout();
    // Bottom row; not wired yet.
    virtual void OnHelp() {}
    virtual void OnNew() {}
    virtual void OnOpen() {}
    virtual void OnSave() {}
    virtual void OnSaveAs() {}
    virtual void OnImport() {}
    virtual void OnExport() {}
    virtual void OnViewPrint() {}
    virtual void OnCheck() {}
    // "Beurteilung"; not wired yet.
    virtual void OnAssessment() {}
    // Buttons of the samplings grid; not wired yet.
    virtual void OnCopySampling() {}
    virtual void OnSamplingDelete() {}
    virtual void OnSamplingUp() {}
    virtual void OnSamplingDown() {}
    // Buttons of the values grid; not wired yet.
    virtual void OnValueFind() {}
    virtual void OnValueClipboardImport() {}
    virtual void OnValueDelete() {}
    virtual void OnValueUp() {}
    virtual void OnValueDown() {}

    // Parts of the initialisation.
    void SetupBitmapButtons();
    void SetupToolTips();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_sStartFile;
    QString m_sCurrentFile;
    bool m_bInitialised = false;
    QRect m_rcFirstWindow;
    CToolTipCtrl *m_pToolTip = nullptr;

private:
    void connectCommandButtons();
    // The window a tool belongs to: the widget, or for a viewport its list.
    QWidget *toolWindow(QWidget *w) const;
    bool isGrid(const QWidget *w) const;

    bool m_bInitDialogDone = false;
};
