#pragma once
// CZwischenablageImportDlg: takes measured values from tab-separated text on the clipboard
// (dialog 151). The text is shown as a table whose column headers carry the column
// assignments (Parameter, Sonderzeichen, Messwert, Probenvorbehandlung or "not taken over");
// a click on a header opens the menu of assignments. The dialog says how many values the
// sampling holds and whether the rows replace them ("Ersetzen") or follow them ("Anhängen");
// a first row of column titles is offered as such ("Erste Zeile enthält Überschriften", ticked
// when the row looks like one) and is then not taken over. OK writes one `W` element per
// table row into the sampling (see exchange/ClipboardImport.h).
//
// Use (main form, button "Add" beside the values grid, or Ctrl+V of several cells):
//     CZwischenablageImportDlg dlg(pProbenahme, this);
//     dlg.SetMode(ClipboardImport::Mode::Append); // the choice the dialog opens with
//     if (dlg.exec() == QDialog::Accepted) { reload the values grid from the document }
// Without a sampling element the dialog does not open and exec() gives Rejected. When the
// take-over fails, an error is shown, the dialog stays open and the sampling keeps its old
// values.

#include "document/xml/Xml.h"
#include "exchange/ClipboardImport.h"
#include "ui/DialogTemplate.h"

#include <QIcon>
#include <QList>

class QMenu;

class CZwischenablageImportDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 151 };
    enum {
        IDC_LISTE = 1046,          // the table of clipboard rows
        IDC_CLIPBOARD_EDIT = 1058, // hidden edit that receives the pasted text
        IDC_AKTUALISIEREN = 1059,  // "Aktualisieren"
        IDC_KOMMA = 1065,          // decimal comma, thousands point
        IDC_PUNKT = 1066,          // decimal point, thousands comma
        IDC_ANZAHL = 1068,         // how many values the sampling holds
        IDC_ERSETZEN = 1069,       // the rows replace the sampling's values
        IDC_ANHAENGEN = 1070,      // the rows follow them
        IDC_UEBERSCHRIFTEN = 1071, // the first row holds column titles
    };
    // Images of the strip on the column headers.
    enum { IMAGE_PLUS = 0, IMAGE_CROSS = 1, IMAGE_CHECK = 2 };

    explicit CZwischenablageImportDlg(const xml::Element &probenahme = xml::Element(), QWidget *parent = nullptr);
    ~CZwischenablageImportDlg() override;

    // The sampling whose values are replaced; set before the dialog opens.
    xml::Element m_Probenahme;
    // The selected separator convention: 0 for IDC_KOMMA, 1 for IDC_PUNKT (read at OK).
    int m_nTrennzeichen = 0;

    // Replace or append: the choice the dialog opens with (Replace unless set) and, after OK,
    // the one the user took.
    void SetMode(ClipboardImport::Mode mode);
    ClipboardImport::Mode ChosenMode() const;
    // Whether the first row is taken for column titles and left out.
    bool FirstRowIsTitles() const;

    // Rejected at once, without showing anything, when there is no sampling element.
    int exec() override;
    // OK and Abbrechen (also Enter and Escape); both pass through OnCommand first.
    void accept() override;
    void reject() override;

    // The table and the assignment of each of its columns (1060 to 1064), left to right.
    QTableWidget *table() const;
    QList<int> columnAssignments() const;
    // The popup menu of assignments (items carry their command number as data).
    QMenu *assignmentMenu() const { return m_pMenu; }

protected:
    // Grid lines, header images, the popup menu, then the first refresh.
    void OnInitDialog() override;
    // Reads the clipboard into the table with the default assignments.
    virtual void OnRefresh();
    // A click on a column header: remembers the column and opens the menu at the mouse.
    virtual void OnColumnClick(int nColumn);
    // Every command of the dialog passes here first: a menu command 1060 to 1064 assigns to
    // the remembered column; the remembered column is forgotten; OK follows the Parameter rule.
    virtual void OnCommand(int nID);
    // Writes the rows into the sampling and closes; stays open when that fails.
    virtual void OnOK();

private:
    void SetAssignment(int nColumn, int nAssignment);
    void AutoSizeColumns();
    void UpdateOkButton();
    void ShowTitleRow();
    QString AssignmentLabel(int nAssignment) const;

    ClipboardImport::Mode m_Mode = ClipboardImport::Mode::Replace;
    ClipboardImport::Table m_Table; // the clipboard text as the last refresh read it
    bool m_bTitlesChosen = false;    // the user ticked or cleared the title box himself

    int m_nClickedColumn = -1;
    QMenu *m_pMenu = nullptr;
    QIcon m_Images[3];
};
