#pragma once
// CFehlerListeDlg: every fault of the data set in one list (dialog 152), as the full check
// finds them: message number, text and place, one row per fault, in the order of the check's
// steps. The first row is what "Prüfen (F9)" shows.
//
// Shown modally (ShowAllFaults), a double-click on a row (or "Gehe zu" with a row selected)
// closes the list with that row chosen. The main form shows it as a panel instead (SetPanel):
// a window beside the form that stays open; a double-click or Enter emits placeChosen and the
// list stays, and the form hands it every new list of faults (SetFaults) as the user edits.

#include "ui/DialogTemplate.h"

#include "document/PlausibilityCheck.h"

#include <QList>

class QTableWidget;

class CFehlerListeDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 152 };
    enum {
        IDC_ANZAHL = 1080, // "3 Fehler"
        IDC_LISTE = 1081,  // the faults
    };
    // Columns of the list.
    enum { COL_NUMMER, COL_MELDUNG, COL_STELLE, COL_COUNT };

    explicit CFehlerListeDlg(const QList<CheckResult> &faults, QWidget *parent = nullptr);

    // The faults the list shows, one per row.
    const QList<CheckResult> &Faults() const { return m_Faults; }
    QTableWidget *List() const;
    // The row chosen with OK or a double-click; -1 before, or when none was selected.
    int ChosenRow() const { return m_nChosenRow; }
    // The place of the chosen row; kind None when there is none.
    CheckPlace ChosenPlace() const;

    // The texts of a row: number ("" for an error of the XML services), the message on one
    // line, the place in words.
    static QStringList RowTexts(const CheckResult &fault);

    // The whole command: runs the full check on the header inputs and the data document (wait
    // cursor meanwhile). A data set without faults gives message 500 as the check command does,
    // a lone error of the XML services its error box; otherwise the list opens. True when the
    // user chose a row; *chosen then holds its place.
    static bool ShowAllFaults(const HeaderCheckInput &input, QWidget *parent, CheckPlace *chosen);

    void accept() override { OnOK(); }

    // The list as a panel that stays open: not modal, a tool window of its parent; "Gehe zu"
    // and a double-click emit placeChosen instead of closing.
    void SetPanel();
    bool IsPanel() const { return m_bPanel; }
    // Shows another list of faults; the row of the place selected before stays selected when
    // the new list still has a fault there.
    void SetFaults(const QList<CheckResult> &faults);
    // Puts the window beside `form`: right of it when the screen has room, else left of it,
    // else over its right edge.
    void PlaceBeside(const QWidget *form);

    // The place in the list's words: "Überwachungsdatum", "Probenahme 1, Datum",
    // "Probenahme 1, Messwert 2, Parameter" (numbers from 1, no mark of a mandatory field).
    static QString PlaceName(const CheckPlace &place);

signals:
    void placeChosen(const CheckPlace &place);

protected:
    // Fills the list and selects the first row.
    void OnInitDialog() override;
    // Takes the selected row as the chosen one and closes with OK; without a selection the
    // list stays open.
    virtual void OnOK();

private:
    void OnDoubleClicked(int row);
    void FillList();

    QList<CheckResult> m_Faults;
    int m_nChosenRow = -1;
    bool m_bPanel = false;
};
