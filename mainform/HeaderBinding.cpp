// The main form's header binding: the five header lists, Kopf shown in the controls
// (ShowHeader), the controls written into Kopf (header transfer), the object-kind and
// identifier rules, and the controls' texts as the header check reads them.

#include "mainform/CUeberwachungDlg.h"

#include "document/DataSchema.h"
#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/FieldFormats.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "document/ShownHeader.h"
#include "document/xml/Xml.h"
#include "grids/CProbenahmeList.h"
#include "mainform/FormTexts.h"
#include "ui/Accessibility.h"
#include "ui/DocumentUndo.h"
#include "ui/ResourceIds.h"
#include "ui/TextLimit.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

using namespace ids;
using FormTexts::TrimLeft;
using FormTexts::TrimRight;

namespace {

// The header lists, in the order they are filled, with the box that shows each.
struct HeaderListDef
{
    const char *pszXPath;
    int nControl;
    bool bNumber;     // entries get their index as attribute NR
    bool bTrimLeft;   // leading white space is removed from the shown text
};
const HeaderListDef kHeaderLists[] = {
    {"*/ObjArt", IDC_OBJEKTART, true, false},
    {"*/UeArt", IDC_ART_DER_UEBERWACHUNG, true, true},
    {"*/UeAnlass", IDC_ANLASS_DER_UNTERSUCHUNG, true, true},
    {"*/Labor", IDC_LABOR, true, true},
    {"*/Empfaenger", IDC_EMPFAENGER, false, true},
};

// Attributes of Kopf.
const QString kKopf = QStringLiteral("*/Kopf");
const QString kAttrCode = QStringLiteral("Code");
const QString kAttrText = QStringLiteral("Text");
const QString kAttrUeberwachungsdatum = Schema::Name(Schema::Kopf::Ueberwachungsdatum);
const QString kAttrErstesSpeichern = Schema::Name(Schema::Kopf::ErstesSpeichern);
const QString kAttrObjektart = Schema::Name(Schema::Kopf::Objektart);
const QString kAttrKennzahl = Schema::Name(Schema::Kopf::Kennzahl);
const QString kAttrBezeichnung = Schema::Name(Schema::Kopf::Bezeichnung);
const QString kAttrUeArt = Schema::Name(Schema::Kopf::UeArt);
const QString kAttrUeAnlass = Schema::Name(Schema::Kopf::UeAnlass);
const QString kAttrLabor = Schema::Name(Schema::Kopf::Labor);
const QString kAttrBetreiber = Schema::Name(Schema::Kopf::Betreiber);
const QString kAttrAbsender = Schema::Name(Schema::Kopf::Absender);
const QString kAttrEmpfaenger = Schema::Name(Schema::Kopf::Empfaenger);
const QString kAttrBetreff = Schema::Name(Schema::Kopf::Betreff);

// Removes trailing blanks and asterisks (the mark of a mandatory field).
QString WithoutMark(const QString &label)
{
    int n = label.size();
    while (n > 0 && (label.at(n - 1) == QLatin1Char(' ') || label.at(n - 1) == QLatin1Char('*')))
        --n;
    return label.left(n);
}

} // namespace

void CUeberwachungDlg::FillHeaderLists()
{
    CWaitCursor wait;
    const xml::Document &ref = ReferenceData().document();
    for (int list = 0; list < LIST_COUNT; ++list) {
        const HeaderListDef &def = kHeaderLists[list];
        QComboBox *box = comboBox(def.nControl);
        m_ListNodes[list] = xml::Element();
        if (box)
            box->clear();
        const xml::Element node = ref.selectSingleNode(QString::fromLatin1(def.pszXPath));
        if (node.isNull())
            continue;
        m_ListNodes[list] = node;
        const QList<xml::Element> entries = node.childElements();
        for (int i = 0; i < entries.size(); ++i) {
            xml::Element entry = entries.at(i);
            if (def.bNumber)
                entry.setAttribute(QStringLiteral("NR"), QString::number(i));
            QString text = entry.getAttribute(kAttrText);
            if (def.bTrimLeft)
                text = TrimLeft(text);
            if (box)
                box->addItem(text.isEmpty() ? QStringLiteral(" ") : text);
        }
    }
    // The drop-down widths come with the template (1006: 350, 1008: 280, 1020: 220 pixels).
}

// --- header fields -------------------------------------------------------------------------

QString CUeberwachungDlg::EntryCode(HeaderList list, int index) const
{
    if (m_ListNodes[list].isNull() || index < 0)
        return QString();
    const QList<xml::Element> entries = m_ListNodes[list].childElements();
    if (index >= entries.size())
        return QString();
    return entries.at(index).getAttribute(kAttrCode);
}

QString CUeberwachungDlg::ObjectKindCode() const
{
    const QComboBox *art = comboBox(IDC_OBJEKTART);
    const QString code = TrimRight(EntryCode(LIST_OBJART, art ? art->currentIndex() : -1));
    return code.startsWith(QLatin1Char('#')) ? QString() : code;
}

void CUeberwachungDlg::ShowHeader()
{
    // What the controls show is worked out in the core, the same way the batch tool's check
    // sees the header.
    ShownHeader shown;
    if (!ShownHeaderFromKopf(DataDocument(), ReferenceData(), shown))
        return;

    auto select = [this](int control, int index) {
        if (QComboBox *box = comboBox(control))
            box->setCurrentIndex(index < box->count() ? index : -1);
    };

    // Texts from the file are shown whole; the text limits limit only what the user types.
    TextLimit::SetTextWhole(edit(IDC_UEBERWACHUNGSDATUM), shown.sUeberwachungsdatum);
    select(IDC_OBJEKTART, shown.nObjArt);

    QLineEdit *kennzahlEdit = edit(IDC_KENNZAHL);
    if (kennzahlEdit->text() != shown.sKennzahl)
        TextLimit::SetTextWhole(kennzahlEdit, shown.sKennzahl); // runs the identifier change rule
    else
        OnKennzahlChanged();

    TextLimit::SetTextWhole(edit(IDC_BEZEICHNUNG), shown.sBezeichnung);
    select(IDC_ART_DER_UEBERWACHUNG, shown.nUeArt);
    select(IDC_ANLASS_DER_UNTERSUCHUNG, shown.nUeAnlass);
    select(IDC_LABOR, shown.nLabor);

    TextLimit::SetTextWhole(edit(IDC_BETREIBER), shown.sBetreiber);
    TextLimit::SetTextWhole(comboBox(IDC_EMPFAENGER)->lineEdit(), shown.sEmpfaenger);
    TextLimit::SetTextWhole(edit(IDC_BETREFF), shown.sBetreff);

    // Fields show the beginning of a text longer than they are wide.
    for (int id : {IDC_UEBERWACHUNGSDATUM, IDC_BEZEICHNUNG, IDC_KENNZAHL, IDC_BETREIBER, IDC_EMPFAENGER, IDC_BETREFF})
        if (QLineEdit *e = edit(id))
            e->setCursorPosition(0);

    ApplyObjectKindRule();
}

void CUeberwachungDlg::HeaderTransfer()
{
    WriteHeaderInto(DataDocument().selectSingleNode(kKopf), true);
    m_bHeaderEdited = false; // Kopf holds what the fields show
}

void CUeberwachungDlg::OnFocusLeft(const QWidget *w)
{
    static const int kFields[] = {IDC_UEBERWACHUNGSDATUM, IDC_OBJEKTART, IDC_KENNZAHL, IDC_BEZEICHNUNG,
                                  IDC_ART_DER_UEBERWACHUNG, IDC_ANLASS_DER_UNTERSUCHUNG, IDC_LABOR,
                                  IDC_BETREIBER, IDC_EMPFAENGER, IDC_BETREFF};
    for (int id : kFields) {
        const QWidget *field = control(id);
        if (field && (w == field || field->isAncestorOf(w))) {
            CommitHeaderEdit();
            return;
        }
    }
}

void CUeberwachungDlg::CommitHeaderEdit()
{
    if (!m_bInitialised || !m_bHeaderEdited || !m_pUndo)
        return;
    // What was changed before is a step of its own; the header edit is the next one, so that
    // undo takes back the latest change first.
    m_pUndo->checkpoint();
    runGuarded([this] { HeaderTransfer(); });
    m_pUndo->checkpoint();
}

void CUeberwachungDlg::WriteHeaderInto(xml::Element kopf, bool bUpdateControls)
{
    if (kopf.isNull())
        return;

    auto setCode = [this, &kopf](const QString &attribute, HeaderList list, int control) {
        if (m_ListNodes[list].isNull())
            return; // without its list the attribute stays as it is
        const QComboBox *box = comboBox(control);
        kopf.setAttribute(attribute, EntryCode(list, box ? box->currentIndex() : -1).trimmed());
    };

    QLineEdit *datumEdit = edit(IDC_UEBERWACHUNGSDATUM);
    QString datum = datumEdit->text();
    QString stored = datum;
    if (ValidateDate(stored)) {
        if (stored != datum && bUpdateControls)
            datumEdit->setText(stored);
        datum = stored;
    }
    kopf.setAttribute(kAttrUeberwachungsdatum, datum);
    kopf.setAttribute(kAttrErstesSpeichern, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    setCode(kAttrObjektart, LIST_OBJART, IDC_OBJEKTART);
    kopf.setAttribute(kAttrKennzahl, edit(IDC_KENNZAHL)->text().remove(QLatin1Char('/')));
    kopf.setAttribute(kAttrBezeichnung, edit(IDC_BEZEICHNUNG)->text());
    setCode(kAttrUeArt, LIST_UEART, IDC_ART_DER_UEBERWACHUNG);
    setCode(kAttrUeAnlass, LIST_UEANLASS, IDC_ANLASS_DER_UNTERSUCHUNG);
    setCode(kAttrLabor, LIST_LABOR, IDC_LABOR);
    const QString betreiber = edit(IDC_BETREIBER)->text();
    kopf.setAttribute(kAttrBetreiber, betreiber);
    kopf.setAttribute(kAttrAbsender, betreiber);
    kopf.setAttribute(kAttrEmpfaenger, comboBox(IDC_EMPFAENGER)->currentText());
    kopf.setAttribute(kAttrBetreff, edit(IDC_BETREFF)->text());
    ExchangeDocument::BlankNonXmlCharacters(kopf);
}

void CUeberwachungDlg::ApplyObjectKindRule()
{
    const bool bKennzahl = ObjectKindCode().isEmpty();
    if (QLabel *l = label(IDC_LABEL_KENNZAHL))
        SetLabelText(l, WithoutMark(l->text()) + (bKennzahl ? QStringLiteral(" *") : QString()));
    if (QLabel *l = label(IDC_LABEL_NAME))
        SetLabelText(l, WithoutMark(l->text()) + (bKennzahl ? QString() : QStringLiteral(" *")));
}

void CUeberwachungDlg::OnKennzahlChanged()
{
    if (CProbenahmeList *samplings = ProbenahmeList())
        samplings->ShowPlantNameColumn(edit(IDC_KENNZAHL)->text().trimmed().isEmpty());
}

void CUeberwachungDlg::OnKennzahlKillFocus()
{
    QLineEdit *e = edit(IDC_KENNZAHL);
    QString text = e->text();
    if (FormatKennzahl(text) && text != e->text())
        e->setText(text);
}

HeaderCheckInput CUeberwachungDlg::HeaderInput() const
{
    HeaderCheckInput in;
    in.sUeberwachungsdatum = edit(IDC_UEBERWACHUNGSDATUM)->text();
    const QComboBox *labor = comboBox(IDC_LABOR);
    in.sLabor = labor->currentIndex() >= 0 ? labor->currentText() : QString();
    in.nArtIndex = comboBox(IDC_OBJEKTART)->currentIndex();
    in.sName = edit(IDC_BEZEICHNUNG)->text();
    in.sKennzahl = edit(IDC_KENNZAHL)->text();
    in.sBetreiber = edit(IDC_BETREIBER)->text();
    in.sEmpfaenger = comboBox(IDC_EMPFAENGER)->currentText();
    in.sBetreff = edit(IDC_BETREFF)->text();
    return in;
}
