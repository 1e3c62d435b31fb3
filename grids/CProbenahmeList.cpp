#include "grids/CProbenahmeList.h"

#include "document/Documents.h"
#include "document/FieldFormats.h"
#include "document/Messages.h"
#include "document/TextRules.h"
#include "exchange/ClipboardImport.h"
#include "grids/GridElements.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>


namespace {

// Character limits of the edit boxes (0: the column has a drop-down list or no editor).
const int kMaxChars[SamplingColumn::Count] = {0, 15, 50, 10, 5, 30, 0, 0, 50, 50, 70};

// The drop-down columns and the width of their open lists in pixels.
struct CodeListColumn
{
    int nCol;
    int nDroppedWidth;
};
const CodeListColumn kCodeListColumns[] = {
    {SamplingColumn::Medium, 190},
    {SamplingColumn::Probengewinnung, 370},
};

} // namespace

CProbenahmeList::CProbenahmeList(QWidget *pParent)
    : CElementList(Schema::kSamplingColumns, SamplingColumn::Count, Schema::kSampling, pParent)
{
    // While column 8 is hidden nothing widens it: neither a drag of its border (refused in
    // OnHeaderBeginTrack) nor the header's own sizing to contents on a double click.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int nLogical, int, int nNewSize) {
                if (nLogical == SamplingColumn::PlantName && !m_bShowPlantName && nNewSize != 0)
                    horizontalHeader()->resizeSection(SamplingColumn::PlantName, 0);
            });
}

CProbenahmeList::~CProbenahmeList()
{
    // A parked editor goes back to the grid, which destroys its editors.
    SetPlantNameEditorReachable(true);
}

// =========================================================================================
// set-up and sizing
// =========================================================================================

bool CProbenahmeList::InitGrid()
{
    CWaitCursor wait;
    CEditListCtrl::InitGrid();

    InsertColumns();

    for (int c = 1; c < SamplingColumn::Count; ++c) {
        if (c == SamplingColumn::Medium || c == SamplingColumn::Probengewinnung)
            CreateComboCtrl(c, CBS_DROPDOWNLIST);
        else
            CreateEditCtrl(c, 0, kMaxChars[c]);
    }
    if (!m_bShowPlantName)
        SetPlantNameEditorReachable(false);

    try {
        for (const CodeListColumn &column : kCodeListColumns)
            FillCodeListColumn(column.nCol, column.nDroppedWidth);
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
    if (GetColumnCount() <= SamplingColumn::PlantName)
        return;

    if (bShow) {
        SetPlantNameEditorReachable(true);
        if (bFit || GetColumnWidth(SamplingColumn::PlantName) == 0)
            AutoSizeColumn(SamplingColumn::PlantName);
        return;
    }

    // A name being typed into the column is dropped: the column is to stay empty.
    if (m_nCurCol == SamplingColumn::PlantName)
        HideEditor();
    SetPlantNameEditorReachable(false);
    SetColumnWidth(SamplingColumn::PlantName, 0);
    for (int r = 0; r < GetRowCount(); ++r)
        if (!GetItemText(r, SamplingColumn::PlantName).isEmpty())
            SetItemText(r, SamplingColumn::PlantName, QString());

    // The exception does not travel on into the signal or event that called us: it is shown
    // here, as every other error of the XML services in the grid.
    try {
        const QString strAttribute = AttributeName(SamplingColumn::PlantName);
        const xml::NodeList samplings = DataDocument().selectNodes(QStringLiteral(".//") + Schema::Name(Schema::kSampling));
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
    const quint16 nKey = static_cast<quint16>(SamplingColumn::PlantName);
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
    return nCol == SamplingColumn::PlantName && !m_bShowPlantName;
}

// =========================================================================================
// loading
// =========================================================================================

bool CProbenahmeList::LoadSamplings()
{
    CWaitCursor wait;
    ResetRows();
    const bool bResult = LoadRows(
        [] { return DataDocument().selectNodes(QStringLiteral(".//") + Schema::Name(Schema::kSampling)); });
    GoToCell(0, 0, true);
    return bResult;
}

void CProbenahmeList::ShownValue(int nCol, QString &strValue) const
{
    if (nCol == SamplingColumn::Kennzahl)
        FormatKennzahl(strValue);
}

// =========================================================================================
// the hooks
// =========================================================================================

xml::Element CProbenahmeList::ParentElement() const
{
    return DataDocument().documentElement();
}

QString CProbenahmeList::CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex)
{
    strText = TextRules::XmlSafe(strText.trimmed());
    if (nRow < 0 || nRow >= GetRowCount() || nCol <= 0 || nCol >= SamplingColumn::Count)
        return strText;

    const QString strTyped = strText;
    try {
        xml::Element p = ElementOfRow(nRow);
        if (p.isNull())
            return strText; // nothing is stored for a row without its element
        const QString strAttribute = AttributeName(nCol);

        if (nCol == SamplingColumn::Medium || nCol == SamplingColumn::Probengewinnung) {
            if (nComboIndex < 0) {
                if (GridElements::SetAttributeChanged(p, strAttribute, strText))
                    NotifyDataChanged();
                return strText;
            }
            // The chosen entry: its code is stored; the cell shows its text (with the code in
            // front for Probengewinnung, nothing for an entry without a code).
            QString strCode;
            const QString strCell = ChosenEntryText(nCol, nComboIndex, &strCode);
            if (GridElements::SetAttributeChanged(p, strAttribute, strCode))
                NotifyDataChanged();
            strText = strCell;
            return strText;
        }

        switch (nCol) {
        case SamplingColumn::Kennzahl:
            strText.remove(QLatin1Char('/'));
            break;
        case SamplingColumn::Datum:
            ValidateDate(strText, false); // a valid date in its stored form, else as typed
            break;
        case SamplingColumn::Uhrzeit:
            ValidateTime(strText); // a valid time in its stored form, else as typed
            break;
        default:
            break;
        }
        if (GridElements::SetAttributeChanged(p, strAttribute, strText))
            NotifyDataChanged();
        if (nCol == SamplingColumn::Kennzahl)
            FormatKennzahl(strText); // shown in groups of 4, 4 and 5 when valid
        return strText;
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    strText = strTyped;
    return strText;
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
        if (nComboIndex < 0 && !CodeList(nCol).isNull()) {
            const QList<xml::Element> entries = CodeList(nCol).childElements();
            for (int i = 0; i < entries.size() && nComboIndex < 0; ++i)
                if (entries.at(i).getAttribute(Schema::Name(Schema::kCode)) == strWanted)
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
