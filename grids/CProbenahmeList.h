#pragma once
// CProbenahmeList: the samplings grid of the main form (list 1001, "Probenahmen").
//
// One row per P element of the data document, in document order; column 0 shows the running
// number, columns 1-10 the attributes of the P element. The grid holds no data of its own:
// every committed cell is written at once into the attribute of its P element, every row the
// grid appends creates a P element at the end of the root, every row it removes deletes its
// P element with all its measured values. Each row keeps the ID of its P element as its item
// data and finds the element again among the root's children by that ID.
//
// Errors of the XML services inside the grid's operations are shown with their description
// (Messages().showError) and leave the grid usable.

#include "grids/CEditListCtrl.h"

#include "document/xml/Xml.h"

#include <array>

class CProbenahmeList : public CEditListCtrl
{
    Q_OBJECT

public:
    enum {
        COLUMN_COUNT = 11,
        COL_NUMBER = 0,
        COL_KENNZAHL = 1,
        COL_NAME = 2,
        COL_DATUM = 3,
        COL_UHRZEIT = 4,
        COL_PROBENNUMMER = 5,
        COL_MEDIUM = 6,
        COL_PROBENGEWINNUNG = 7,
        COL_PLANT_NAME = 8,
        COL_MESSPROGRAMM = 9,
        COL_BEMERKUNG = 10,
    };

    explicit CProbenahmeList(QWidget *pParent = nullptr);
    ~CProbenahmeList() override;

    // The constant column table: attribute, show-code flag and header of every column.
    static const ColumnDef &Column(int nCol);

    // --- overrides -------------------------------------------------------------------------
    // The base sizing, then column 8 as ShowPlantNameColumn decides.
    void AutoSizeColumns() override;
    // Columns, editors, the Medium and Probengewinnung lists, then the first cell of the grid.
    bool InitGrid() override;
    // Writes the committed text into the row's P element and returns the cell text.
    QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex) override;
    // Running number, a fresh ID, and a P element with its ten empty attributes.
    void OnRowAdded(int nRow) override;
    // Removes the row's P element (with its values) and renumbers the rows after it.
    void OnRowRemoving(int nRow) override;
    // True outside the grid, or when columns 1-10 are all empty.
    bool IsRowEmpty(int nRow) const override;

    // Refills the grid from the P elements of the data document, then selects row 0 (the
    // values grid follows the selection). False when an XML error ended the walk.
    bool LoadSamplings();

    // Shows (width fitted to header and texts) or hides (width 0) column 8. Hiding empties the
    // column in every row and Name_der_Wassergewinnungsanlage in every P of the document.
    // The main form calls it on every change of the header's plant identifier with true
    // exactly when that text, trimmed, is empty. While hidden, the column keeps no editor
    // reachable by navigation and its border cannot be dragged.
    void ShowPlantNameColumn(bool bShow);
    bool IsPlantNameShown() const { return m_bShowPlantName; }

    // The P element of a row: the child P of the root whose ID equals the row's item data;
    // null when there is none (also for a row outside the grid).
    xml::Element ElementOfRow(int nRow) const;

    // --- row commands ----------------------------------------------------------------------
    // Move the selected sampling one place up or down: its P element changes places with the
    // neighbour's under the root (its values go with it), and the two rows exchange their
    // contents while the running numbers stay. The moved row is selected, so the values grid
    // keeps showing its values. Nothing happens at the top (Up), at the bottom (Down), on an
    // empty last row (Up) or when either P element is missing. Errors of the XML services
    // travel on to the caller. DeleteCurrentRow is the base's.
    void MoveRowUp();
    void MoveRowDown();

protected:
    bool OnHeaderBeginTrack(int nCol) override;
    // A block of cells: fills the cells from the current one to the right and downwards,
    // adding rows at the end as needed; each value goes through its column's rules as if it
    // were typed (a drop-down column takes the entry with that text or code, else the value
    // as it is). Only the columns the user sees count; values right of the last one are named
    // in a message. The caret stays on the first cell.
    bool OnPasteLines(const QString &strText) override;

private:
    // Writes a value into a cell as a commit of its editor would.
    void SetCellValue(int nRow, int nCol, const QString &strValue);
    // ShowPlantNameColumn; bFit false leaves a shown column at the width it has unless it is 0.
    void ApplyPlantNameColumn(bool bShow, bool bFit);
    bool MoveElementBefore(int nMoved, int nBefore);
    void SetPlantNameEditorReachable(bool bReachable);

    // The code list behind a column (columns 6 and 7 only), held from InitGrid on.
    std::array<xml::Element, COLUMN_COUNT> m_CodeLists;
    bool m_bShowPlantName = true;
    // The column-8 editor while the column is hidden: taken out of the navigation, kept here.
    QWidget *m_pParkedPlantNameEditor = nullptr;
};
