// The main form's row commands: the buttons beside the samplings grid (copy, delete, up,
// down) and beside the values grid (find, clipboard import, delete, up, down).

#include "mainform/CUeberwachungDlg.h"

#include "dialogs/CZwischenablageImportDlg.h"
#include "document/Documents.h"
#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "grids/GridElements.h"

bool CUeberwachungDlg::TakeMoveRowDropped()
{
    const bool dropped = m_bMoveRowDropped;
    m_bMoveRowDropped = false;
    return dropped;
}

// --- row commands ----------------------------------------------------------------------------

void CUeberwachungDlg::OnCopySampling()
{
    CProbenahmeList *samplings = ProbenahmeList();
    if (!samplings)
        return;
    const int row = samplings->GetSelectedRow();
    if (row < 0)
        return;

    try {
        xml::Element root = DataDocument().documentElement();
        const xml::Element source = GridElements::FindChildByID(root, QString(), samplings->GetItemData(row));
        if (source.isNull())
            return;
        // Everything is copied as it stands; only the identifiers are new, the copy's first,
        // then those of every element below it in document order.
        xml::Element copy = source.cloneNode(true);
        copy.setAttribute(QStringLiteral("ID"), NextElementID());
        for (xml::Element element : copy.selectNodes(QStringLiteral(".//*")).elements())
            element.setAttribute(QStringLiteral("ID"), NextElementID());
        root.appendChild(copy);
        SetModified(true);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
    }

    // The copy is the last row; selecting it shows its values.
    samplings->LoadSamplings();
    samplings->GoToCell(samplings->GetRowCount() - 1, 0, true);
}

void CUeberwachungDlg::OnSamplingDelete()
{
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->DeleteCurrentRow();
}

void CUeberwachungDlg::OnSamplingUp()
{
    if (TakeMoveRowDropped())
        return;
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->MoveRowUp();
}

void CUeberwachungDlg::OnSamplingDown()
{
    if (TakeMoveRowDropped())
        return;
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->MoveRowDown();
}

void CUeberwachungDlg::OnValueFind()
{
    if (CMesswertList *values = MesswertList())
        values->FindForCurrentCell();
}

void CUeberwachungDlg::OnValueDelete()
{
    if (CMesswertList *values = MesswertList())
        values->DeleteCurrentRow();
}

void CUeberwachungDlg::OnValueUp()
{
    if (TakeMoveRowDropped())
        return;
    if (CMesswertList *values = MesswertList())
        values->MoveRowUp();
}

void CUeberwachungDlg::OnValueDown()
{
    if (TakeMoveRowDropped())
        return;
    if (CMesswertList *values = MesswertList())
        values->MoveRowDown();
}

void CUeberwachungDlg::OnValueClipboardImport()
{
    // Cells pasted with Ctrl+V are added to the values; the button offers to replace them.
    const bool bAppend = m_bPasteAppends;
    m_bPasteAppends = false;
    CProbenahmeList *samplings = ProbenahmeList();
    CMesswertList *values = MesswertList();
    if (!samplings || !values)
        return;
    const int row = samplings->GetSelectedRow();
    if (row < 0)
        return;
    values->HideEditor();
    const xml::Element probenahme = samplings->ElementOfRow(row);
    if (probenahme.isNull())
        return;
    CZwischenablageImportDlg dlg(probenahme, this);
    dlg.SetMode(bAppend ? ClipboardImport::Mode::Append : ClipboardImport::Mode::Replace);
    if (dlg.exec() != QDialog::Accepted)
        return;
    SetModified(true);
    values->LoadValues(int(samplings->GetItemData(row)), true);
    values->HideEditor();
}
