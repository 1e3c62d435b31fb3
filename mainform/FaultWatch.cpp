/*
 * Runs the plausibility check over the whole data set after edits and turns its results into marks
 * on header fields and grid cells. Edit signals of the header controls and both grids lead to
 * Schedule, which restarts one timer; its timeout calls RunNow. RunNow checks a copy of the
 * document, filters the faults by m_bEveryFault, collects their texts per control or cell and
 * hands them to the field and grid marks. A run that gets past its first test replaces the earlier
 * marks and then announces the new list.
 */
#include "mainform/FaultWatch.h"

#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"
#include "grids/CMesswertList.h"
#include "grids/CProbenahmeList.h"
#include "grids/FaultMarks.h"
#include "mainform/CUeberwachungDlg.h"
#include "ui/FieldMark.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTimer>

namespace {

// How long the edits must pause before the check runs again.
constexpr int kPauseMs = 300;

// The header controls the check names.
const int kHeaderControls[] = {HeaderControl::Ueberwachungsdatum, HeaderControl::Labor, HeaderControl::Betreiber,
                               HeaderControl::Betreff, HeaderControl::Art, HeaderControl::Name,
                               HeaderControl::Kennzahl, HeaderControl::Empfaenger};

} // namespace

// The form's controls and grids must exist by now, because their signals are connected here once.
CFaultWatch::CFaultWatch(CUeberwachungDlg *form) : QObject(form), m_pForm(form), m_pTimer(new QTimer(this))
{
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kPauseMs);
    connect(m_pTimer, &QTimer::timeout, this, &CFaultWatch::RunNow);

    for (int id : kHeaderControls) {
        QWidget *w = form->control(id);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::editingFinished, this, &CFaultWatch::Schedule);
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            // This signal also comes when code changes the index, so filling the header schedules
            // a check too.
            connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, &CFaultWatch::Schedule);
            if (c->lineEdit())
                connect(c->lineEdit(), &QLineEdit::editingFinished, this, &CFaultWatch::Schedule);
        }
    }
    CProbenahmeList *samplings = form->ProbenahmeList();
    CMesswertList *values = form->MesswertList();
    if (samplings) {
        // The pointer isn't kept; RunNow finds the marks again from the grid through
        // CGridMarks::Of.
        new CGridMarks(samplings);
        connect(samplings, &CEditListCtrl::DataChanged, this, &CFaultWatch::Schedule);
    }
    if (values) {
        auto *marks = new CGridMarks(values);
        connect(values, &CEditListCtrl::DataChanged, this, &CFaultWatch::Schedule);
        // Sub-keys: the parameter that takes one shows a tab, its value explains its code.
        marks->SetSubKeyTab([values](int row, int col) {
            return col == ValueColumn::Parameter
                && HasSubKeys(CMesswertList::ParameterCode(values->GetItemText(row, col)));
        });
        marks->SetExplainer([values](int row, int col) {
            if (col != ValueColumn::Messwert)
                return QString();
            // The same value can mean something else under another parameter, so the code comes
            // from the Parameter cell of the same row.
            const QString parameter = CMesswertList::ParameterCode(values->GetItemText(row, ValueColumn::Parameter));
            return SubKeyMeaning(ReferenceData(), parameter, values->GetItemText(row, col));
        });
    }
}

void CFaultWatch::Schedule()
{
    // Starting a running timer begins the interval anew: edits at 0 and 200 ms give one check at
    // about 500 ms.
    m_pTimer->start();
}

bool CFaultWatch::IsScheduled() const
{
    return m_pTimer->isActive();
}

bool CFaultWatch::IsFormatFault(int nMessage)
{
    switch (nMessage) {
    case 1000: // monitoring date
    case 1001: // Kennzahl of the object
    case 1100: // Kennzahl of the measuring point
    case 1101: // sampling date
    case 1102: // sampling time
    case 1206: // unknown parameter
    case 1207: // parameter not a four-digit number
        return true;
    default:
        return false;
    }
}

QString CFaultWatch::MarkText(const Outcome &outcome)
{
    if (outcome.nMessage == 0)
        return outcome.sError;
    QString text = outcome.text();
    if (outcome.nMessage == 1206)
        text = text.section(QLatin1Char('\n'), 0, 0);
    return text;
}

void CFaultWatch::RunNow()
{
    // A direct call makes a pending run needless; without the stop the check would run twice.
    m_pTimer->stop();
    // Leaving here keeps the old marks and fault list and emits nothing.
    if (!m_pForm->IsInitialised() || DataDocument().documentElement().isNull())
        return;
    // On a copy: the check writes the stored form of dates and times into what it checks.
    xml::Document copy;
    QList<CheckResult> faults;
    try {
        // If the copy can't be loaded, the list stays empty and the marks are cleared below.
        if (copy.loadBytes(DataDocument().toBytes()))
            faults = CheckPlausibilityAll(m_pForm->HeaderInput(), copy, ReferenceData());
    } catch (const xml::Error &) {
        faults.clear(); // nothing to mark; the commands report such errors themselves
    }
    QList<CheckResult> shown;
    for (const CheckResult &f : faults)
        if (!f.outcome.isError() && (m_bEveryFault || IsFormatFault(f.outcome.nMessage)))
            shown << f;

    // The rows of the check are the P elements in document order and their W elements.
    QHash<CGridMarks::Key, QString> samplingMarks, valueMarks;
    QHash<int, QString> headerMarks;
    if (!shown.isEmpty()) {
        const xml::NodeList samplings = copy.selectNodes(QStringLiteral("//P"));
        const auto idOf = [](const xml::Element &e) { return e.getAttribute(QStringLiteral("ID")).toUInt(); };
        for (const CheckResult &f : shown) {
            const CheckPlace &p = f.place;
            const QString text = MarkText(f.outcome);
            // Several faults of one place share a mark, one below the other: "a" followed by "b"
            // gives "a\nb".
            const auto add = [&text](QString &slot) { slot = slot.isEmpty() ? text : slot + QLatin1Char('\n') + text; };
            if (p.kind == CheckPlace::Kind::Header) {
                add(headerMarks[p.nControl]);
                continue;
            }
            // A fault whose row isn't found gets no mark but stays in the list that is emitted.
            if (p.nSamplingRow < 0 || p.nSamplingRow >= samplings.size())
                continue;
            const xml::Element sampling(samplings.node(p.nSamplingRow));
            if (p.kind == CheckPlace::Kind::Sampling) {
                add(samplingMarks[CGridMarks::Key(idOf(sampling), p.nSamplingColumn)]);
            } else if (p.kind == CheckPlace::Kind::Value) {
                // Value rows count within their sampling, so nValueRow 2 is the third W below this
                // P.
                const xml::NodeList values = sampling.selectNodes(QStringLiteral(".//W"));
                if (p.nValueRow >= 0 && p.nValueRow < values.size())
                    add(valueMarks[CGridMarks::Key(idOf(xml::Element(values.node(p.nValueRow))), p.nValueColumn)]);
            }
        }
    }
    // Controls without a fault are cleared explicitly, otherwise a corrected field would keep its
    // old mark.
    for (int id : kHeaderControls) {
        QWidget *w = m_pForm->control(id);
        if (headerMarks.contains(id))
            CFieldMark::Set(w, headerMarks.value(id));
        else
            CFieldMark::Clear(w);
    }
    if (CGridMarks *marks = CGridMarks::Of(m_pForm->SamplingsGrid()))
        marks->SetFaults(samplingMarks);
    // This set covers the values of every sampling, keyed by ID rather than by row.
    if (CGridMarks *marks = CGridMarks::Of(m_pForm->ValuesGrid()))
        marks->SetFaults(valueMarks);
    // Stored before the signal, so that a slot calling Faults() sees the list it was sent.
    m_Faults = shown;
    emit faultsChanged(m_Faults);
}
