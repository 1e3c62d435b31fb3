// The main form's record of unsaved changes: the modified state, the question before a command
// replaces a modified data set, and the recovery copy kept while it is modified.

#include "mainform/CUeberwachungDlg.h"

#include "ui/DocumentUndo.h"
#include "ui/RecoveryFile.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/MessageBoxService.h"
#include "ui/ResourceIds.h"
#include "ui/TextLimit.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

using namespace ids;

namespace {

// String-table numbers.
enum {
    IDS_AENDERUNGEN_SPEICHERN = 230,
    IDS_SICHERUNG_DATEI = 231,
    IDS_SICHERUNG_NEU = 232,
};

// How often the recovery copy is written while the data set is modified.
constexpr int kRecoveryIntervalMs = 2 * 60 * 1000;

} // namespace

void CUeberwachungDlg::connectUnsavedWork()
{
    m_pRecoveryTimer = new QTimer(this);
    m_pRecoveryTimer->setInterval(kRecoveryIntervalMs);
    connect(m_pRecoveryTimer, &QTimer::timeout, this, [this] { WriteRecoveryCopy(); });

    auto modified = [this] { SetModified(true); };

    // Header fields: what the user types or chooses. Texts the program puts in are no change.
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_BETREFF}) {
        if (QLineEdit *e = edit(id)) {
            TextLimit::KeepProgramTexts(e);
            connect(e, &QLineEdit::textEdited, this, modified);
        }
    }
    for (int id : {IDC_ART_DER_UEBERWACHUNG, IDC_ANLASS_DER_UNTERSUCHUNG, IDC_LABOR, IDC_OBJEKTART, IDC_EMPFAENGER}) {
        if (QComboBox *box = comboBox(id))
            connect(box, &QComboBox::activated, this, modified);
    }
    if (QComboBox *empfaenger = comboBox(IDC_EMPFAENGER)) {
        if (QLineEdit *line = empfaenger->lineEdit()) {
            TextLimit::KeepProgramTexts(line);
            connect(line, &QLineEdit::textEdited, this, modified);
            // An entry chosen from the list is shown whole, however long it is.
            auto showWhole = [empfaenger, line](int index) {
                if (index >= 0)
                    TextLimit::SetTextWhole(line, empfaenger->itemText(index));
            };
            connect(empfaenger, &QComboBox::currentIndexChanged, this, showWhole);
            connect(empfaenger, &QComboBox::activated, this, showWhole);
        }
    }

    // Cells, rows and moves of the grids.
    if (CProbenahmeList *samplings = ProbenahmeList())
        connect(samplings, &CEditListCtrl::DataChanged, this, modified);
    if (CMesswertList *values = MesswertList())
        connect(values, &CEditListCtrl::DataChanged, this, modified);
}

void CUeberwachungDlg::SetModified(bool bModified)
{
    m_bModified = bModified;
    setWindowModified(bModified);
    if (bModified) {
        if (!m_pRecoveryTimer->isActive())
            m_pRecoveryTimer->start();
    } else {
        m_pRecoveryTimer->stop();
        if (m_pRecovery)
            m_pRecovery->Remove();
    }
}

bool CUeberwachungDlg::AskToSaveChanges()
{
    if (!m_bModified)
        return true;
    switch (AskQuestion(FormatMessage(IDS_AENDERUNGEN_SPEICHERN), MsgButtons::YesNoCancel, MsgIcon::Question,
                        MsgAnswer::Yes)) {
    case MsgAnswer::Yes:
        // As F4: Save as for a data set without file; a cancelled or failed save ends the command.
        try {
            return SaveToCurrentFile();
        } catch (const xml::Error &e) {
            Messages().showError(e.description());
            return false;
        }
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

QString CUeberwachungDlg::RecoveryFilePath() const
{
    return m_pRecovery ? m_pRecovery->DataPath() : QString();
}

void CUeberwachungDlg::WriteRecoveryCopy()
{
    if (!m_bModified || DataDocument().documentElement().isNull())
        return;
    if (!m_pRecovery)
        m_pRecovery = std::make_unique<CRecoveryFile>();
    try {
        // The header as the fields show it, without touching the data set or the fields.
        xml::Document copy;
        if (!copy.loadBytes(DataDocument().toBytes()))
            return;
        WriteHeaderInto(copy.selectSingleNode(QStringLiteral("*/Kopf")), false);
        const QString file = m_sCurrentFile.isEmpty() ? m_sRestoredFile : m_sCurrentFile;
        m_pRecovery->Write(copy, file);
    } catch (const xml::Error &) {
        // The recovery copy is a safety net: the previous copy stays, and the next attempt
        // follows with the next change or after the interval.
    }
}

bool CUeberwachungDlg::OfferRecovery()
{
    const QList<CRecoveryFile::LeftBehind> found = CRecoveryFile::FindLeftBehind();
    for (const CRecoveryFile::LeftBehind &copy : found) {
        const QString when = QLocale().toString(copy.written, QStringLiteral("dd.MM.yyyy HH:mm"));
        const QString question = copy.sOriginalFile.isEmpty()
                                     ? FormatMessage(IDS_SICHERUNG_NEU, {when})
                                     : FormatMessage(IDS_SICHERUNG_DATEI, {copy.sOriginalFile, when});
        if (AskQuestion(question, MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes) != MsgAnswer::Yes) {
            CRecoveryFile::Discard(copy);
            continue;
        }
        NewDataSet();
        Outcome opened;
        {
            CWaitCursor wait;
            opened = ExchangeDocument::OpenDataSet(DataDocument(), copy.sDataPath);
        }
        ShowHeader();
        LoadSamplings();
        if (!opened.ok()) {
            // The copy stays where it is; the user gets a new data set.
            Messages().report(opened);
            return false;
        }
        // A modified data set without file that proposes its own file on Save.
        m_sRestoredFile = copy.sOriginalFile;
        m_pUndo->setUnsaved();
        SetModified(true);
        WriteRecoveryCopy();
        CRecoveryFile::Discard(copy);
        return true;
    }
    return false;
}
