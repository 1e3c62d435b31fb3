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


CMesswertList::CMesswertList(QWidget *pParent)
    : CElementList(Schema::kValueColumns, ValueColumn::Count, Schema::kValue, pParent)
{
    SetTakesInput(false, NoSamplingText());
}

QString CMesswertList::NoSamplingText()
{
    return LoadString(9515);
}

CMesswertList::~CMesswertList() = default;

// =========================================================================================
// set-up
// =========================================================================================

bool CMesswertList::InitGrid()
{
    CWaitCursor wait;
    CEditListCtrl::InitGrid();

    InsertColumns();

    CreateComboCtrl(ValueColumn::Parameter, CBS_DROPDOWN);
    QComboBox *pSign = CreateComboCtrl(ValueColumn::Sonderzeichen, CBS_DROPDOWNLIST);
    CreateEditCtrl(ValueColumn::Messwert, 0, 10);
    CreateComboCtrl(ValueColumn::Probenvorbehandlung, CBS_DROPDOWNLIST);

    try {
        // Parameter and Probenvorbehandlung: "code: text" per entry; entry i belongs to child i.
        FillCodeListColumn(ValueColumn::Parameter, 300);
        FillCodeListColumn(ValueColumn::Probenvorbehandlung, 250);

        // The signs are offered as their codes; the list itself is not kept.
        const xml::Element signs = ReferenceData().ReferenceList(Schema::Name(Schema::List::Vorzeichen));
        if (!signs.isNull() && pSign) {
            QStringList entries;
            for (const xml::Element &entry : signs.childElements()) {
                const QString strCode = entry.getAttribute(Schema::Name(Schema::kCode));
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
    return GridElements::FindChildByID(DataDocument().documentElement(), Schema::Name(Schema::kSampling),
                                       static_cast<quint32>(m_nProbenahmeID));
}

xml::Element CMesswertList::ParentElement() const
{
    return SamplingElement();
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

    xml::Element p;
    try {
        p = SamplingElement();
        SetTakesInput(!p.isNull(), NoSamplingText());
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }
    if (p.isNull()) {
        AutoSizeColumns();
        return false;
    }
    return LoadRows([&p] { return p.selectNodes(QStringLiteral(".//") + Schema::Name(Schema::kValue)); });
}

// =========================================================================================
// the hooks
// =========================================================================================

QString CMesswertList::CellTextFromEditor(int nRow, int nCol, QString &strText, int nComboIndex)
{
    strText = TextRules::XmlSafe(strText.trimmed());
    if (nRow < 0 || nRow >= GetRowCount() || nCol <= 0 || nCol >= ValueColumn::Count)
        return strText;

    const QString strTyped = strText;
    try {
        xml::Element w = ElementOfRow(nRow);
        if (w.isNull())
            return strText; // nothing is stored for a row without its element
        const QString strAttribute = AttributeName(nCol);
        bool bChanged = false;

        switch (nCol) {
        case ValueColumn::Parameter:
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
                strText = ReferenceData().ReferenceDisplayText(ColumnAt(nCol).list(), strText, true);
            }
            break;
        case ValueColumn::Probenvorbehandlung:
            if (nComboIndex >= 0) {
                QString strCode;
                const QString strCell = ChosenEntryText(nCol, nComboIndex, &strCode);
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strCode);
                strText = strCell;
            } else {
                bChanged = GridElements::SetAttributeChanged(w, strAttribute, strText);
            }
            break;
        case ValueColumn::Messwert:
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

QString CMesswertList::ParameterCode(const QString &strCellText)
{
    const int nSeparator = strCellText.indexOf(QStringLiteral(": "));
    return nSeparator < 0 ? strCellText : strCellText.left(nSeparator);
}

void CMesswertList::FindForCurrentCell()
{
    if (!HasChosenRow())
        return;
    if (m_nCurCol == ValueColumn::Parameter)
        FindParameter();
    else if (m_nCurCol == ValueColumn::Messwert)
        FindSubKey();
}

void CMesswertList::FindParameter()
{
    QString strCode;
    if (!CParameterSucheDlg::FindParameter(&strCode, this))
        return;
    QComboBox *pCombo = GetComboCtrl(ValueColumn::Parameter);
    if (!pCombo)
        return;
    // The editor opens with the cell's text; the entry of the chosen parameter replaces it.
    // It is written into the document when the user leaves the cell.
    GoToCell(m_nCurRow, ValueColumn::Parameter, true);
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
    const QString strParameterText = GetItemText(m_nCurRow, ValueColumn::Parameter);
    const QString strCode = ParameterCode(strParameterText);
    if (!HasSubKeys(strCode))
        return;
    QLineEdit *pEdit = GetEditCtrl(ValueColumn::Messwert);
    if (!pEdit)
        return;
    QString strSubKey = pEdit->text();
    if (!CUnterschluesselDlg::EditSubKey(strCode, strParameterText, &strSubKey, this))
        return;
    // Written into the document when the user leaves the cell.
    GoToCell(m_nCurRow, ValueColumn::Messwert, true);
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
