#include "grids/CProbenahmeList.h"

#include "document/Documents.h"
#include "document/FieldFormats.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/TextRules.h"
#include "exchange/ClipboardImport.h"
#include "grids/GridElements.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include <vector>

namespace {

// The columns of the grid: attribute of P, show-code flag, header.
const ColumnDef kColumns[CProbenahmeList::COLUMN_COUNT] = {
    {nullptr, false, "lfd.Nr."},
    {"Mess_und_Probenahmestelle", false, "Kennzahl *"},
    {"Name_der_Mess_und_Probenahmestelle", false, "Name der Mess-/Probenahmestelle"},
    {"Probenahme_Datum", false, "Datum *"},
    {"Probenahme_Uhrzeit", false, "Uhrzeit *"},
    {"Proben_ID_des_Labors", false, "Probennummer"},
    {"Medium", false, "Medium *"},
    {"Probengewinnung", true, "Probengewinnung *"},
    {"Name_der_Wassergewinnungsanlage", false, "Name der Wassergewinnungsanlage"},
    {"Messprogramm", false, "Messprogramm"},
    {"Bemerkung", false, "Bemerkung"},
};

// Character limits of the edit boxes (0: the column has a drop-down list or no editor).
const int kMaxChars[CProbenahmeList::COLUMN_COUNT] = {0, 15, 50, 10, 5, 30, 0, 0, 50, 50, 70};

// The reference list behind each drop-down column and the width of its open list in pixels.
struct CodeListColumn
{
    int nCol;
    const char *pszList;
    int nDroppedWidth;
};
const CodeListColumn kCodeListColumns[] = {
    {CProbenahmeList::COL_MEDIUM, "Medium", 190},
    {CProbenahmeList::COL_PROBENGEWINNUNG, "Probengewinnung", 370},
};

QString AttributeName(int nCol)
{
    return QString::fromLatin1(kColumns[nCol].pszAttribute);
}

const QString &IDName()
{
    static const QString s = QStringLiteral("ID");
    return s;
}

} // namespace

CProbenahmeList::CProbenahmeList(QWidget *pParent)
    : CEditListCtrl(pParent)
{
    // While column 8 is hidden nothing widens it: neither a drag of its border (refused in
    // OnHeaderBeginTrack) nor the header's own sizing to contents on a double click.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int nLogical, int, int nNewSize) {
                if (nLogical == COL_PLANT_NAME && !m_bShowPlantName && nNewSize != 0)
                    horizontalHeader()->resizeSection(COL_PLANT_NAME, 0);
            });
}

CProbenahmeList::~CProbenahmeList()
{
    // A parked editor goes back to the grid, which destroys its editors.
    SetPlantNameEditorReachable(true);
    for (xml::Element &list : m_CodeLists)
        list = xml::Element();
}

const ColumnDef &CProbenahmeList::Column(int nCol)
{
    return kColumns[(nCol >= 0 && nCol < COLUMN_COUNT) ? nCol : 0];
}

// =========================================================================================
// set-up and sizing
// =========================================================================================

bool CProbenahmeList::InitGrid()
{
    CWaitCursor wait;
    CEditListCtrl::InitGrid();

    for (int c = 0; c < COLUMN_COUNT; ++c)
        InsertColumn(c, QString::fromUtf8(kColumns[c].pszHeader));
    AutoSizeColumns();

    for (int c = 1; c < COLUMN_COUNT; ++c) {
        if (c == COL_MEDIUM || c == COL_PROBENGEWINNUNG)
            CreateComboCtrl(c, CBS_DROPDOWNLIST);
        else
            CreateEditCtrl(c, 0, kMaxChars[c]);
    }
    if (!m_bShowPlantName)
        SetPlantNameEditorReachable(false);

    try {
        for (const CodeListColumn &column : kCodeListColumns) {
            const xml::Element list = ReferenceData().ReferenceList(QString::fromLatin1(column.pszList));
            if (list.isNull())
                continue;
            m_CodeLists[column.nCol] = list;
            QComboBox *pCombo = GetComboCtrl(column.nCol);
            if (!pCombo)
                continue;
            // Entry i of the drop-down list belongs to child i of the code list.
            QStringList entries;
            for (const xml::Element &entry : list.childElements())
                entries << CReferenceData::ReferenceComboText(entry, kColumns[column.nCol].bShowCode);
            pCombo->addItems(entries);
            SetDroppedWidth(pCombo, column.nDroppedWidth);
        }
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }

    FirstCellOfGrid();
    return true;
}

void CProbenahmeList::AutoSizeColumns()
{
    CEditListCtrl::AutoSizeColumns();
    // Column 8 has just been fitted like every other column; shown, it need not be measured
    // a second time.
    ApplyPlantNameColumn(m_bShowPlantName, false);
}

void CProbenahmeList::ShowPlantNameColumn(bool bShow)
{
    ApplyPlantNameColumn(bShow, true);
}

void CProbenahmeList::ApplyPlantNameColumn(bool bShow, bool bFit)
{
    m_bShowPlantName = bShow;
    if (GetColumnCount() <= COL_PLANT_NAME)
        return;

    if (bShow) {
        SetPlantNameEditorReachable(true);
        if (bFit || GetColumnWidth(COL_PLANT_NAME) == 0)
            AutoSizeColumn(COL_PLANT_NAME);
        return;
    }

    // A name being typed into the column is dropped: the column is to stay empty.
    if (m_nCurCol == COL_PLANT_NAME)
        HideEditor();
    SetPlantNameEditorReachable(false);
    SetColumnWidth(COL_PLANT_NAME, 0);
    for (int r = 0; r < GetRowCount(); ++r)
        if (!GetItemText(r, COL_PLANT_NAME).isEmpty())
            SetItemText(r, COL_PLANT_NAME, QString());

    // The exception does not travel on into the signal or event that called us: it is shown
    // here, as every other error of the XML services in the grid.
    try {
        const QString strAttribute = AttributeName(COL_PLANT_NAME);
        const xml::NodeList samplings = DataDocument().selectNodes(QStringLiteral(".//P"));
        bool bChanged = false;
        for (const xml::Node &node : samplings) {
            xml::Element p(node);
            if (!p.isNull() && GridElements::SetAttributeChanged(p, strAttribute, QString()))
                bChanged = true;
        }
        if (bChanged)
            NotifyDataChanged();
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

// While column 8 is hidden its editor is taken out of the editor table, so that Tab, Enter,
// Home, End and clicks never stop in a column the user cannot see; it comes back when the
// column is shown again.
void CProbenahmeList::SetPlantNameEditorReachable(bool bReachable)
{
    const quint16 nKey = static_cast<quint16>(COL_PLANT_NAME);
    if (bReachable) {
        if (m_pParkedPlantNameEditor) {
            mc_Editors[nKey] = m_pParkedPlantNameEditor;
            m_pParkedPlantNameEditor = nullptr;
        }
        return;
    }
    const auto it = mc_Editors.find(nKey);
    if (it == mc_Editors.end())
        return;
    m_pParkedPlantNameEditor = it->second;
    m_pParkedPlantNameEditor->hide();
    mc_Editors.erase(it);
}

bool CProbenahmeList::OnHeaderBeginTrack(int nCol)
{
    return nCol == COL_PLANT_NAME && !m_bShowPlantName;
}

// =========================================================================================
// loading
// =========================================================================================

bool CProbenahmeList::LoadSamplings()
{
    CWaitCursor wait;
    ResetRows();

    // The cell texts are gathered first and put into the grid in one pass.
    struct Row
    {
        quint32 nID;
        QString astrCells[COLUMN_COUNT];
    };
    std::vector<Row> rows;
    bool bResult = true;
    try {
        const xml::NodeList samplings = DataDocument().selectNodes(QStringLiteral(".//P"));
        rows.reserve(samplings.size());
        QString astrAttributes[COLUMN_COUNT];
        for (int c = 1; c < COLUMN_COUNT; ++c)
            astrAttributes[c] = AttributeName(c);
        const QString astrLists[COLUMN_COUNT] = {
            {}, {}, {}, {}, {}, {}, QStringLiteral("Medium"), QStringLiteral("Probengewinnung")};
        const CReferenceData &reference = ReferenceData();

        for (const xml::Node &node : samplings) {
            const xml::Element p(node);
            if (p.isNull())
                continue;
            const QString strID = p.getAttribute(IDName());
            if (strID.isEmpty())
                continue;
            Row row;
            row.nID = strID.toUInt();
            row.astrCells[COL_NUMBER] = QString::number(rows.size() + 1);
            for (int c = 1; c < COLUMN_COUNT; ++c) {
                QString strValue = p.getAttribute(astrAttributes[c]);
                if (!m_CodeLists[c].isNull())
                    strValue = reference.ReferenceDisplayText(astrLists[c], strValue, kColumns[c].bShowCode);
                else if (c == COL_KENNZAHL)
                    FormatKennzahl(strValue);
                row.astrCells[c] = strValue;
            }
            rows.push_back(std::move(row));
        }
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        bResult = false;
    }

    // The rows are put in without a repaint per cell; a grid whose window has its updates
    // switched off already is left as it is.
    const bool bUpdates = updatesEnabled();
    if (bUpdates)
        setUpdatesEnabled(false);
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < COLUMN_COUNT; ++c)
            if (c == COL_NUMBER || !rows[r].astrCells[c].isEmpty())
                SetItemText(r, c, rows[r].astrCells[c]);
        SetItemData(r, rows[r].nID);
    }
    if (bUpdates)
        setUpdatesEnabled(true);

    AutoSizeColumns();
    GoToCell(0, 0, true);
    return bResult;
}

// =========================================================================================
// the hooks
// =========================================================================================

xml::Element CProbenahmeList::ElementOfRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return {};
    return GridElements::FindChildByID(DataDocument().documentElement(), QStringLiteral("P"),
                                       GetItemData(nRow));
}

QString CProbenahmeList::CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex)
{
    strText = TextRules::XmlSafe(strText.trimmed());
    if (nRow < 0 || nRow >= GetRowCount() || nCol <= 0 || nCol >= COLUMN_COUNT)
        return strText;

    const QString strTyped = strText;
    try {
        xml::Element p = ElementOfRow(nRow);
        if (p.isNull())
            return strText; // nothing is stored for a row without its element
        const QString strAttribute = AttributeName(nCol);

        if (nCol == COL_MEDIUM || nCol == COL_PROBENGEWINNUNG) {
            if (nComboIndex < 0) {
                if (GridElements::SetAttributeChanged(p, strAttribute, strText))
                    NotifyDataChanged();
                return strText;
            }
            // The chosen entry: its code is stored; the cell shows its text (with the code in
            // front for Probengewinnung, nothing for an entry without a code).
            const xml::Element entry = GridElements::CodeListEntry(m_CodeLists[nCol], nComboIndex);
            const QString strCode = entry.getAttribute(QStringLiteral("Code"));
            const QString strEntryText = entry.getAttribute(QStringLiteral("Text"));
            if (GridElements::SetAttributeChanged(p, strAttribute, strCode))
                NotifyDataChanged();
            if (!kColumns[nCol].bShowCode)
                strText = strEntryText;
            else if (strCode.isEmpty())
                strText.clear();
            else
                strText = strCode + QStringLiteral(": ") + strEntryText;
            return strText;
        }

        switch (nCol) {
        case COL_KENNZAHL:
            strText.remove(QLatin1Char('/'));
            break;
        case COL_DATUM:
            ValidateDate(strText, false); // a valid date in its stored form, else as typed
            break;
        case COL_UHRZEIT:
            ValidateTime(strText); // a valid time in its stored form, else as typed
            break;
        default:
            break;
        }
        if (GridElements::SetAttributeChanged(p, strAttribute, strText))
            NotifyDataChanged();
        if (nCol == COL_KENNZAHL)
            FormatKennzahl(strText); // shown in groups of 4, 4 and 5 when valid
        return strText;
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    strText = strTyped;
    return strText;
}

void CProbenahmeList::OnRowAdded(int nRow)
{
    SetItemText(nRow, COL_NUMBER, QString::number(nRow + 1));
    const QString strID = NextElementID();
    SetItemData(nRow, strID.toUInt());
    try {
        xml::Element root = DataDocument().documentElement();
        if (root.isNull())
            return; // no data set yet: the row is the grid's only
        if (!GridElements::FindChildByID(root, QString(), strID.toUInt()).isNull())
            return;
        xml::Element p = DataDocument().createElement(QStringLiteral("P"));
        root.appendChild(p);
        p.setAttribute(IDName(), strID);
        for (int c = 1; c < COLUMN_COUNT; ++c)
            p.setAttribute(AttributeName(c), QString());
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

void CProbenahmeList::OnRowRemoving(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    try {
        const xml::Element p = ElementOfRow(nRow);
        if (!p.isNull()) {
            const bool bHeldData = GridElements::HoldsData(p);
            DataDocument().documentElement().removeChild(p); // with all its values
            if (bHeldData)
                NotifyDataChanged();
        }
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    // The rows after it take the running number that is theirs once it is gone.
    for (int k = nRow + 1; k < GetRowCount(); ++k)
        SetItemText(k, COL_NUMBER, QString::number(k));
}

bool CProbenahmeList::IsRowEmpty(int nRow) const
{
    return AreCellsEmpty(nRow, 1); // the running number does not count
}

// =========================================================================================
// row commands
// =========================================================================================

// The P element of row nMoved goes immediately before the P element of row nBefore.
bool CProbenahmeList::MoveElementBefore(int nMoved, int nBefore)
{
    return GridElements::MoveChildBefore(DataDocument().documentElement(), QStringLiteral("P"),
                                         GetItemData(nMoved), GetItemData(nBefore));
}

void CProbenahmeList::MoveRowUp()
{
    MoveSelectedRow(true, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}

void CProbenahmeList::MoveRowDown()
{
    MoveSelectedRow(false, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}

// =========================================================================================
// pasting a block of cells
// =========================================================================================

void CProbenahmeList::SetCellValue(int nRow, int nCol, const QString &strValue)
{
    QString strText = strValue;
    int nComboIndex = -1;
    const QString strWanted = TextRules::Trim(strValue);
    if (QComboBox *pCombo = GetComboCtrl(nCol); pCombo && !strWanted.isEmpty()) {
        // The entry shown with that text, else the entry with that code; a value the list
        // lacks is kept as it is (the plausibility check reports it).
        nComboIndex = pCombo->findText(strWanted, Qt::MatchFixedString);
        if (nComboIndex < 0 && !m_CodeLists[nCol].isNull()) {
            const QList<xml::Element> entries = m_CodeLists[nCol].childElements();
            for (int i = 0; i < entries.size() && nComboIndex < 0; ++i)
                if (entries.at(i).getAttribute(QStringLiteral("Code")) == strWanted)
                    nComboIndex = i;
        }
    }
    SetItemText(nRow, nCol, CellTextFromEditor(nRow, nCol, strText, nComboIndex));
}

bool CProbenahmeList::OnPasteLines(const QString &strText)
{
    if (!TakesInput() || DataDocument().documentElement().isNull())
        return false;
    const ClipboardImport::Table table = ClipboardImport::SplitText(strText);
    if (table.rows.isEmpty())
        return false;

    // The columns the block fills: the current one (or the first editable one right of it)
    // and every further column the user sees and can edit.
    QList<int> columns;
    for (int c = std::max(m_nCurCol, 1); c < GetColumnCount(); ++c)
        if (GetEditor(c) && !isColumnHidden(c) && GetColumnWidth(c) > 0)
            columns.append(c);
    if (columns.isEmpty())
        return false;

    HideEditor(); // the pending text of the current cell is overwritten
    const int nFirstRow = (m_nCurRow >= 0 && m_nCurRow < GetRowCount()) ? m_nCurRow : GetRowCount();
    QStringList dropped;
    int nRow = nFirstRow;
    for (const QStringList &fields : table.rows) {
        if (nRow >= GetRowCount()) {
            const int nNew = InsertItem(GetRowCount());
            OnRowAdded(nNew);
            nRow = nNew;
        }
        for (int i = 0; i < fields.size(); ++i) {
            const QString strValue = ClipboardImport::SingleLine(fields.at(i));
            if (i < columns.size())
                SetCellValue(nRow, columns.at(i), strValue);
            else if (!TextRules::Trim(strValue).isEmpty())
                dropped.append(strValue);
        }
        ++nRow;
    }
    AutoSizeColumns();
    GoToCell(nFirstRow, columns.first(), true);

    if (!dropped.isEmpty()) {
        const int nShown = 10;
        QStringList shown = dropped.mid(0, nShown);
        if (dropped.size() > nShown)
            shown.append(QStringLiteral("…"));
        Messages().show(FormatMessage(9160, {QString::number(dropped.size()), shown.join(QLatin1Char('\n'))}),
                        MsgButtons::Ok, MsgIcon::Warning);
    }
    return true;
}
