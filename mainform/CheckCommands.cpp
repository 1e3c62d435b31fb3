// The main form's plausibility check, the list of every fault and the export, which runs the
// check first: a fault puts the focus on its header control or opens its grid cell.

#include "mainform/CUeberwachungDlg.h"
#include "mainform/FaultWatch.h"

#include "dialogs/CFehlerListeDlg.h"
#include "document/Documents.h"
#include "document/Messages.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/Export.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/FileDialogService.h"
#include "ui/MessageBoxService.h"
#include "ui/ResourceIds.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using namespace ids;

namespace {

// String-table numbers.
enum {
    IDS_EXPORTIEREN = 107,
    IDS_NICHT_SPEICHERN_IN = 209,
    IDS_PRUEFUNG_ERFOLGREICH = 500,
    IDS_NOTIZ_EXPORTIERT = 9401,
};

} // namespace

// --- plausibility check and export ------------------------------------------------------------

void CUeberwachungDlg::GoToPlace(const CheckPlace &place)
{
    switch (place.kind) {
    case CheckPlace::Kind::None:
        break;
    case CheckPlace::Kind::Header:
        if (QWidget *w = control(place.nControl))
            w->setFocus(Qt::OtherFocusReason);
        break;
    case CheckPlace::Kind::Sampling:
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->GoToCell(place.nSamplingRow, place.nSamplingColumn, true);
        break;
    case CheckPlace::Kind::Value:
        // The sampling's row first: its selection makes the values grid show its values.
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->GoToCell(place.nSamplingRow, place.nSamplingColumn, true);
        if (CMesswertList *values = MesswertList())
            values->GoToCell(place.nValueRow, place.nValueColumn, true);
        break;
    }
}

bool CUeberwachungDlg::CheckHeader()
{
    const CheckResult result = ::CheckHeader(HeaderInput(), ReferenceData());
    if (result.passed())
        return true;
    GoToPlace(result.place);
    Messages().report(result.outcome);
    return false;
}

bool CUeberwachungDlg::CheckSamplings()
{
    // The unknown-parameter question is asked with its value's cell open.
    const AcceptUnknownParameter ask = [this](const QString &parameter, const CheckPlace &place) {
        GoToPlace(place);
        return AskAcceptUnknownParameter(parameter);
    };
    // The check writes dates and times in their stored form: a change of the data set.
    const QByteArray before = DataDocument().toBytes();
    const CheckResult result = ::CheckSamplings(DataDocument(), edit(IDC_UEBERWACHUNGSDATUM)->text(),
                                                ReferenceData(), ask);
    if (DataDocument().toBytes() != before)
        SetModified(true);
    if (result.passed())
        return true;
    if (result.outcome.hasText()) {
        GoToPlace(result.place);
        Messages().report(result.outcome);
    }
    return false;
}

bool CUeberwachungDlg::RunPlausibilityCheck()
{
    return CheckHeader() && CheckSamplings();
}

void CUeberwachungDlg::OnCheck()
{
    CWaitCursor wait;
    // From now on every fault is marked, not only a value's format.
    if (m_pFaultWatch) {
        m_pFaultWatch->SetEveryFault(true);
        m_pFaultWatch->RunNow();
    }
    if (RunPlausibilityCheck())
        Messages().message(IDS_PRUEFUNG_ERFOLGREICH);
}

void CUeberwachungDlg::OnCheckAll()
{
    if (!m_pFaultWatch)
        return;
    QList<CheckResult> faults;
    {
        CWaitCursor wait;
        faults = CheckPlausibilityAll(HeaderInput(), DataDocument(), ReferenceData());
        m_pFaultWatch->SetEveryFault(true);
        m_pFaultWatch->RunNow();
    }
    if (faults.size() == 1 && faults.constFirst().outcome.isError()) {
        Messages().showError(faults.constFirst().outcome.sError);
        return;
    }
    if (faults.isEmpty() && !m_pFaultPanel) {
        Messages().message(IDS_PRUEFUNG_ERFOLGREICH);
        return;
    }
    // The list stays beside the form and follows the edits.
    const bool bNew = !m_pFaultPanel;
    if (bNew) {
        m_pFaultPanel = new CFehlerListeDlg(faults, this);
        m_pFaultPanel->SetPanel();
        connect(m_pFaultWatch, &CFaultWatch::faultsChanged, m_pFaultPanel, &CFehlerListeDlg::SetFaults);
        connect(m_pFaultPanel, &CFehlerListeDlg::placeChosen, this, [this](const CheckPlace &place) {
            activateWindow();
            raise();
            GoToPlace(place);
        });
    } else {
        m_pFaultPanel->SetFaults(faults);
    }
    if (bNew || !m_pFaultPanel->isVisible()) {
        m_pFaultPanel->adjustSize();
        m_pFaultPanel->PlaceBeside(this);
    }
    m_pFaultPanel->show();
    m_pFaultPanel->raise();
    m_pFaultPanel->activateWindow();
}

void CUeberwachungDlg::OnExport()
{
    {
        CWaitCursor wait;
        if (!RunPlausibilityCheck())
            return;
    }
    // The text is made before the save dialog: the question whether "?" may stand for a
    // character the file cannot hold comes from it, and the file is written from it.
    Export::ExportText made;
    {
        CWaitCursor wait;
        const Outcome o = Export::MakeExportText(DataDocument(), ReferenceData().root(), made);
        if (!o.ok()) {
            Messages().report(o);
            return;
        }
    }
    const QString unmappable = Export::UnmappableQuestion(DataDocument(), ReferenceData().root(), made);
    if (!unmappable.isEmpty() && AskQuestion(unmappable, MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No) != MsgAnswer::Yes)
        return;

    FileDialogRequest request;
    request.sTitle = LoadString(IDS_EXPORTIEREN);
    if (!m_sCurrentFile.isEmpty()) {
        const QFileInfo fi(m_sCurrentFile);
        request.sProposedName = QDir(fi.path()).filePath(fi.completeBaseName());
    }
    request.sFilter = Export::ExportFileFilter(ReferenceData(), ObjectKindCode(), edit(IDC_KENNZAHL)->text());
    request.sDefaultExt.clear(); // the extension of the chosen file type
    request.bConfirmOverwrite = true;
    const FileDialogResult chosen = FileDialogs().getSaveFileName(this, request);
    if (!chosen.bAccepted)
        return;
    const QString path = WithFilterExtension(chosen.sPath, request.sFilter, chosen.nFilterIndex);

    QString refused;
    if (!DirectoryRule(path, &refused)) {
        Messages().message(IDS_NICHT_SPEICHERN_IN, {refused});
        return;
    }
    Outcome written;
    {
        CWaitCursor wait;
        written = Export::WriteExportText(path, made);
    }
    Messages().report(written);
    if (written.ok())
        NoteWritten(IDS_NOTIZ_EXPORTIERT, path);
}
