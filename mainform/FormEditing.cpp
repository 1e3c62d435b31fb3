// The main form's editing keys: undo and redo of the data set, the mnemonics that put the
// focus into the grids, and the paste of several lines into the values grid.

#include "mainform/CUeberwachungDlg.h"

#include "document/Documents.h"
#include "document/xml/Xml.h"
#include "exchange/ClipboardImport.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "ui/DocumentUndo.h"
#include "ui/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace ids;

namespace {

// The label of a grid and the grid its mnemonic (Alt + the underlined letter) reaches.
struct GridLabel
{
    const char *pszText;
    int nGrid;
};
const GridLabel kGridLabels[] = {
    {"Probenahmen", IDC_PROBENAHME_LIST},
    {"Messwerte", IDC_MESSWERT_LIST},
};

} // namespace

void CUeberwachungDlg::SetupEditing()
{
    m_pUndo = new CDocumentUndo(DataDocument(), this);
    // The date stamp that every header transfer renews is no step of its own.
    m_pUndo->setSilentAttributes({QStringLiteral("Datum_des_ersten_Speicherns")});
    connect(m_pUndo, &CDocumentUndo::restored, this, [this] {
        runGuarded([this] { ShowRestoredDocument(); });
        // The modified state follows the saved state of the steps: undoing back to the saved
        // data set makes it unmodified again, undoing or redoing away from it modified.
        SetModified(!m_pUndo->isSaved());
    });

    // What the user types or chooses in the header reaches the data set before undo; the
    // header transfer alone (the date stamp, a default entry) is no step of the user's.
    auto headerEdited = [this] { m_bHeaderEdited = true; };
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_BETREFF})
        if (QLineEdit *e = edit(id))
            connect(e, &QLineEdit::textEdited, this, headerEdited);
    for (int id : {IDC_ART_DER_UEBERWACHUNG, IDC_ANLASS_DER_UNTERSUCHUNG, IDC_LABOR, IDC_OBJEKTART, IDC_EMPFAENGER}) {
        if (QComboBox *box = comboBox(id)) {
            connect(box, &QComboBox::activated, this, headerEdited);
            if (QLineEdit *line = box->lineEdit())
                connect(line, &QLineEdit::textEdited, this, headerEdited);
        }
    }

    // A header field holds one line: pasted tabs and line breaks become blanks.
    auto singleLine = [](QLineEdit *line) {
        connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
            if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
                return;
            const int pos = line->cursorPosition();
            const QString blanked = ClipboardImport::SingleLine(text);
            line->setText(blanked);
            line->setCursorPosition(std::min(pos, int(blanked.size())));
        });
    };
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_BETREFF})
        if (QLineEdit *e = edit(id))
            singleLine(e);
    if (QComboBox *empfaenger = comboBox(IDC_EMPFAENGER); empfaenger && empfaenger->lineEdit())
        singleLine(empfaenger->lineEdit());

    // Several cells pasted into the values grid are taken over as the Add button does, but
    // after the values the sampling holds.
    if (CMesswertList *values = MesswertList())
        connect(values, &CMesswertList::linesPasted, this, [this] {
            m_bPasteAppends = true;
            OnCommand(IDC_MESSWERT_ADD);
            m_bPasteAppends = false;
        });

    // "Probenahmen" and "Messwerte" carry mnemonics (Alt+P, Alt+M) that reach their grids.
    for (QWidget *w : allControls()) {
        auto *label = qobject_cast<QLabel *>(w);
        if (!label)
            continue;
        for (const GridLabel &g : kGridLabels) {
            if (label->text() != QString::fromUtf8(g.pszText))
                continue;
            label->setText(QLatin1Char('&') + label->text());
            label->setBuddy(control(g.nGrid));
        }
    }
}

bool CUeberwachungDlg::HandleEditingKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Del in a grid is the grid's Delete button: the same command, with its undo step
    // and its recovery copy.
    if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        const CEditListCtrl *grid = gridOf(QApplication::focusWidget());
        if (!grid)
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            OnCommand(grid == ProbenahmeList() ? IDC_PROBENAHME_DELETE : IDC_MESSWERT_DELETE);
        return true;
    }
    const bool bUndo = event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier;
    const bool bRedo = (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
                       || (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
    if (!bUndo && !bRedo)
        return false;
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        if (bUndo)
            OnUndo();
        else
            OnRedo();
    }
    return true;
}

void CUeberwachungDlg::CommitForUndo()
{
    // What is typed but not yet in the data set goes in first, as before every command, and
    // is then the last step. An empty row stays: dropping it would be a step of its own and
    // take the steps to redo away.
    if (!m_bInitialised)
        return;
    runGuarded([this] {
        if (m_bHeaderEdited)
            HeaderTransfer();
        m_bHeaderEdited = false;
        if (CProbenahmeList *samplings = ProbenahmeList())
            samplings->CommitEditor(false);
        if (CMesswertList *values = MesswertList())
            values->CommitEditor(false);
    });
}

void CUeberwachungDlg::OnUndo()
{
    CommitForUndo();
    runGuarded([this] { m_pUndo->undo(); });
}

void CUeberwachungDlg::OnRedo()
{
    CommitForUndo();
    runGuarded([this] { m_pUndo->redo(); });
}

CDocumentUndo *CUeberwachungDlg::DocumentUndo() const
{
    return m_pUndo;
}

void CUeberwachungDlg::ShowRestoredDocument()
{
    CProbenahmeList *samplings = ProbenahmeList();
    CMesswertList *values = MesswertList();
    if (!samplings || !values)
        return;
    // Where the caret was, by the identifiers of the rows.
    const QWidget *focus = QApplication::focusWidget();
    const bool bInSamplings = focus && (focus == samplings || samplings->isAncestorOf(focus));
    const bool bInValues = focus && (focus == values || values->isAncestorOf(focus));
    const int samplingRow = samplings->GetSelectedRow();
    const quint32 samplingId = samplingRow >= 0 ? samplings->GetItemData(samplingRow) : 0;
    const int samplingCol = samplings->GetCurCol();
    const int valueRow = values->GetCurRow();
    const int valueCol = values->GetCurCol();

    // The grids are views of the document as it was; they are emptied without touching it.
    ResetGrids();
    ShowHeader();
    samplings->LoadSamplings();

    int row = -1;
    for (int r = 0; r < samplings->GetRowCount() && row < 0; ++r)
        if (samplings->GetItemData(r) == samplingId)
            row = r;
    if (row < 0)
        row = std::min(std::max(samplingRow, 0), samplings->GetRowCount() - 1);
    if (row < 0)
        return;
    samplings->GoToCell(row, bInSamplings ? samplingCol : 0, true);
    if (bInValues && values->GetRowCount() > 0)
        values->GoToCell(std::min(valueRow, values->GetRowCount() - 1), valueCol, true);
}
