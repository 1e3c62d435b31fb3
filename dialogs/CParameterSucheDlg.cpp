/*
 * Searches the parameter reference list for a name fragment and hands back the code of the entry
 * picked. OnSuchen fills the list box with "code: name" lines, and OnOK cuts the code out of the
 * selected line again, so the list text itself carries the result. Each change of selection
 * updates the default button, and keyPressEvent asks the same GetDefaultButtonId, which keeps the
 * button's look and the effect of Enter in step.
 */
#include "dialogs/CParameterSucheDlg.h"

#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "ui/ResourceIds.h"
#include "ui/WaitCursor.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Message: "Kein Parameter gefunden."
constexpr int kMsgNoParameterFound = 3000;

const QString kListParameter = QStringLiteral("Parameter");
const QString kAttrCode = QStringLiteral("Code");
const QString kAttrText = QStringLiteral("Text");
// Joins the lines in OnSuchen and splits them in OnOK, so both must use the same text. A code must
// not contain it, as the split takes its first occurrence.
const QString kCodeSeparator = QStringLiteral(": ");

} // namespace

CParameterSucheDlg::CParameterSucheDlg(QWidget *parent) : CTemplateDialog(IDD, parent)
{
    // Comes first because the connections below need the bound members. Called from the
    // constructor, it runs this class's version even if a derived class overrides it.
    DoDataExchange();
    if (QAbstractButton *suchen = button(IDC_SUCHEN))
        connect(suchen, &QAbstractButton::clicked, this, &CParameterSucheDlg::OnSuchen);
    if (QAbstractButton *ok = button(ids::IDOK))
        connect(ok, &QAbstractButton::clicked, this, &CParameterSucheDlg::OnOK);
    if (QAbstractButton *cancel = button(ids::IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (mc_Ergebnis) {
        connect(mc_Ergebnis, &QListWidget::itemDoubleClicked, this, &CParameterSucheDlg::OnDblclkErgebnis);
        connect(mc_Ergebnis, &QListWidget::itemSelectionChanged, this, &CParameterSucheDlg::UpdateDefaultButton);
    }
    UpdateDefaultButton();
    if (mc_Suchtext)
        mc_Suchtext->setFocus();
}

void CParameterSucheDlg::DoDataExchange()
{
    mc_Suchtext = edit(IDC_SUCHTEXT);
    mc_Ergebnis = listBox(IDC_ERGEBNIS);
}

int CParameterSucheDlg::DoModal()
{
    return exec() == QDialog::Accepted ? ids::IDOK : ids::IDCANCEL;
}

bool CParameterSucheDlg::FindParameter(QString *code, QWidget *parent)
{
    CParameterSucheDlg dlg(parent);
    if (dlg.DoModal() != ids::IDOK)
        return false;
    if (code)
        *code = dlg.Result();
    return true;
}

QString CParameterSucheDlg::UpperCase(const QString &text)
{
    QString s = text;
    // QString::toUpper would turn "ß" into "SS"; converting single characters keeps the length.
    for (QChar &c : s)
        c = c.toUpper();
    return s;
}

int CParameterSucheDlg::GetDefaultButtonId() const
{
    const bool bSelected = mc_Ergebnis && !mc_Ergebnis->selectedItems().isEmpty();
    return bSelected ? int(ids::IDOK) : int(IDC_SUCHEN);
}

void CParameterSucheDlg::UpdateDefaultButton()
{
    if (QPushButton *b = pushButton(GetDefaultButtonId()))
        b->setDefault(true); // takes the look from the other button
}

void CParameterSucheDlg::keyPressEvent(QKeyEvent *event)
{
    const bool bEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad arrives with the keypad modifier; masking it out makes both Enter
    // keys count alike.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (bEnter && mods == Qt::NoModifier && !qobject_cast<QPushButton *>(focusWidget())) {
        QAbstractButton *b = button(GetDefaultButtonId());
        if (b && b->isVisible() && b->isEnabled())
            b->click();
        // Consumed even if no button could be clicked, so the base class does not act on the same
        // Enter.
        event->accept();
        return;
    }
    CTemplateDialog::keyPressEvent(event);
}

void CParameterSucheDlg::OnSuchen()
{
    if (!mc_Suchtext || !mc_Ergebnis)
        return;
    CWaitCursor wait;
    // Text and names pass through the same conversion. The input is not trimmed, so blanks count,
    // and an empty field matches every entry.
    const QString needle = UpperCase(mc_Suchtext->text());
    mc_Ergebnis->clear();
    // Holds back repainting while items are added; each way out below has to switch it on again.
    mc_Ergebnis->setUpdatesEnabled(false);
    try {
        const QList<xml::Element> entries = ReferenceData().ReferenceEntries(kListParameter);
        for (const xml::Element &entry : entries) {
            // Only the name is searched; the item shows code and name as the list writes them.
            const QString text = entry.getAttribute(kAttrText);
            if (UpperCase(text).contains(needle))
                mc_Ergebnis->addItem(entry.getAttribute(kAttrCode) + kCodeSeparator + text);
        }
    } catch (const xml::Error &e) {
        mc_Ergebnis->setUpdatesEnabled(true);
        Messages().showError(e.description());
        return;
    }
    mc_Ergebnis->setUpdatesEnabled(true);

    if (mc_Ergebnis->count() == 0) {
        mc_Ergebnis->clearSelection();
        UpdateDefaultButton(); // Enter searches again
        Messages().message(kMsgNoParameterFound);
        mc_Suchtext->setFocus();
        return;
    }
    // Selects the first hit, so a second Enter can accept it directly.
    mc_Ergebnis->setCurrentRow(0);
    mc_Ergebnis->setFocus();
    // Enter now accepts the selected parameter.
    UpdateDefaultButton();
}

void CParameterSucheDlg::OnDblclkErgebnis(QListWidgetItem *)
{
    OnOK();
}

void CParameterSucheDlg::OnOK()
{
    if (!mc_Ergebnis)
        return;
    const QList<QListWidgetItem *> selected = mc_Ergebnis->selectedItems();
    if (selected.isEmpty())
        return;
    const QString text = selected.first()->text();
    // "12: Blei: gesamt" gives "12", because the first separator counts. Without a separator, or
    // with nothing before it, the result is empty and the dialog stays open.
    const int sep = int(text.indexOf(kCodeSeparator));
    m_strResult = sep < 0 ? QString() : text.left(sep).trimmed();
    // The base version is called by name, since the overridden accept() leads back here.
    if (!m_strResult.isEmpty())
        QDialog::accept();
}
