/*
 * Keeps a grid's rows in step with the child elements of one parent in the XML document. The link
 * between the two is the element ID: loading or adding a row stores it as the row's item data, and
 * later lookups, removals and moves search the parent's children for it again, so no element
 * handles are held per row. A derived class supplies the parent and the column table. Its set-up
 * inserts the columns and fills the code lists before rows are loaded, because loading uses the
 * kept lists to turn stored codes into cell text.
 */
#include "grids/CElementList.h"

#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "grids/GridElements.h"

#include <QComboBox>

#include <vector>

// The code list vector gets one null element per column here, so it can be indexed by column from
// the start; a null entry means the column shows its stored value without a lookup.
CElementList::CElementList(const ColumnDef *pColumns, int nColumnCount, const char *pszTag, QWidget *pParent)
    : CEditListCtrl(pParent)
    , m_pColumns(pColumns)
    , m_nColumnCount(nColumnCount)
    , m_strTag(Schema::Name(pszTag))
    , m_CodeLists(size_t(nColumnCount))
{
}

CElementList::~CElementList()
{
    for (xml::Element &list : m_CodeLists)
        list = xml::Element();
}

// An index outside the table falls back to column 0, so the table must have at least one entry.
const ColumnDef &CElementList::ColumnAt(int nCol) const
{
    return m_pColumns[(nCol >= 0 && nCol < m_nColumnCount) ? nCol : 0];
}

// =========================================================================================
// set-up
// =========================================================================================

void CElementList::InsertColumns()
{
    for (int c = 0; c < m_nColumnCount; ++c)
        InsertColumn(c, m_pColumns[c].caption());
    AutoSizeColumns();
}

void CElementList::FillCodeListColumn(int nCol, int nDroppedWidth)
{
    const xml::Element list = ReferenceData().ReferenceList(ColumnAt(nCol).list());
    if (list.isNull())
        return;
    // The list is kept before the combo box is looked up, so loading can still translate codes in
    // a column that has no combo box.
    m_CodeLists[size_t(nCol)] = list;
    QComboBox *pCombo = GetComboCtrl(nCol);
    if (!pCombo)
        return;
    // Entry i of the drop-down list belongs to child i of the code list.
    QStringList entries;
    for (const xml::Element &entry : list.childElements())
        entries << CReferenceData::ReferenceComboText(entry, ColumnAt(nCol).bShowCode);
    pCombo->addItems(entries);
    SetDroppedWidth(pCombo, nDroppedWidth);
}

QString CElementList::ChosenEntryText(int nCol, int nComboIndex, QString *pstrCode) const
{
    // The combo index is used directly as the child index, which holds only while the drop-down
    // keeps the order in which it was filled.
    const xml::Element entry = GridElements::CodeListEntry(CodeList(nCol), nComboIndex);
    *pstrCode = entry.getAttribute(Schema::Name(Schema::kCode));
    const QString strEntryText = entry.getAttribute(Schema::Name(Schema::kText));
    if (!ColumnAt(nCol).bShowCode)
        return strEntryText;
    // The cell stays empty without a code, even if the entry has a text. With code "12" and text
    // "Water" the result is "12: Water".
    if (pstrCode->isEmpty())
        return QString();
    return *pstrCode + QStringLiteral(": ") + strEntryText;
}

// =========================================================================================
// loading
// =========================================================================================

void CElementList::ShownValue(int, QString &) const
{
}

bool CElementList::LoadRows(const std::function<xml::NodeList()> &selectElements)
{
    // The cell texts are gathered first and put into the grid in one pass.
    struct Row
    {
        quint32 nID;
        std::vector<QString> cells;
    };
    std::vector<Row> rows;
    bool bResult = true;
    try {
        const xml::NodeList elements = selectElements();
        rows.reserve(elements.size());
        // Attribute and list names are fetched once per column instead of once per element. Slot 0
        // stays empty because the running number is not stored in the document.
        std::vector<QString> attributes(static_cast<size_t>(m_nColumnCount));
        std::vector<QString> lists(static_cast<size_t>(m_nColumnCount));
        for (int c = 1; c < m_nColumnCount; ++c) {
            attributes[size_t(c)] = AttributeName(c);
            lists[size_t(c)] = ColumnAt(c).list();
        }
        const QString strIDName = Schema::Name(Schema::kID);
        const CReferenceData &reference = ReferenceData();

        for (const xml::Node &node : elements) {
            const xml::Element element(node);
            if (element.isNull())
                continue;
            const QString strID = element.getAttribute(strIDName);
            if (strID.isEmpty())
                continue;
            Row row;
            row.nID = strID.toUInt();
            row.cells.resize(size_t(m_nColumnCount));
            // The number counts the rows kept so far, not the elements visited, so a skipped
            // element leaves no gap: if the second of three has no ID, the third is numbered 2.
            row.cells[0] = QString::number(rows.size() + 1);
            for (int c = 1; c < m_nColumnCount; ++c) {
                QString strValue = element.getAttribute(attributes[size_t(c)]);
                if (!m_CodeLists[size_t(c)].isNull())
                    strValue = reference.ReferenceDisplayText(lists[size_t(c)], strValue, ColumnAt(c).bShowCode);
                else
                    ShownValue(c, strValue);
                row.cells[size_t(c)] = strValue;
            }
            rows.push_back(std::move(row));
        }
    } catch (const xml::Error &e) {
        // Rows completed before the error remain in the vector and are still put into the grid
        // below; the one being built is lost.
        Messages().showError(e.description());
        bResult = false;
    }

    // The rows are put in without a repaint per cell; a grid whose window has its updates
    // switched off already is left as it is.
    const bool bUpdates = updatesEnabled();
    if (bUpdates)
        setUpdatesEnabled(false);
    // Rows are created directly here and not through OnRowAdded, which would append a new element
    // to the document for each.
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // Empty values are not written, so the grid must have been emptied beforehand; otherwise
        // old text would remain in those cells.
        for (int c = 0; c < m_nColumnCount; ++c)
            if (c == 0 || !rows[size_t(r)].cells[size_t(c)].isEmpty())
                SetItemText(r, c, rows[size_t(r)].cells[size_t(c)]);
        SetItemData(r, rows[size_t(r)].nID);
    }
    if (bUpdates)
        setUpdatesEnabled(true);

    AutoSizeColumns();
    return bResult;
}

// =========================================================================================
// the hooks
// =========================================================================================

xml::Element CElementList::ElementOfRow(int nRow) const
{
    // The range is checked first, so item data is read only for a row that exists.
    if (nRow < 0 || nRow >= GetRowCount())
        return {};
    return GridElements::FindChildByID(ParentElement(), m_strTag, GetItemData(nRow));
}

void CElementList::OnRowAdded(int nRow)
{
    SetItemText(nRow, 0, QString::number(nRow + 1));
    const QString strID = NextElementID();
    // The ID is stored before any of the early returns, so the row carries one even when no
    // element is created for it.
    SetItemData(nRow, strID.toUInt());
    try {
        xml::Element parent = ParentElement();
        if (parent.isNull())
            return; // nothing to hold the element: the row is the grid's only
        // If a child with the new ID is already there, no second element is created under the same
        // ID.
        if (!GridElements::FindChildByID(parent, QString(), strID.toUInt()).isNull())
            return;
        xml::Element element = DataDocument().createElement(m_strTag);
        parent.appendChild(element);
        element.setAttribute(Schema::Name(Schema::kID), strID);
        // Starts at 1, since column 0 has no attribute of its own to create.
        for (int c = 1; c < m_nColumnCount; ++c)
            element.setAttribute(AttributeName(c), QString());
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

// Runs while the row is still in the grid, so its item data can still lead to the element. Later
// rows take their present index as number: when index 1 of four rows goes, indexes 2 and 3 become
// "2" and "3". This also happens after an XML error, which is caught before the loop.
void CElementList::OnRowRemoving(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    try {
        const xml::Element element = ElementOfRow(nRow);
        if (!element.isNull()) {
            // Asked before the element is removed; the change is reported only if it held data, so
            // dropping a blank row does not count as one.
            const bool bHeldData = GridElements::HoldsData(element);
            ParentElement().removeChild(element); // with everything in it
            if (bHeldData)
                NotifyDataChanged();
        }
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    // The rows after it take the running number that is theirs once it is gone.
    for (int k = nRow + 1; k < GetRowCount(); ++k)
        SetItemText(k, 0, QString::number(k));
}

bool CElementList::IsRowEmpty(int nRow) const
{
    return AreCellsEmpty(nRow, 1); // the running number does not count
}

// =========================================================================================
// row commands
// =========================================================================================

// The element of row nMoved goes immediately before the element of row nBefore.
bool CElementList::MoveElementBefore(int nMoved, int nBefore)
{
    // Both rows are identified by their item data, so this must run while each row still carries
    // the ID of its own element.
    return GridElements::MoveChildBefore(ParentElement(), m_strTag, GetItemData(nMoved), GetItemData(nBefore));
}

void CElementList::MoveRowUp()
{
    MoveSelectedRow(true, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}

void CElementList::MoveRowDown()
{
    // Placing before is enough for both directions: with A followed by B, putting B before A moves
    // A down.
    MoveSelectedRow(false, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}
