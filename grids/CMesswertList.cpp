#include "grids/CMesswertList.h"

#include "document/Documents.h"
#include "document/FieldFormats.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/TextRules.h"
#include "document/SubKeyCatalogue.h"
#include "dialogs/CParameterSucheDlg.h"
#include "dialogs/CUnterschluesselDlg.h"
#include "grids/GridElements.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>

#include <vector>

namespace {

// The columns of the grid: attribute of W, show-code flag, header.
const ColumnDef kColumns[CMesswertList::COLUMN_COUNT] = {
    {nullptr, false, "lfd.Nr."},
    {"Parameter", true, "Parameter *"},
    {"Sonderzeichen", false, "Sonderzeichen"},
    {"Messwert", false, "Messwert"},
    {"Probenvorbehandlung", true, "Probenvorbehandlung"},
};

// The reference lists behind the drop-down columns that keep their list.
const char *const kCodeListNames[CMesswertList::COLUMN_COUNT] = {
    nullptr, "Parameter", nullptr, nullptr, "Probenvorbehandlung"};

QString AttributeName(int nCol)
{
    return QString::fromLatin1(kColumns[nCol].pszAttribute);
}

QString CodeListName(int nCol)
{
    return QString::fromLatin1(kCodeListNames[nCol]);
}

const QString &IDName()
{
    static const QString s = QStringLiteral("ID");
    return s;
}

} // namespace

CMesswertList::CMesswertList(QWidget *pParent)
    : CEditListCtrl(pParent)
{
    SetTakesInput(false, NoSamplingText());
}

QString CMesswertList::NoSamplingText()
{
    return QStringLiteral("Zuerst eine Probenahme anlegen");
}

CMesswertList::~CMesswertList()
{
    for (xml::Element &list : m_CodeLists)
        list = xml::Element();
}

const ColumnDef &CMesswertList::Column(int nCol)
{
    return kColumns[(nCol >= 0 && nCol < COLUMN_COUNT) ? nCol : 0];
}

// =========================================================================================
// set-up
// =========================================================================================

bool CMesswertList::InitGrid()
{
    CWaitCursor wait;
    CEditListCtrl::InitGrid();

    for (int c = 0; c < COLUMN_COUNT; ++c)
        InsertColumn(c, QString::fromUtf8(kColumns[c].pszHeader));
    AutoSizeColumns();

    QComboBox *pParameter = CreateComboCtrl(COL_PARAMETER, CBS_DROPDOWN);
    QComboBox *pSign = CreateComboCtrl(COL_SONDERZEICHEN, CBS_DROPDOWNLIST);
    CreateEditCtrl(COL_MESSWERT, 0, 10);
    QComboBox *pPretreatment = CreateComboCtrl(COL_PROBENVORBEHANDLUNG, CBS_DROPDOWNLIST);

    try {
        // Parameter and Probenvorbehandlung: "code: text" per entry; entry i belongs to child i.
        const struct
        {
            int nCol;
            QComboBox *pCombo;
            int nDroppedWidth;
        } coded[] = {{COL_PARAMETER, pParameter, 300}, {COL_PROBENVORBEHANDLUNG, pPretreatment, 250}};
        for (const auto &column : coded) {
            const xml::Element list = ReferenceData().ReferenceList(CodeListName(column.nCol));
            if (list.isNull())
                continue;
            m_CodeLists[column.nCol] = list;
            if (!column.pCombo)
                continue;
            QStringList entries;
            for (const xml::Element &entry : list.childElements())
                entries << CReferenceData::ReferenceComboText(entry, kColumns[column.nCol].bShowCode);
            column.pCombo->addItems(entries);
            SetDroppedWidth(column.pCombo, column.nDroppedWidth);
        }

        // The signs are offered as their codes; the list itself is not kept.
        const xml::Element signs = ReferenceData().ReferenceList(QStringLiteral("Vorzeichen"));
        if (!signs.isNull() && pSign) {
            QStringList entries;
            for (const xml::Element &entry : signs.childElements()) {
                const QString strCode = entry.getAttribute(QStringLiteral("Code"));
                entries << (strCode.isEmpty() ? QStringLiteral(" ") : strCode);
            }
            pSign->addItems(entries);
            SetDroppedWidth(pSign, 1);
        }
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    return true;
}

void CMesswertList::ResetRows()
{
    m_nProbenahmeID = 0;
    CEditListCtrl::ResetRows();
    // Values belong to a sampling: without one nothing can be typed.
    SetTakesInput(false, NoSamplingText());
}

// =========================================================================================
// loading
// =========================================================================================

xml::Element CMesswertList::SamplingElement() const
{
    if (m_nProbenahmeID == 0)
        return {};
    return GridElements::FindChildByID(DataDocument().documentElement(), QStringLiteral("P"),
                                       static_cast<quint32>(m_nProbenahmeID));
}

xml::Element CMesswertList::ElementOfRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return {};
    return GridElements::FindChildByID(SamplingElement(), QStringLiteral("W"), GetItemData(nRow));
}

bool CMesswertList::LoadValues(int nProbenahmeID, bool bForce)
{
    // A pending edit belongs to the sampling shown so far: it is stored first.
    CommitAndDropEmptyRow(false);
    if (!bForce && (nProbenahmeID == 0 || nProbenahmeID == m_nProbenahmeID))
        return false;

    CWaitCursor wait;
    ResetRows();
    m_nProbenahmeID = nProbenahmeID;

    struct Row
    {
        quint32 nID;
        QString astrCells[COLUMN_COUNT];
    };
    std::vector<Row> rows;
    bool bResult = false;
    try {
        const xml::Element p = SamplingElement();
        SetTakesInput(!p.isNull(), NoSamplingText());
        if (!p.isNull()) {
            const xml::NodeList values = p.selectNodes(QStringLiteral(".//W"));
            rows.reserve(values.size());
            QString astrAttributes[COLUMN_COUNT];
            for (int c = 1; c < COLUMN_COUNT; ++c)
                astrAttributes[c] = AttributeName(c);
            const CReferenceData &reference = ReferenceData();
            for (const xml::Node &node : values) {
                const xml::Element w(node);
                if (w.isNull())
                    continue;
                const QString strID = w.getAttribute(IDName());
                if (strID.isEmpty())
                    continue;
                Row row;
                row.nID = strID.toUInt();
                row.astrCells[COL_NUMBER] = QString::number(rows.size() + 1);
                for (int c = 1; c < COLUMN_COUNT; ++c) {
                    const QString strValue = w.getAttribute(astrAttributes[c]);
                    row.astrCells[c] = m_CodeLists[c].isNull()
                        ? strValue
                        : reference.ReferenceDisplayText(CodeListName(c), strValue, kColumns[c].bShowCode);
                }
                rows.push_back(std::move(row));
            }
            bResult = true;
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
    return bResult;
}

// =========================================================================================
// the hooks
// =========================================================================================

// The entry chosen in the drop-down list of a coded column: its code goes to *pstrCode; the
// cell shows the code, ": " and the text, or nothing for an entry without a code. An index
// without its entry in the code list raises the XML services' error for a missing element.
QString CMesswertList::ChosenEntryText(int nCol, int nComboIndex, QString *pstrCode) const
{
    const xml::Element entry = GridElements::CodeListEntry(m_CodeLists[nCol], nComboIndex);
    *pstrCode = entry.getAttribute(QStringLiteral("Code"));
    if (pstrCode->isEmpty())
        return QString();
    return *pstrCode + QStringLiteral(": ") + entry.getAttribute(QStringLiteral("Text"));
}

QString CMesswertList::CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex)
{
    strText = TextRules::XmlSafe(strText.trimmed());
    if (nRow < 0 || nRow >= GetRowCount() || nCol <= 0 || nCol >= COLUMN_COUNT)
        return strText;

    const QString strTyped = strText;
    try {
        xml::Element w = ElementOfRow(nRow);
        if (w.isNull())
            return strText; // nothing is stored for a row without its element
        const QString strAttribute = AttributeName(nCol);
        bool bChanged = false;

        switch (nCol) {
        case COL_PARAMETER:
            if (nComboIndex >= 0) {
                QString strCode;
                const QString strCell = ChosenEntryText(nCol, nComboIndex, &strCode);
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strCode);
                strText = strCell;
            } else {
                // A typed number: at least four digits; shown with the parameter's text when
                // the list has it. A parameter missing from the list is taken as it is; the
                // plausibility check asks about it.
                NormalizeParameterNumber(strText);
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strText);
                strText = ReferenceData().ReferenceDisplayText(CodeListName(nCol), strText, true);
            }
            break;
        case COL_PROBENVORBEHANDLUNG:
            if (nComboIndex >= 0) {
                QString strCode;
                const QString strCell = ChosenEntryText(nCol, nComboIndex, &strCode);
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strCode);
                strText = strCell;
            } else {
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strText);
            }
            break;
        case COL_MESSWERT:
            ToDecimalComma(strText); // checked by the plausibility check, not here
            bChanged = GridElements::SetAttributeChanged(w, strAttribute, strText);
            break;
        default: // Sonderzeichen: the chosen sign itself; the blank entry stores the empty text
            bChanged = GridElements::SetAttributeChanged(w, strAttribute, strText);
            break;
        }
        if (bChanged)
            NotifyDataChanged();
        return strText;
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    strText = strTyped;
    return strText;
}

void CMesswertList::OnRowAdded(int nRow)
{
    SetItemText(nRow, COL_NUMBER, QString::number(nRow + 1));
    const QString strID = NextElementID();
    SetItemData(nRow, strID.toUInt());
    try {
        xml::Element p = SamplingElement();
        if (p.isNull())
            return; // no sampling shown: the row is the grid's only
        if (!GridElements::FindChildByID(p, QString(), strID.toUInt()).isNull())
            return;
        xml::Element w = DataDocument().createElement(QStringLiteral("W"));
        p.appendChild(w);
        w.setAttribute(IDName(), strID);
        for (int c = 1; c < COLUMN_COUNT; ++c)
            w.setAttribute(AttributeName(c), QString());
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
}

void CMesswertList::OnRowRemoving(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    try {
        const xml::Element w = ElementOfRow(nRow);
        if (!w.isNull()) {
            const bool bHeldData = GridElements::HoldsData(w);
            SamplingElement().removeChild(w);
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

bool CMesswertList::IsRowEmpty(int nRow) const
{
    return AreCellsEmpty(nRow, 1); // the running number does not count
}

// =========================================================================================
// row commands
// =========================================================================================

// The W element of row nMoved goes immediately before the W element of row nBefore, inside the
// shown P.
bool CMesswertList::MoveElementBefore(int nMoved, int nBefore)
{
    return GridElements::MoveChildBefore(SamplingElement(), QStringLiteral("W"), GetItemData(nMoved),
                                         GetItemData(nBefore));
}

void CMesswertList::MoveRowUp()
{
    MoveSelectedRow(true, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}

void CMesswertList::MoveRowDown()
{
    MoveSelectedRow(false, [this](int nMoved, int nBefore) { return MoveElementBefore(nMoved, nBefore); });
}

QString CMesswertList::ParameterCode(const QString &strCellText)
{
    const int nSeparator = strCellText.indexOf(QStringLiteral(": "));
    return nSeparator < 0 ? strCellText : strCellText.left(nSeparator);
}

void CMesswertList::FindForCurrentCell()
{
    if (!HasChosenRow())
        return;
    if (m_nCurCol == COL_PARAMETER)
        FindParameter();
    else if (m_nCurCol == COL_MESSWERT)
        FindSubKey();
}

void CMesswertList::FindParameter()
{
    QString strCode;
    if (!CParameterSucheDlg::FindParameter(&strCode, this))
        return;
    QComboBox *pCombo = GetComboCtrl(COL_PARAMETER);
    if (!pCombo)
        return;
    // The editor opens with the cell's text; the entry of the chosen parameter replaces it.
    // It is written into the document when the user leaves the cell.
    GoToCell(m_nCurRow, COL_PARAMETER, true);
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemText(i).startsWith(strCode, Qt::CaseInsensitive)) {
            pCombo->setCurrentIndex(i);
            if (pCombo->isEditable())
                pCombo->lineEdit()->selectAll();
            break;
        }
    }
}

void CMesswertList::FindSubKey()
{
    const QString strParameterText = GetItemText(m_nCurRow, COL_PARAMETER);
    const QString strCode = ParameterCode(strParameterText);
    if (!HasSubKeys(strCode))
        return;
    QLineEdit *pEdit = GetEditCtrl(COL_MESSWERT);
    if (!pEdit)
        return;
    QString strSubKey = pEdit->text();
    if (!CUnterschluesselDlg::EditSubKey(strCode, strParameterText, &strSubKey, this))
        return;
    // Written into the document when the user leaves the cell.
    GoToCell(m_nCurRow, COL_MESSWERT, true);
    pEdit->setText(strSubKey);
    pEdit->selectAll();
}

bool CMesswertList::OnPasteLines(const QString &)
{
    // Only with a receiver: the import needs the main form's sampling and dialog.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CMesswertList::linesPasted)))
        return false;
    emit linesPasted();
    return true;
}
