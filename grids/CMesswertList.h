#pragma once
// CMesswertList: the measured-values grid of the main form (list 1000, "Messwerte").
//
// Shows the W elements of one sampling, the P element whose ID is m_nProbenahmeID, one row per
// W in document order; column 0 shows the running number, columns 1-4 the attributes of the W
// element (the column table of document/DataSchema.h). Like the samplings grid it holds no
// data of its own: every committed cell is written at once into its W element, every row the
// grid appends creates a W element at the end of the P element, every row it removes deletes
// one (CElementList).
//
// The grid follows the selection of the samplings grid: the main form calls LoadValues with
// the selected row's item data (bForce false) on every selection change, and
// CommitAndDropEmptyRow(true) followed by ResetRows when no sampling is selected.

#include "grids/CElementList.h"

class CMesswertList : public CElementList
{
    Q_OBJECT

public:
    explicit CMesswertList(QWidget *pParent = nullptr);
    ~CMesswertList() override;

    // --- overrides (AutoSizeColumns is the base's) -----------------------------------------
    // Forgets the shown sampling (m_nProbenahmeID 0), then the base.
    void ResetRows() override;
    // Columns, editors and the Parameter, Vorzeichen and Probenvorbehandlung lists.
    bool InitGrid() override;
    // Writes the committed text into the row's W element and returns the cell text.
    QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex) override;
    // The shown sampling (SamplingElement); a row appended while none is shown has no element.
    xml::Element ParentElement() const override;

    // Shows the values of the P element with that ID. First commits the pending edit and
    // drops an empty current row of the sampling shown so far. Without bForce, an ID of 0 or
    // the ID already shown changes nothing and gives false. Otherwise the grid is refilled;
    // false when the P element was not found or an XML error interrupted the walk. No cell is
    // made current and no editor is open afterwards.
    bool LoadValues(int nProbenahmeID, bool bForce);
    // ID of the P element whose values are shown; 0 = none.
    int GetProbenahmeID() const { return m_nProbenahmeID; }

    // The P element shown: the child P of the root whose ID is m_nProbenahmeID, or null.
    xml::Element SamplingElement() const;

    // --- row commands (MoveRowUp, MoveRowDown: CElementList) -------------------------------
    // The search that fits the current cell (only when the current row lies in the grid):
    // - Parameter column: the parameter search; on OK the Parameter cell is opened and its
    //   list editor selects the first entry that begins with the chosen code.
    // - Messwert column, when the row's parameter has sub-keys: the sub-key dialog with the
    //   parameter's code, the Parameter cell's text and the Messwert editor's text; on OK the
    //   Messwert cell is opened and its editor receives the accepted sub-key.
    // Either choice is stored when the user leaves the cell. Any other column, or a parameter
    // without sub-keys: nothing happens.
    void FindForCurrentCell();

    // What the empty grid shows while no sampling is shown and it takes no input.
    static QString NoSamplingText();

    // The code of a Parameter cell text: the part before ": ", or the whole text without one.
    static QString ParameterCode(const QString &strCellText);

signals:
    // Text of several lines was pasted into the grid (Ctrl+V): the main form takes it over
    // with the clipboard import, as its Add button does.
    void linesPasted();

protected:
    bool OnPasteLines(const QString &strText) override;

private:
    void FindParameter();
    void FindSubKey();

    int m_nProbenahmeID = 0;
};
