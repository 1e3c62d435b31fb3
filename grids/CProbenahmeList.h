#pragma once
// CProbenahmeList: the samplings grid of the main form (list 1001, "Probenahmen").
//
// One row per P element of the data document, in document order; column 0 shows the running
// number, columns 1-10 the attributes of the P element (the column table of document/DataSchema.h).
// Every committed cell is written at once into the attribute of its P element, every row the
// grid appends creates a P element at the end of the root, every row it removes deletes its
// P element with all its measured values (CElementList).

#include "grids/CElementList.h"

class CProbenahmeList : public CElementList
{
    Q_OBJECT

public:
    explicit CProbenahmeList(QWidget *pParent = nullptr);
    ~CProbenahmeList() override;

    // --- overrides -------------------------------------------------------------------------
    // The base sizing, then column 8 as ShowPlantNameColumn decides.
    void AutoSizeColumns() override;
    // Columns, editors, the Medium and Probengewinnung lists, then the first cell of the grid.
    bool InitGrid() override;
    // Writes the committed text into the row's P element and returns the cell text.
    QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex) override;
    // The root of the data document.
    xml::Element ParentElement() const override;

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

    // MoveRowUp and MoveRowDown (CElementList) move a P element with its values; the moved row
    // is selected, so the values grid keeps showing its values.

protected:
    bool OnHeaderBeginTrack(int nCol) override;
    // A block of cells: fills the cells from the current one to the right and downwards,
    // adding rows at the end as needed; each value goes through its column's rules as if it
    // were typed (a drop-down column takes the entry with that text or code, else the value
    // as it is). Only the columns the user sees count; values right of the last one are named
    // in a message. The caret stays on the first cell.
    bool OnPasteLines(const QString &strText) override;
    // A valid Kennzahl is shown in groups of 4, 4 and 5.
    void ShownValue(int nCol, QString &strValue) const override;

private:
    // Writes a value into a cell as a commit of its editor would.
    void SetCellValue(int nRow, int nCol, const QString &strValue);
    // ShowPlantNameColumn; bFit false leaves a shown column at the width it has unless it is 0.
    void ApplyPlantNameColumn(bool bShow, bool bFit);
    void SetPlantNameEditorReachable(bool bReachable);

    bool m_bShowPlantName = true;
    // The column-8 editor while the column is hidden: taken out of the navigation, kept here.
    QWidget *m_pParkedPlantNameEditor = nullptr;
};
