#pragma once
// CElementList: a grid whose rows are the child elements of one parent element of the data
// document, all with one tag, and whose columns edit attributes of those elements after a
// constant column table. The samplings grid (the P elements under the root) and the values grid
// (the W elements of the shown sampling) derive from it.
//
// The grid holds no data of its own. Each row keeps the ID of its element as its item data and
// finds the element again among the parent's children by that ID; every row the grid appends
// creates an element at the end of the parent with the ID and every column's attribute empty,
// every row it removes deletes its element. Errors of the XML services inside these operations
// are shown with their description (Messages().showError) and leave the grid usable.

#include "document/DataSchema.h"
#include "document/xml/Xml.h"
#include "grids/CEditListCtrl.h"

#include <functional>
#include <vector>

class CElementList : public CEditListCtrl
{
    Q_OBJECT

public:
    // pColumns: the column table with nColumnCount entries (column 0 the running number);
    // pszTag: the tag of the rows' elements. The table and the tag are constants.
    CElementList(const ColumnDef *pColumns, int nColumnCount, const char *pszTag, QWidget *pParent);
    ~CElementList() override;

    // The element whose children the rows show; null when there is none.
    virtual xml::Element ParentElement() const = 0;
    // The element of a row: the child of the parent with the grid's tag whose ID equals the
    // row's item data; null when there is none (also for a row outside the grid).
    xml::Element ElementOfRow(int nRow) const;

    // Running number, a fresh ID, and an element with every column's attribute empty at the end
    // of the parent (none when there is no parent).
    void OnRowAdded(int nRow) override;
    // Removes the row's element (with everything in it) and renumbers the rows after it.
    void OnRowRemoving(int nRow) override;
    // True outside the grid, or when every column but the running number is empty.
    bool IsRowEmpty(int nRow) const override;

    // --- row commands ----------------------------------------------------------------------
    // Move the selected row one place up or down: its element changes places with the
    // neighbour's under the parent, and the two rows exchange their contents while the
    // running numbers stay; the caret follows the moved row. Nothing happens at the top (Up),
    // at the bottom (Down), on an empty last row (Up) or when either element is missing.
    // Errors of the XML services travel on to the caller. DeleteCurrentRow is the base's.
    void MoveRowUp();
    void MoveRowDown();

protected:
    const ColumnDef &ColumnAt(int nCol) const;
    int ColumnCount() const { return m_nColumnCount; }
    QString AttributeName(int nCol) const { return ColumnAt(nCol).attribute(); }

    // Inserts the columns of the table with their captions and fits their widths.
    void InsertColumns();
    // Keeps the code list behind column nCol (from its table entry) and fills the column's
    // combo box with its entries, entry i for child i, with the open list nDroppedWidth wide.
    // Nothing when the reference data lack the list. Errors of the XML services travel on.
    void FillCodeListColumn(int nCol, int nDroppedWidth);
    // The code list kept for column nCol (null for a column without one).
    const xml::Element &CodeList(int nCol) const { return m_CodeLists[size_t(nCol)]; }
    // The entry chosen in the drop-down list of a coded column: its code goes to *pstrCode; the
    // result is the cell text: the entry's text, or for a column that shows codes the code,
    // ": " and the text (nothing for an entry without a code). An index without its entry in
    // the code list raises the XML services' error for a missing element.
    QString ChosenEntryText(int nCol, int nComboIndex, QString *pstrCode) const;

    // Refills the emptied grid with one row per element that selectElements gives (in its
    // order) and fits the column widths. An element without an ID is skipped. A value of a
    // column with a code list is shown as its entry; other values go through ShownValue. False
    // when an XML error ended the selection or the walk (shown; the rows read so far are kept).
    bool LoadRows(const std::function<xml::NodeList()> &selectElements);
    // The cell text of a stored value of a column without a code list. Base: unchanged.
    virtual void ShownValue(int nCol, QString &strValue) const;

private:
    bool MoveElementBefore(int nMoved, int nBefore);

    const ColumnDef *m_pColumns;
    int m_nColumnCount;
    QString m_strTag;
    std::vector<xml::Element> m_CodeLists; // per column, held from FillCodeListColumn on
};
