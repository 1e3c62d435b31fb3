#pragma once
// CMesswertList: the measured-values grid of the main form (list 1000, "Messwerte").
//
// Shows the W elements of one sampling, the P element whose ID is m_nProbenahmeID, one row per
// W in document order; column 0 shows the running number, columns 1-4 the attributes of the W
// element. Like the samplings grid it holds no data of its own: every committed cell is
// written at once into its W element, every row the grid appends creates a W element at the
// end of the P element, every row it removes deletes one. Each row keeps the ID of its W
// element as its item data.
//
// The grid follows the selection of the samplings grid: the main form calls LoadValues with
// the selected row's item data (bForce false) on every selection change, and
// CommitAndDropEmptyRow(true) followed by ResetRows when no sampling is selected.
//
// Errors of the XML services inside the grid's operations are shown with their description
// (Messages().showError) and leave the grid usable.

#include "grids/CEditListCtrl.h"

#include "document/xml/Xml.h"

#include <array>

class CMesswertList : public CEditListCtrl
{
    Q_OBJECT

public:
    enum {
        COLUMN_COUNT = 5,
        COL_NUMBER = 0,
        COL_PARAMETER = 1,
        COL_SONDERZEICHEN = 2,
        COL_MESSWERT = 3,
        COL_PROBENVORBEHANDLUNG = 4,
    };

    explicit CMesswertList(QWidget *pParent = nullptr);
    ~CMesswertList() override;

    // The constant column table: attribute, show-code flag and header of every column.
    static const ColumnDef &Column(int nCol);

    // --- overrides (AutoSizeColumns is the base's) -----------------------------------------
    // Forgets the shown sampling (m_nProbenahmeID 0), then the base.
    void ResetRows() override;
    // Columns, editors and the Parameter, Vorzeichen and Probenvorbehandlung lists.
    bool InitGrid() override;
    // Writes the committed text into the row's W element and returns the cell text.
    QString CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex) override;
    // Running number, a fresh ID, and a W element with its four empty attributes in the
    // shown sampling (none when no sampling is shown).
    void OnRowAdded(int nRow) override;
    // Removes the row's W element and renumbers the rows after it.
    void OnRowRemoving(int nRow) override;
    // True outside the grid, or when columns 1-4 are all empty.
    bool IsRowEmpty(int nRow) const override;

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
    // The W element of a row: the child W of the shown P whose ID equals the row's item data;
    // null when there is none (also for a row outside the grid).
    xml::Element ElementOfRow(int nRow) const;

    // --- row commands ----------------------------------------------------------------------
    // Move the selected value one place up or down: its W element changes places with the
    // neighbour's inside the shown P, and the two rows exchange their contents while the
    // running numbers stay; the caret follows the moved row. Nothing happens at the top (Up),
    // at the bottom (Down), on an empty last row (Up) or when either element is missing.
    // Errors of the XML services travel on to the caller. DeleteCurrentRow is the base's.
    void MoveRowUp();
    void MoveRowDown();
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
    bool MoveElementBefore(int nMoved, int nBefore);
    void FindParameter();
    void FindSubKey();

    QString ChosenEntryText(int nCol, int nComboIndex, QString *pstrCode) const;

    int m_nProbenahmeID = 0;
    // The code list behind a column (columns 1 and 4 only), held from InitGrid on.
    std::array<xml::Element, COLUMN_COUNT> m_CodeLists;
};
