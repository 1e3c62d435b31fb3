// The plausibility check: header stage over the texts of the header controls, samplings stage
// over the data document. Every step of both stages is one row of the rule table below; a
// runner walks the table either until the first fault (the check of "Prüfen" and the export)
// or on to the end, collecting every fault (the full check). The samplings stage finds the
// samplings and their values in one walk over the document, reads each element's attributes in
// one pass, looks each code up once per run in the indexed reference lists and finds repeated
// samplings and values through hashes, so that its cost grows linearly with the data set.

#include "document/PlausibilityCheck.h"
#include "document/Messages.h"
#include "document/TextRules.h"

#include "document/FieldFormats.h"
#include "document/ReferenceData.h"
#include "document/ShownHeader.h"
#include "document/SubKeyCatalogue.h"

#include <QHash>
#include <QSet>

#include <iterator>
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

const QString kAttrStelle = Schema::Name(Schema::P::Stelle);
const QString kAttrDatum = Schema::Name(Schema::P::Datum);
const QString kAttrUhrzeit = Schema::Name(Schema::P::Uhrzeit);
const QString kAttrMedium = Schema::Name(Schema::P::Medium);
const QString kAttrGewinnung = Schema::Name(Schema::P::Probengewinnung);
const QString kAttrParameter = Schema::Name(Schema::W::Parameter);
const QString kAttrSonderzeichen = Schema::Name(Schema::W::Sonderzeichen);
const QString kAttrMesswert = Schema::Name(Schema::W::Messwert);
const QString kAttrVorbehandlung = Schema::Name(Schema::W::Probenvorbehandlung);
const QString kAttrCode = Schema::Name(Schema::kCode);

const QString kListObjArt = Schema::Name(Schema::List::ObjArt);
const QString kListLabor = Schema::Name(Schema::List::Labor);
const QString kListMedium = Schema::Name(Schema::List::Medium);
const QString kListGewinnung = Schema::Name(Schema::List::Probengewinnung);
const QString kListParameter = Schema::Name(Schema::List::Parameter);
const QString kListVorbehandlung = Schema::Name(Schema::List::Probenvorbehandlung);

const QString kSignNotObserved = QStringLiteral("B");

// The attributes the check reads, in UTF-8 for reading each element's attributes in one pass.
const QByteArray kAttrStelle8 = kAttrStelle.toUtf8();
const QByteArray kAttrDatum8 = kAttrDatum.toUtf8();
const QByteArray kAttrUhrzeit8 = kAttrUhrzeit.toUtf8();
const QByteArray kAttrMedium8 = kAttrMedium.toUtf8();
const QByteArray kAttrGewinnung8 = kAttrGewinnung.toUtf8();
const char *const kSamplingAttributes[] = {kAttrStelle8.constData(), kAttrDatum8.constData(),
                                           kAttrUhrzeit8.constData(), kAttrMedium8.constData(),
                                           kAttrGewinnung8.constData()};
const QByteArray kAttrParameter8 = kAttrParameter.toUtf8();
const QByteArray kAttrMesswert8 = kAttrMesswert.toUtf8();
const QByteArray kAttrSonderzeichen8 = kAttrSonderzeichen.toUtf8();
const QByteArray kAttrVorbehandlung8 = kAttrVorbehandlung.toUtf8();
const char *const kValueAttributes[] = {kAttrParameter8.constData(), kAttrMesswert8.constData(),
                                        kAttrSonderzeichen8.constData(), kAttrVorbehandlung8.constData()};

// Key of a set of attribute texts compared exactly; NUL cannot occur in an XML attribute.
QString ExactKey(const QString &a, const QString &b, const QString &c = QString())
{
    return a + QChar(u'\0') + b + QChar(u'\0') + c;
}

struct ParameterFacts
{
    bool bKnown = false;    // the Parameter list has the code
    int nHasSubKeys = -1;   // 1/0 once the catalogue was asked
};

// ---- what the rules read ---------------------------------------------------------------------

// Everything the rules look at: the header texts, the sampling and the value under test with
// the attribute texts read once, and what the run has seen so far.
struct CheckContext
{
    explicit CheckContext(const CReferenceData &r) : ref(r) {}

    const CReferenceData &ref;

    // Header: the texts without trailing white space, and the kind of object.
    QString sDatum, sLabor, sName, sKennzahl, sBetreiber, sEmpfaenger, sBetreff;
    bool bObjArtList = false; // without the ObjArt list the kind of object is not checked
    QString sObjArtCode;      // "" for an object with a Kennzahl

    // Samplings: the text of control 1007 as read, and the sampling under test (number n).
    QString sUeberwachungsdatum;
    // The samplings (every P of the document) and, for each, its values (every W below it, also
    // below a sampling nested in it), all in document order.
    const xml::ElementGroups *pSamplings = nullptr;
    int n = -1;
    xml::Element p;
    qsizetype nValues = 0; // of the sampling under test
    QString sStelle, sDatumStored, sPnDatum, sUhrzeitStored, sUhrzeit, sMedium, sGewinnung;
    // Measuring point, date and time of the samplings met so far with a valid key.
    QSet<QString> seenSamplings;

    // Values: the value under test (number i of the sampling).
    int i = -1;
    xml::Element w;
    QString sParameterStored, sParameter, sMesswert, sSonderzeichen, sVorbehandlungStored;
    // Parameter and pretreatment (exact stored texts) of the values met so far, each with the
    // number of the last sampling it was met in, counted from 1 (0: new): met in this sampling
    // when that is n + 1.
    QHash<std::pair<QString, QString>, int> seenValues;

    // What the reference data says about each parameter and pretreatment code, looked up once
    // per code and run (the reference data does not change while the check runs).
    QHash<QString, ParameterFacts> parameterFacts;
    QHash<QString, bool> knownPretreatment;
    // The facts of the current value's parameter once looked up (no insertion into
    // parameterFacts follows before the next value, so the pointer stays valid).
    ParameterFacts *pFacts = nullptr;

    void setHeader(const HeaderCheckInput &in)
    {
        sDatum = TrimRight(in.sUeberwachungsdatum);
        sLabor = TrimRight(in.sLabor);
        sName = TrimRight(in.sName);
        sKennzahl = TrimRight(in.sKennzahl);
        sBetreiber = TrimRight(in.sBetreiber);
        sEmpfaenger = TrimRight(in.sEmpfaenger);
        sBetreff = TrimRight(in.sBetreff);
        // The combo "Art" holds the ObjArt entries in list order, so its index is the entry's.
        bObjArtList = !ref.ReferenceList(kListObjArt).isNull();
        sObjArtCode.clear();
        if (bObjArtList) {
            const QList<xml::Element> kinds = ref.ReferenceEntries(kListObjArt);
            if (in.nArtIndex >= 0 && in.nArtIndex < kinds.size())
                sObjArtCode = TrimRight(kinds.at(in.nArtIndex).getAttribute(kAttrCode));
            if (sObjArtCode.startsWith(QLatin1Char('#')))
                sObjArtCode.clear();
        }
    }

    void setSampling(int number)
    {
        n = number;
        p = pSamplings->outers.at(n);
        nValues = pSamplings->innerCount(n);
        QString texts[std::size(kSamplingAttributes)];
        p.getAttributes(kSamplingAttributes, texts, int(std::size(kSamplingAttributes)));
        sStelle = std::move(texts[0]);
        sDatumStored = std::move(texts[1]);
        sUhrzeitStored = std::move(texts[2]);
        sMedium = Trim(texts[3]);
        sGewinnung = Trim(texts[4]);
        sPnDatum.clear();
        sUhrzeit.clear();
    }

    void setValue(int number)
    {
        i = number;
        w = pSamplings->inner(n, i);
        QString texts[std::size(kValueAttributes)];
        w.getAttributes(kValueAttributes, texts, int(std::size(kValueAttributes)));
        sParameterStored = std::move(texts[0]);
        sParameter = Trim(sParameterStored);
        sMesswert = TrimRight(texts[1]);
        sSonderzeichen = TrimRight(texts[2]);
        sVorbehandlungStored = std::move(texts[3]);
        pFacts = nullptr;
    }

    ParameterFacts &parameter()
    {
        if (pFacts)
            return *pFacts;
        auto facts = parameterFacts.find(sParameter);
        if (facts == parameterFacts.end())
            facts = parameterFacts.insert(sParameter,
                                          ParameterFacts{!ref.ReferenceEntry(kListParameter, sParameter).isNull()});
        pFacts = &*facts;
        return *pFacts;
    }

    bool parameterHasSubKeys()
    {
        ParameterFacts &facts = parameter();
        if (facts.nHasSubKeys < 0)
            facts.nHasSubKeys = HasSubKeys(ref, sParameter) ? 1 : 0;
        return facts.nHasSubKeys == 1;
    }
};

// ---- the rules ------------------------------------------------------------------------------

// The steps in the order the check takes them.
enum Step {
    H1, H2, H3, H4, H5, H6, H7, H8, H9, H10,
    S0, S1, S2, S2a, S3, S4, S4a, S5, S5a, S6, S7,
    V1, V2, V3, V4, V5, V6, V7, V8, V9,
    kStepCount
};
using Steps = quint32;
static_assert(kStepCount <= 32, "one bit per step");
constexpr Steps Bit(Step s)
{
    return Steps(1) << s;
}

// What a rule is about: the header, the data set as a whole, one sampling, one value.
enum class Scope { Header, DataSet, Sampling, Value };

const Outcome kPass;

// Header.
Outcome DatumFehlt(CheckContext &c)
{
    return c.sDatum.isEmpty() ? Outcome::message(kMsgDatumFehlt) : kPass;
}
Outcome DatumUngueltig(CheckContext &c)
{
    QString copy = c.sDatum; // the control keeps its text
    return ValidateDate(copy) ? kPass : Outcome::message(kMsgDatumUngueltig, {c.sDatum});
}
Outcome LaborFehlt(CheckContext &c)
{
    return c.sLabor.isEmpty() ? Outcome::message(kMsgLaborFehlt) : kPass;
}
// The kind of object decides whether the object has a name or a Kennzahl.
bool NamedObject(const CheckContext &c)
{
    return c.bObjArtList && !c.sObjArtCode.isEmpty();
}
bool IdentifiedObject(const CheckContext &c)
{
    return c.bObjArtList && c.sObjArtCode.isEmpty();
}
Outcome KeineKennzahlErlaubt(CheckContext &c)
{
    return NamedObject(c) && !c.sKennzahl.isEmpty() ? Outcome::message(kMsgKeineKennzahlErlaubt) : kPass;
}
Outcome NameFehlt(CheckContext &c)
{
    return NamedObject(c) && c.sName.isEmpty() ? Outcome::message(kMsgNameFehlt) : kPass;
}
Outcome KennzahlFehlt(CheckContext &c)
{
    return IdentifiedObject(c) && c.sKennzahl.isEmpty() ? Outcome::message(kMsgKennzahlFehlt) : kPass;
}
Outcome KennzahlUngueltig(CheckContext &c)
{
    QString sReason;
    if (!IdentifiedObject(c) || ValidateKennzahl(c.sKennzahl, &sReason))
        return kPass;
    return Outcome::message(kMsgKennzahlUngueltig, {c.sKennzahl}, kReasonLead + sReason);
}
Outcome BetreiberFehlt(CheckContext &c)
{
    return c.sBetreiber.isEmpty() ? Outcome::message(kMsgBetreiberFehlt) : kPass;
}
Outcome EmpfaengerFehlt(CheckContext &c)
{
    return c.sEmpfaenger.isEmpty() ? Outcome::message(kMsgEmpfaengerFehlt) : kPass;
}
Outcome BetreffFehlt(CheckContext &c)
{
    return c.sBetreff.isEmpty() ? Outcome::message(kMsgBetreffFehlt) : kPass;
}

// The data set.
Outcome KeineProbenahme(CheckContext &c)
{
    return c.pSamplings->outers.isEmpty() ? Outcome::message(kMsgKeineProbenahme) : kPass;
}

// A sampling.
Outcome StelleUngueltig(CheckContext &c)
{
    // The stored text as it stands; a Kennzahl with slashes passes.
    QString sReason;
    if (ValidateKennzahl(c.sStelle, &sReason))
        return kPass;
    return Outcome::message(kMsgStelleUngueltig, {c.sStelle}, kReasonLead + sReason);
}
Outcome PnDatumUngueltig(CheckContext &c)
{
    // Valid, then stored in its normalised form.
    QString sDatum = c.sDatumStored;
    if (sDatum.isEmpty() || !ValidateDate(sDatum))
        return Outcome::message(kMsgPnDatumUngueltig, {c.sDatumStored});
    if (sDatum != c.sDatumStored)
        c.p.setAttribute(kAttrDatum, sDatum);
    c.sPnDatum = sDatum;
    return kPass;
}
Outcome PnDatumVorUeberwachung(CheckContext &c)
{
    if (CompareDates(c.sUeberwachungsdatum, c.sPnDatum) > 0)
        return Outcome::message(kMsgPnDatumVorUeberwachung, {c.sPnDatum, c.sUeberwachungsdatum});
    return kPass;
}
Outcome PnUhrzeitUngueltig(CheckContext &c)
{
    // Required here, although the field format accepts an empty time.
    QString sUhrzeit = c.sUhrzeitStored;
    const bool bValid = ValidateTime(sUhrzeit); // trims in any case
    if (sUhrzeit.isEmpty() || !bValid)
        return Outcome::message(kMsgPnUhrzeitUngueltig, {sUhrzeit});
    if (sUhrzeit != c.sUhrzeitStored)
        c.p.setAttribute(kAttrUhrzeit, sUhrzeit);
    c.sUhrzeit = sUhrzeit;
    return kPass;
}
Outcome MediumFehlt(CheckContext &c)
{
    return c.sMedium.isEmpty() ? Outcome::message(kMsgMediumFehlt) : kPass;
}
Outcome MediumUngueltig(CheckContext &c)
{
    return c.ref.ReferenceEntry(kListMedium, c.sMedium).isNull()
        ? Outcome::message(kMsgMediumUngueltig, {c.sMedium})
        : kPass;
}
Outcome GewinnungFehlt(CheckContext &c)
{
    return c.sGewinnung.isEmpty() ? Outcome::message(kMsgGewinnungFehlt) : kPass;
}
Outcome GewinnungUngueltig(CheckContext &c)
{
    return c.ref.ReferenceEntry(kListGewinnung, c.sGewinnung).isNull()
        ? Outcome::message(kMsgGewinnungUngueltig, {c.sGewinnung})
        : kPass;
}
Outcome ProbenahmeDoppelt(CheckContext &c)
{
    // Exact stored texts, after the normalisations of date and time.
    const QString sKey = ExactKey(c.sStelle, c.sPnDatum, c.sUhrzeit);
    const qsizetype nBefore = c.seenSamplings.size();
    c.seenSamplings.insert(sKey);
    return c.seenSamplings.size() == nBefore ? Outcome::message(kMsgProbenahmeDoppelt) : kPass;
}
Outcome KeinMesswert(CheckContext &c)
{
    return c.nValues == 0 ? Outcome::message(kMsgKeinMesswert) : kPass;
}

// A value.
Outcome ParameterFehlt(CheckContext &c)
{
    return c.sParameter.isEmpty() ? Outcome::message(kMsgParameterFehlt) : kPass;
}
Outcome ParameterLaenge(CheckContext &c)
{
    return c.sParameter.size() != 4 ? Outcome::message(kMsgParameterLaenge, {c.sParameter}) : kPass;
}
Outcome ParameterUnbekannt(CheckContext &c)
{
    return c.parameter().bKnown ? kPass : Outcome::message(kMsgParameterUnbekannt, {c.sParameter});
}
// With a value, the sign "B" comes first and then either the number or the sub-key; without a
// value only the sign is looked at.
Outcome VorzeichenB(CheckContext &c)
{
    return !c.sMesswert.isEmpty() && c.sSonderzeichen == kSignNotObserved ? Outcome::message(kMsgVorzeichenB)
                                                                          : kPass;
}
Outcome MesswertUngueltig(CheckContext &c)
{
    if (c.sMesswert.isEmpty() || c.parameterHasSubKeys() || ValidateMesswert(c.sMesswert))
        return kPass;
    return Outcome::message(kMsgMesswertUngueltig, {c.sMesswert});
}
Outcome UnterschluesselUngueltig(CheckContext &c)
{
    if (c.sMesswert.isEmpty() || !c.parameterHasSubKeys() || ValidateSubKey(c.ref, c.sParameter, c.sMesswert))
        return kPass;
    return Outcome::message(kMsgUnterschluesselUngueltig, {c.sMesswert});
}
Outcome MesswertFehlt(CheckContext &c)
{
    return c.sMesswert.isEmpty() && c.sSonderzeichen != kSignNotObserved ? Outcome::message(kMsgMesswertFehlt)
                                                                         : kPass;
}
Outcome ParameterDoppelt(CheckContext &c)
{
    // The same parameter with the same pretreatment twice: exact stored texts.
    int &nLastSampling = c.seenValues[std::pair(c.sParameterStored, c.sVorbehandlungStored)];
    const bool bSeen = nLastSampling == c.n + 1;
    nLastSampling = c.n + 1;
    return bSeen ? Outcome::message(kMsgParameterDoppelt) : kPass;
}
Outcome VorbehandlungUngueltig(CheckContext &c)
{
    // An empty pretreatment is a code like any other: the list must hold it.
    const QString sVorbehandlung = Trim(c.sVorbehandlungStored);
    auto known = c.knownPretreatment.find(sVorbehandlung);
    if (known == c.knownPretreatment.end())
        known = c.knownPretreatment.insert(sVorbehandlung,
                                           !c.ref.ReferenceEntry(kListVorbehandlung, sVorbehandlung).isNull());
    return *known ? kPass : Outcome::message(kMsgVorbehandlungUngueltig, {sVorbehandlung});
}

struct Rule
{
    Step step;
    Scope scope;
    int nPlace;        // Header: the control; Sampling, Value: the column; DataSet: none
    // Steps whose fault makes this rule's fault a mere consequence: the full check skips it
    // after any of them (the check that stops at the first fault never gets that far).
    Steps nSkipAfter;
    Outcome (*test)(CheckContext &);
};

// The rule table: every step of both stages in the order the check takes them.
constexpr Rule kRules[] = {
    {H1, Scope::Header, HeaderControl::Ueberwachungsdatum, 0, DatumFehlt},
    {H2, Scope::Header, HeaderControl::Ueberwachungsdatum, Bit(H1), DatumUngueltig},
    {H3, Scope::Header, HeaderControl::Labor, 0, LaborFehlt},
    {H4, Scope::Header, HeaderControl::Kennzahl, 0, KeineKennzahlErlaubt},
    {H5, Scope::Header, HeaderControl::Name, 0, NameFehlt},
    {H6, Scope::Header, HeaderControl::Kennzahl, 0, KennzahlFehlt},
    {H7, Scope::Header, HeaderControl::Kennzahl, Bit(H6), KennzahlUngueltig},
    {H8, Scope::Header, HeaderControl::Betreiber, 0, BetreiberFehlt},
    {H9, Scope::Header, HeaderControl::Empfaenger, 0, EmpfaengerFehlt},
    {H10, Scope::Header, HeaderControl::Betreff, 0, BetreffFehlt},

    {S0, Scope::DataSet, 0, 0, KeineProbenahme},

    {S1, Scope::Sampling, SamplingColumn::Kennzahl, 0, StelleUngueltig},
    {S2, Scope::Sampling, SamplingColumn::Datum, 0, PnDatumUngueltig},
    // The monitoring date must be valid to compare with.
    {S2a, Scope::Sampling, SamplingColumn::Datum, Bit(S2) | Bit(H1) | Bit(H2), PnDatumVorUeberwachung},
    {S3, Scope::Sampling, SamplingColumn::Uhrzeit, 0, PnUhrzeitUngueltig},
    {S4, Scope::Sampling, SamplingColumn::Medium, 0, MediumFehlt},
    {S4a, Scope::Sampling, SamplingColumn::Medium, Bit(S4), MediumUngueltig},
    {S5, Scope::Sampling, SamplingColumn::Probengewinnung, 0, GewinnungFehlt},
    {S5a, Scope::Sampling, SamplingColumn::Probengewinnung, Bit(S5), GewinnungUngueltig},
    // The key of a sampling is its measuring point, date and time: all three must be valid.
    {S6, Scope::Sampling, SamplingColumn::Kennzahl, Bit(S1) | Bit(S2) | Bit(S3), ProbenahmeDoppelt},
    {S7, Scope::Sampling, SamplingColumn::Kennzahl, 0, KeinMesswert},

    {V1, Scope::Value, ValueColumn::Parameter, 0, ParameterFehlt},
    {V2, Scope::Value, ValueColumn::Parameter, Bit(V1), ParameterLaenge},
    // The question: the first-fault check asks it, the full check lists it and goes on.
    {V3, Scope::Value, ValueColumn::Parameter, Bit(V1) | Bit(V2), ParameterUnbekannt},
    {V4, Scope::Value, ValueColumn::Messwert, 0, VorzeichenB},
    // Number or sub-key depends on the parameter; a value beside "B" is wrong as such.
    {V5, Scope::Value, ValueColumn::Messwert, Bit(V1) | Bit(V2) | Bit(V4), MesswertUngueltig},
    {V6, Scope::Value, ValueColumn::Messwert, Bit(V1) | Bit(V2) | Bit(V4), UnterschluesselUngueltig},
    {V7, Scope::Value, ValueColumn::Messwert, 0, MesswertFehlt},
    {V8, Scope::Value, ValueColumn::Parameter, Bit(V1) | Bit(V2), ParameterDoppelt},
    {V9, Scope::Value, ValueColumn::Probenvorbehandlung, 0, VorbehandlungUngueltig},
};

// Whether each scope's rows stand together in the table, as the runner takes them.
constexpr bool ScopesTogether()
{
    for (size_t k = 1; k < std::size(kRules); ++k)
        for (size_t j = 0; j + 1 < k; ++j)
            if (kRules[j].scope == kRules[k].scope && kRules[k - 1].scope != kRules[k].scope)
                return false;
    return true;
}
static_assert(ScopesTogether(), "the rows of a scope stand together");

// The rows of one scope: the table holds each scope's rows together, in the order above.
struct ScopeRules
{
    const Rule *first;
    const Rule *last;
};
ScopeRules RulesOf(Scope scope)
{
    const Rule *first = std::begin(kRules);
    while (first != std::end(kRules) && first->scope != scope)
        ++first;
    const Rule *last = first;
    while (last != std::end(kRules) && last->scope == scope)
        ++last;
    return {first, last};
}
const ScopeRules kScopeRules[] = {RulesOf(Scope::Header), RulesOf(Scope::DataSet), RulesOf(Scope::Sampling),
                                  RulesOf(Scope::Value)};

constexpr Steps kHeaderSteps = (Bit(H10) << 1) - 1;
constexpr Steps kSamplingSteps = ((Bit(S7) << 1) - 1) & ~((Bit(S1)) - 1);

// ---- the two ways to run the table ------------------------------------------------------------

class RuleRunner
{
public:
    // bAll: go on after a fault (the full check); otherwise stop at the first fault and ask
    // `acceptUnknown` about an unknown parameter.
    RuleRunner(bool bAll, const AcceptUnknownParameter &acceptUnknown)
        : m_bAll(bAll), m_AcceptUnknown(acceptUnknown)
    {
    }

    // Runs the rules of one scope on the item the context stands on. False when the run ends
    // here (a fault in the first-fault run).
    bool run(Scope scope, CheckContext &c)
    {
        if (scope == Scope::Sampling)
            m_nFailed &= kHeaderSteps | Bit(S0);
        else if (scope == Scope::Value)
            m_nFailed &= kHeaderSteps | Bit(S0) | kSamplingSteps;
        const ScopeRules &rules = kScopeRules[int(scope)];
        for (const Rule *pRule = rules.first; pRule != rules.last; ++pRule) {
            const Rule &rule = *pRule;
            if (m_nFailed & rule.nSkipAfter)
                continue;
            const Outcome o = rule.test(c);
            if (o.ok())
                continue;
            const CheckPlace place = placeOf(rule, c);
            if (rule.step == V3 && !m_bAll) {
                if (m_AcceptUnknown && m_AcceptUnknown(c.sParameter, place))
                    continue; // Yes: the value is checked on
                m_Faults.append({Outcome::silentFailure(), place}); // No: the question was the message
                return false;
            }
            m_nFailed |= Bit(rule.step);
            m_Faults.append({o, place});
            if (!m_bAll)
                return false;
        }
        return true;
    }

    void error(const xml::Error &e) { m_Faults.append({Outcome::error(e.description()), CheckPlace()}); }

    const QList<CheckResult> &faults() const { return m_Faults; }
    CheckResult first() const { return m_Faults.isEmpty() ? CheckResult() : m_Faults.constFirst(); }

private:
    static CheckPlace placeOf(const Rule &rule, const CheckContext &c)
    {
        switch (rule.scope) {
        case Scope::Header: return CheckPlace::header(rule.nPlace);
        case Scope::DataSet: return CheckPlace();
        case Scope::Sampling: return CheckPlace::sampling(c.n, rule.nPlace);
        case Scope::Value: return CheckPlace::value(c.n, c.i, rule.nPlace);
        }
        return CheckPlace();
    }

    const bool m_bAll;
    const AcceptUnknownParameter &m_AcceptUnknown;
    Steps m_nFailed = 0;
    QList<CheckResult> m_Faults;
};

bool RunHeader(RuleRunner &runner, const HeaderCheckInput &input, const CReferenceData &ref)
{
    try {
        CheckContext c(ref);
        c.setHeader(input);
        return runner.run(Scope::Header, c);
    } catch (const xml::Error &e) {
        runner.error(e);
        return false;
    }
}

bool RunSamplings(RuleRunner &runner, xml::Document &doc, const QString &sUeberwachungsdatum,
                  const CReferenceData &ref)
{
    try {
        CheckContext c(ref);
        c.sUeberwachungsdatum = sUeberwachungsdatum;
        const xml::ElementGroups samplings = doc.descendantGroups("P", "W");
        c.pSamplings = &samplings;
        c.seenSamplings.reserve(samplings.outers.size());
        if (!runner.run(Scope::DataSet, c) || samplings.outers.isEmpty())
            return false;
        for (int n = 0; n < samplings.outers.size(); ++n) {
            c.setSampling(n);
            if (!runner.run(Scope::Sampling, c))
                return false;
            for (int i = 0; i < c.nValues; ++i) {
                c.setValue(i);
                if (!runner.run(Scope::Value, c))
                    return false;
            }
        }
        return true;
    } catch (const xml::Error &e) {
        runner.error(e);
        return false;
    }
}

const AcceptUnknownParameter kAnswerNo;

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
    RuleRunner runner(false, kAnswerNo);
    RunHeader(runner, input, ref);
    return runner.first();
}

CheckResult CheckSamplings(xml::Document &doc, const QString &sUeberwachungsdatum,
                           const CReferenceData &ref, const AcceptUnknownParameter &acceptUnknown)
{
    RuleRunner runner(false, acceptUnknown);
    RunSamplings(runner, doc, sUeberwachungsdatum, ref);
    return runner.first();
}

bool AskAcceptUnknownParameter(const QString &parameter, const CheckPlace &)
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

QList<CheckResult> CheckPlausibilityAll(const HeaderCheckInput &input, xml::Document &doc,
                                        const CReferenceData &ref)
{
    RuleRunner runner(true, kAnswerNo);
    // Going on after faults, a stage ends early only at an error of the XML services, which
    // ends the list.
    if (RunHeader(runner, input, ref))
        RunSamplings(runner, doc, input.sUeberwachungsdatum, ref);
    return runner.faults();
}

// ---------------------------------------------------------------------------------------------

HeaderCheckInput HeaderCheckInputFromKopf(const xml::Document &doc, const CReferenceData &ref)
{
    HeaderCheckInput in;
    ShownHeader shown;
    if (!ShownHeaderFromKopf(doc, ref, shown))
        return in;
    in.sUeberwachungsdatum = shown.sUeberwachungsdatum;
    in.nArtIndex = shown.nObjArt;
    in.sKennzahl = shown.sKennzahl;
    in.sName = shown.sBezeichnung;
    // "Labor" shows the text of its entry.
    if (shown.nLabor >= 0)
        in.sLabor = CReferenceData::ReferenceComboText(ref.ReferenceEntries(kListLabor).at(shown.nLabor), false);
    in.sBetreiber = shown.sBetreiber;
    in.sEmpfaenger = shown.sEmpfaenger;
    in.sBetreff = shown.sBetreff;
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
    if (column < 0 || column >= SamplingColumn::Count)
        return QString();
    return Schema::SamplingColumnDef(column).caption();
}

QString ValueColumnCaption(int column)
{
    if (column < 0 || column >= ValueColumn::Count)
        return QString();
    return Schema::ValueColumnDef(column).caption();
}

QString DescribeCheckPlace(const CheckPlace &place)
{
    switch (place.kind) {
    case CheckPlace::Kind::Header:
        return FormatMessage(9636, {HeaderControlLabel(place.nControl)});
    case CheckPlace::Kind::Sampling:
        return FormatMessage(9637, {QString::number(place.nSamplingRow + 1),
                                    SamplingColumnCaption(place.nSamplingColumn)});
    case CheckPlace::Kind::Value:
        return FormatMessage(9638, {QString::number(place.nSamplingRow + 1), QString::number(place.nValueRow + 1),
                                    ValueColumnCaption(place.nValueColumn)});
    case CheckPlace::Kind::None:
        break;
    }
    return QString();
}
