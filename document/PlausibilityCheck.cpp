// The plausibility check: header stage over the texts of the header controls, samplings stage
// over the data document. The samplings stage selects the samplings and the values once,
// looks codes up in the indexed reference lists and finds repeated samplings and values
// through hash sets, so that its cost grows linearly with the data set.

#include "document/PlausibilityCheck.h"
#include "document/TextRules.h"

#include "document/FieldFormats.h"
#include "document/ReferenceData.h"
#include "document/SubKeyCatalogue.h"

#include <QHash>
#include <QSet>

#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using namespace TextRules;

namespace {

// Message numbers.
constexpr int kMsgDatumFehlt = 1008;
constexpr int kMsgDatumUngueltig = 1000;
constexpr int kMsgLaborFehlt = 1007;
constexpr int kMsgKeineKennzahlErlaubt = 1005;
constexpr int kMsgNameFehlt = 1006;
constexpr int kMsgKennzahlFehlt = 1009;
constexpr int kMsgKennzahlUngueltig = 1001;
constexpr int kMsgBetreiberFehlt = 1002;
constexpr int kMsgEmpfaengerFehlt = 1003;
constexpr int kMsgBetreffFehlt = 1004;

constexpr int kMsgKeineProbenahme = 1110;
constexpr int kMsgStelleUngueltig = 1100;
constexpr int kMsgPnDatumUngueltig = 1101;
constexpr int kMsgPnDatumVorUeberwachung = 1107;
constexpr int kMsgPnUhrzeitUngueltig = 1102;
constexpr int kMsgMediumFehlt = 1104;
constexpr int kMsgMediumUngueltig = 1108;
constexpr int kMsgGewinnungFehlt = 1105;
constexpr int kMsgGewinnungUngueltig = 1109;
constexpr int kMsgProbenahmeDoppelt = 1106;
constexpr int kMsgKeinMesswert = 1209;

constexpr int kMsgParameterFehlt = 1200;
constexpr int kMsgParameterLaenge = 1207;
constexpr int kMsgParameterUnbekannt = 1206;
constexpr int kMsgVorzeichenB = 1203;
constexpr int kMsgMesswertUngueltig = 1204;
constexpr int kMsgUnterschluesselUngueltig = 1205;
constexpr int kMsgMesswertFehlt = 1202;
constexpr int kMsgParameterDoppelt = 1201;
constexpr int kMsgVorbehandlungUngueltig = 1208;

// What follows the message of an invalid Kennzahl, before the reason.
const QString kReasonLead = QStringLiteral("\n\n=> ");

const QString kTagKopf = QStringLiteral("Kopf");

const QString kAttrStelle = QStringLiteral("Mess_und_Probenahmestelle");
const QString kAttrDatum = QStringLiteral("Probenahme_Datum");
const QString kAttrUhrzeit = QStringLiteral("Probenahme_Uhrzeit");
const QString kAttrMedium = QStringLiteral("Medium");
const QString kAttrGewinnung = QStringLiteral("Probengewinnung");
const QString kAttrParameter = QStringLiteral("Parameter");
const QString kAttrSonderzeichen = QStringLiteral("Sonderzeichen");
const QString kAttrMesswert = QStringLiteral("Messwert");
const QString kAttrVorbehandlung = QStringLiteral("Probenvorbehandlung");
const QString kAttrCode = QStringLiteral("Code");

const QString kListObjArt = QStringLiteral("ObjArt");
const QString kListLabor = QStringLiteral("Labor");
const QString kListMedium = QStringLiteral("Medium");
const QString kListGewinnung = QStringLiteral("Probengewinnung");
const QString kListParameter = QStringLiteral("Parameter");
const QString kListVorbehandlung = QStringLiteral("Probenvorbehandlung");

const QString kSignNotObserved = QStringLiteral("B");


CheckResult HeaderFault(int control, const Outcome &o)
{
    return {o, CheckPlace::header(control)};
}

CheckResult SamplingFault(int row, int column, const Outcome &o)
{
    return {o, CheckPlace::sampling(row, column)};
}

CheckResult ValueFault(int samplingRow, int valueRow, int column, const Outcome &o)
{
    return {o, CheckPlace::value(samplingRow, valueRow, column)};
}

// The samplings (".//P" on the document) and, for each, its values (".//W" on the sampling),
// all in document order. Two selections over the whole document, run once; each value is
// then given to the samplings it lies in by walking up its ancestors.
void CollectSamplings(const xml::Document &doc, QList<xml::Element> &samplings,
                      QList<QList<xml::Element>> &values)
{
    samplings = doc.selectNodes(QStringLiteral(".//P")).elements();
    values = QList<QList<xml::Element>>(samplings.size());
    if (samplings.isEmpty())
        return;
    QHash<const void *, int> indexOf;
    indexOf.reserve(samplings.size());
    for (int n = 0; n < samplings.size(); ++n)
        indexOf.insert(samplings.at(n).raw(), n);
    for (const xml::Element &w : doc.selectNodes(QStringLiteral(".//W")).elements())
        for (xml::Node a = w.parentNode(); !a.isNull(); a = a.parentNode()) {
            const auto it = indexOf.constFind(a.raw());
            if (it != indexOf.constEnd())
                values[*it].append(w);
        }
}

// Key of a set of attribute texts compared exactly; NUL cannot occur in an XML attribute.
QString ExactKey(const QString &a, const QString &b, const QString &c)
{
    return a + QChar(u'\0') + b + QChar(u'\0') + c;
}

// A cheap hash (FNV-1a) for the short codes of a data set; the per-value lookups hash
// tens of thousands of them.
struct TextHash
{
    size_t operator()(const QString &s) const noexcept
    {
        size_t h = 14695981039346656037ull;
        for (const QChar c : s) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct TextPairHash
{
    size_t operator()(const std::pair<QString, QString> &p) const noexcept
    {
        const TextHash hash;
        return hash(p.first) * 31 ^ hash(p.second);
    }
};

struct ParameterFacts
{
    bool bKnown = false;    // the Parameter list has the code
    int nHasSubKeys = -1;   // 1/0 once the catalogue was asked
};

} // namespace

// ---------------------------------------------------------------------------------------------

CheckPlace CheckPlace::header(int control)
{
    CheckPlace p;
    p.kind = Kind::Header;
    p.nControl = control;
    return p;
}

CheckPlace CheckPlace::sampling(int row, int column)
{
    CheckPlace p;
    p.kind = Kind::Sampling;
    p.nSamplingRow = row;
    p.nSamplingColumn = column;
    return p;
}

CheckPlace CheckPlace::value(int samplingRow, int valueRow, int valueColumn)
{
    CheckPlace p;
    p.kind = Kind::Value;
    p.nSamplingRow = samplingRow;
    p.nSamplingColumn = SamplingColumn::Kennzahl;
    p.nValueRow = valueRow;
    p.nValueColumn = valueColumn;
    return p;
}

bool CheckPlace::operator==(const CheckPlace &o) const
{
    return kind == o.kind && nControl == o.nControl && nSamplingRow == o.nSamplingRow
        && nSamplingColumn == o.nSamplingColumn && nValueRow == o.nValueRow
        && nValueColumn == o.nValueColumn;
}

// ---------------------------------------------------------------------------------------------

CheckResult CheckHeader(const HeaderCheckInput &input, const CReferenceData &ref)
{
    using namespace HeaderControl;
    try {
        const QString sDatum = TrimRight(input.sUeberwachungsdatum);
        if (sDatum.isEmpty())
            return HeaderFault(Ueberwachungsdatum, Outcome::message(kMsgDatumFehlt));
        QString sDatumCopy = sDatum; // the control keeps its text
        if (!ValidateDate(sDatumCopy))
            return HeaderFault(Ueberwachungsdatum, Outcome::message(kMsgDatumUngueltig, {sDatum}));

        if (TrimRight(input.sLabor).isEmpty())
            return HeaderFault(Labor, Outcome::message(kMsgLaborFehlt));

        // The kind of object decides whether the object has a name or a Kennzahl. The combo
        // "Art" holds the ObjArt entries in list order, so its index is the entry's index.
        if (!ref.ReferenceList(kListObjArt).isNull()) {
            const QList<xml::Element> kinds = ref.ReferenceEntries(kListObjArt);
            QString sCode;
            if (input.nArtIndex >= 0 && input.nArtIndex < kinds.size())
                sCode = TrimRight(kinds.at(input.nArtIndex).getAttribute(kAttrCode));
            if (sCode.startsWith(QLatin1Char('#')))
                sCode.clear();

            const QString sName = TrimRight(input.sName);
            const QString sKennzahl = TrimRight(input.sKennzahl);
            if (!sCode.isEmpty()) {
                if (!sKennzahl.isEmpty())
                    return HeaderFault(Kennzahl, Outcome::message(kMsgKeineKennzahlErlaubt));
                if (sName.isEmpty())
                    return HeaderFault(Name, Outcome::message(kMsgNameFehlt));
            } else {
                if (sKennzahl.isEmpty())
                    return HeaderFault(Kennzahl, Outcome::message(kMsgKennzahlFehlt));
                QString sReason;
                if (!ValidateKennzahl(sKennzahl, &sReason))
                    return HeaderFault(Kennzahl, Outcome::message(kMsgKennzahlUngueltig, {sKennzahl},
                                                                  kReasonLead + sReason));
            }
        }

        if (TrimRight(input.sBetreiber).isEmpty())
            return HeaderFault(Betreiber, Outcome::message(kMsgBetreiberFehlt));
        if (TrimRight(input.sEmpfaenger).isEmpty())
            return HeaderFault(Empfaenger, Outcome::message(kMsgEmpfaengerFehlt));
        if (TrimRight(input.sBetreff).isEmpty())
            return HeaderFault(Betreff, Outcome::message(kMsgBetreffFehlt));
    } catch (const xml::Error &e) {
        return {Outcome::error(e.description()), CheckPlace()};
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

CheckResult CheckSamplings(xml::Document &doc, const QString &sUeberwachungsdatum,
                           const CReferenceData &ref, const AcceptUnknownParameter &acceptUnknown)
{
    using namespace SamplingColumn;
    try {
        QList<xml::Element> samplings;
        QList<QList<xml::Element>> valuesOf;
        CollectSamplings(doc, samplings, valuesOf);
        if (samplings.isEmpty())
            return {Outcome::message(kMsgKeineProbenahme), CheckPlace()};

        // Measuring point, date and time of the samplings checked so far.
        QSet<QString> seenSamplings;
        seenSamplings.reserve(samplings.size());
        // Parameter and pretreatment of the values of the current sampling checked so far.
        std::unordered_set<std::pair<QString, QString>, TextPairHash> seenValues;
        // What the reference data says about each parameter and pretreatment code, looked up
        // once per code and run (the reference data does not change while the check runs).
        std::unordered_map<QString, ParameterFacts, TextHash> parameterFacts;
        std::unordered_map<QString, bool, TextHash> knownPretreatment;

        for (int n = 0; n < samplings.size(); ++n) {
            xml::Element p = samplings.at(n);

            // Measuring point: the stored text as it stands; a Kennzahl with slashes passes.
            const QString sStelle = p.getAttribute(kAttrStelle);
            QString sReason;
            if (!ValidateKennzahl(sStelle, &sReason))
                return SamplingFault(n, Kennzahl, Outcome::message(kMsgStelleUngueltig, {sStelle},
                                                                   kReasonLead + sReason));

            // Date: valid, then stored in its normalised form, then not before the monitoring.
            const QString sDatumStored = p.getAttribute(kAttrDatum);
            QString sDatum = sDatumStored;
            if (sDatum.isEmpty() || !ValidateDate(sDatum))
                return SamplingFault(n, Datum, Outcome::message(kMsgPnDatumUngueltig, {sDatumStored}));
            if (sDatum != sDatumStored)
                p.setAttribute(kAttrDatum, sDatum);
            if (CompareDates(sUeberwachungsdatum, sDatum) > 0)
                return SamplingFault(n, Datum, Outcome::message(kMsgPnDatumVorUeberwachung,
                                                                {sDatum, sUeberwachungsdatum}));

            // Time: required here, although the field format accepts an empty time.
            const QString sUhrzeitStored = p.getAttribute(kAttrUhrzeit);
            QString sUhrzeit = sUhrzeitStored;
            const bool bTimeValid = ValidateTime(sUhrzeit); // trims in any case
            if (sUhrzeit.isEmpty() || !bTimeValid)
                return SamplingFault(n, Uhrzeit, Outcome::message(kMsgPnUhrzeitUngueltig, {sUhrzeit}));
            if (sUhrzeit != sUhrzeitStored)
                p.setAttribute(kAttrUhrzeit, sUhrzeit);

            const QString sMedium = Trim(p.getAttribute(kAttrMedium));
            if (sMedium.isEmpty())
                return SamplingFault(n, Medium, Outcome::message(kMsgMediumFehlt));
            if (ref.ReferenceEntry(kListMedium, sMedium).isNull())
                return SamplingFault(n, Medium, Outcome::message(kMsgMediumUngueltig, {sMedium}));

            const QString sGewinnung = Trim(p.getAttribute(kAttrGewinnung));
            if (sGewinnung.isEmpty())
                return SamplingFault(n, Probengewinnung, Outcome::message(kMsgGewinnungFehlt));
            if (ref.ReferenceEntry(kListGewinnung, sGewinnung).isNull())
                return SamplingFault(n, Probengewinnung,
                                     Outcome::message(kMsgGewinnungUngueltig, {sGewinnung}));

            // The same sampling twice: exact stored texts, after the normalisations above.
            const QString sSamplingKey = ExactKey(sStelle, sDatum, sUhrzeit);
            if (seenSamplings.contains(sSamplingKey))
                return SamplingFault(n, Kennzahl, Outcome::message(kMsgProbenahmeDoppelt));
            seenSamplings.insert(sSamplingKey);

            const QList<xml::Element> &values = valuesOf.at(n);
            if (values.isEmpty())
                return SamplingFault(n, Kennzahl, Outcome::message(kMsgKeinMesswert));

            seenValues.clear();
            for (int i = 0; i < values.size(); ++i) {
                const xml::Element w = values.at(i);
                const QString sParameterStored = w.getAttribute(kAttrParameter);
                const QString sParameter = Trim(sParameterStored);
                if (sParameter.isEmpty())
                    return ValueFault(n, i, ValueColumn::Parameter, Outcome::message(kMsgParameterFehlt));
                if (sParameter.size() != 4)
                    return ValueFault(n, i, ValueColumn::Parameter,
                                      Outcome::message(kMsgParameterLaenge, {sParameter}));
                auto facts = parameterFacts.find(sParameter);
                if (facts == parameterFacts.end())
                    facts = parameterFacts
                                .emplace(sParameter,
                                         ParameterFacts{!ref.ReferenceEntry(kListParameter, sParameter).isNull()})
                                .first;
                // Asked for every value with an unknown parameter; the answer is not kept.
                if (!facts->second.bKnown
                    && !acceptUnknown(sParameter, CheckPlace::value(n, i, ValueColumn::Parameter)))
                    return ValueFault(n, i, ValueColumn::Parameter, Outcome::silentFailure());

                const QString sMesswert = TrimRight(w.getAttribute(kAttrMesswert));
                const QString sSonderzeichen = TrimRight(w.getAttribute(kAttrSonderzeichen));
                if (!sMesswert.isEmpty()) {
                    if (sSonderzeichen == kSignNotObserved)
                        return ValueFault(n, i, ValueColumn::Messwert, Outcome::message(kMsgVorzeichenB));
                    if (facts->second.nHasSubKeys < 0)
                        facts->second.nHasSubKeys = HasSubKeys(ref, sParameter) ? 1 : 0;
                    if (facts->second.nHasSubKeys == 0) {
                        if (!ValidateMesswert(sMesswert))
                            return ValueFault(n, i, ValueColumn::Messwert,
                                              Outcome::message(kMsgMesswertUngueltig, {sMesswert}));
                    } else if (!ValidateSubKey(ref, sParameter, sMesswert)) {
                        return ValueFault(n, i, ValueColumn::Messwert,
                                          Outcome::message(kMsgUnterschluesselUngueltig, {sMesswert}));
                    }
                } else if (sSonderzeichen != kSignNotObserved) {
                    return ValueFault(n, i, ValueColumn::Messwert, Outcome::message(kMsgMesswertFehlt));
                }

                // The same parameter with the same pretreatment twice: exact stored texts.
                const QString sVorbehandlungStored = w.getAttribute(kAttrVorbehandlung);
                if (!seenValues.emplace(sParameterStored, sVorbehandlungStored).second)
                    return ValueFault(n, i, ValueColumn::Parameter, Outcome::message(kMsgParameterDoppelt));

                // An empty pretreatment is a code like any other: the list must hold it.
                const QString sVorbehandlung = Trim(sVorbehandlungStored);
                auto known = knownPretreatment.find(sVorbehandlung);
                if (known == knownPretreatment.end())
                    known = knownPretreatment
                                .emplace(sVorbehandlung,
                                         !ref.ReferenceEntry(kListVorbehandlung, sVorbehandlung).isNull())
                                .first;
                if (!known->second)
                    return ValueFault(n, i, ValueColumn::Probenvorbehandlung,
                                      Outcome::message(kMsgVorbehandlungUngueltig, {sVorbehandlung}));
            }
        }
    } catch (const xml::Error &e) {
        return {Outcome::error(e.description()), CheckPlace()};
    }
    return {};
}

bool AskAcceptUnknownParameter(const QString &parameter)
{
    return Messages().message(kMsgParameterUnbekannt, {parameter}, MsgButtons::YesNo, MsgIcon::Question)
        == MsgAnswer::Yes;
}

CheckResult CheckPlausibility(const HeaderCheckInput &input, xml::Document &doc,
                              const CReferenceData &ref, const AcceptUnknownParameter &acceptUnknown)
{
    CheckResult r = CheckHeader(input, ref);
    if (!r.passed())
        return r;
    return CheckSamplings(doc, input.sUeberwachungsdatum, ref, acceptUnknown);
}

// ---------------------------------------------------------------------------------------------

HeaderCheckInput HeaderCheckInputFromKopf(const xml::Document &doc, const CReferenceData &ref)
{
    HeaderCheckInput in;
    const xml::Element root = doc.documentElement();
    const xml::Element kopf = root.isNull() ? xml::Element() : root.firstChildElement(kTagKopf);
    if (kopf.isNull())
        return in;

    in.sUeberwachungsdatum = kopf.getAttribute(QStringLiteral("Ueberwachungsdatum"));

    // "Art": the entry with the stored code, else the last one.
    const QList<xml::Element> kinds = ref.ReferenceEntries(kListObjArt);
    const QString sArt = kopf.getAttribute(QStringLiteral("Art_des_ueberwachten_Objekts"));
    in.nArtIndex = int(kinds.size()) - 1;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i).getAttribute(kAttrCode) == sArt) {
            in.nArtIndex = i;
            break;
        }
    }

    QString sKennzahl = kopf.getAttribute(QStringLiteral("Uebergeordnete_Objektkennzahl"));
    FormatKennzahl(sKennzahl);
    in.sKennzahl = sKennzahl;
    in.sName = kopf.getAttribute(QStringLiteral("Bezeichnung"));

    // "Labor": the entry with the stored code, else the first one; the box shows its text.
    const QList<xml::Element> labs = ref.ReferenceEntries(kListLabor);
    if (!labs.isEmpty()) {
        const xml::Element lab = ref.ReferenceEntry(kListLabor, kopf.getAttribute(kListLabor));
        in.sLabor = CReferenceData::ReferenceComboText(lab.isNull() ? labs.first() : lab, false);
    }

    in.sBetreiber = kopf.getAttribute(QStringLiteral("Name_Betreiber_Traeger_Unternehmen"));
    in.sEmpfaenger = kopf.getAttribute(QStringLiteral("Empfaenger"));
    in.sBetreff = kopf.getAttribute(QStringLiteral("Betreff"));
    return in;
}

// ---------------------------------------------------------------------------------------------

QString HeaderControlLabel(int control)
{
    switch (control) {
    case HeaderControl::Ueberwachungsdatum: return QStringLiteral("Überwachungsdatum *");
    case HeaderControl::Labor: return QStringLiteral("Labor *");
    case HeaderControl::Art: return QStringLiteral("Art");
    case HeaderControl::Name: return QStringLiteral("Name");
    case HeaderControl::Kennzahl: return QStringLiteral("Kennzahl *");
    case HeaderControl::Betreiber: return QStringLiteral("Betreiber/Träger/Unternehmen *");
    case HeaderControl::Empfaenger: return QStringLiteral("Empfänger *");
    case HeaderControl::Betreff: return QStringLiteral("Betreff *");
    default: return QString();
    }
}

QString SamplingColumnCaption(int column)
{
    static const char *const captions[] = {
        "lfd.Nr.", "Kennzahl *", "Name der Mess-/Probenahmestelle", "Datum *", "Uhrzeit *",
        "Probennummer", "Medium *", "Probengewinnung *", "Name der Wassergewinnungsanlage",
        "Messprogramm", "Bemerkung"};
    if (column < 0 || column >= int(std::size(captions)))
        return QString();
    return QString::fromUtf8(captions[column]);
}

QString ValueColumnCaption(int column)
{
    static const char *const captions[] = {"lfd.Nr.", "Parameter *", "Sonderzeichen", "Messwert",
                                           "Probenvorbehandlung"};
    if (column < 0 || column >= int(std::size(captions)))
        return QString();
    return QString::fromUtf8(captions[column]);
}

QString DescribeCheckPlace(const CheckPlace &place)
{
    switch (place.kind) {
    case CheckPlace::Kind::Header:
        return QStringLiteral("Feld ") + HeaderControlLabel(place.nControl);
    case CheckPlace::Kind::Sampling:
        return QStringLiteral("Probenahme %1, Spalte %2")
            .arg(place.nSamplingRow + 1)
            .arg(SamplingColumnCaption(place.nSamplingColumn));
    case CheckPlace::Kind::Value:
        return QStringLiteral("Probenahme %1, Messwert %2, Spalte %3")
            .arg(place.nSamplingRow + 1)
            .arg(place.nValueRow + 1)
            .arg(ValueColumnCaption(place.nValueColumn));
    case CheckPlace::Kind::None:
        break;
    }
    return QString();
}
