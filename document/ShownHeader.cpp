#include "document/ShownHeader.h"

#include "document/DataSchema.h"
#include "document/FieldFormats.h"
#include "document/ReferenceData.h"

namespace {

// Index of the first entry of the list whose Code equals `code` (compared as it stands), or -1.
int IndexOfCode(const QList<xml::Element> &entries, const QString &code)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).getAttribute(QStringLiteral("Code")) == code)
            return i;
    return -1;
}

// The entry with the code, else the last (bLastByDefault) or the first entry; -1 for an empty list.
int ShownIndex(const CReferenceData &ref, const QString &list, const QString &code, bool bLastByDefault)
{
    const QList<xml::Element> entries = ref.ReferenceEntries(list);
    const int i = IndexOfCode(entries, code);
    if (i >= 0 || entries.isEmpty())
        return i;
    return bLastByDefault ? int(entries.size()) - 1 : 0;
}

} // namespace

bool ShownHeaderFromKopf(const xml::Document &doc, const CReferenceData &ref, ShownHeader &shown)
{
    const xml::Element root = doc.documentElement();
    const xml::Element kopf = root.isNull() ? xml::Element() : root.firstChildElement(Schema::Name(Schema::kKopf));
    if (kopf.isNull())
        return false;

    ShownHeader h;
    h.sUeberwachungsdatum = kopf.getAttribute(Schema::Name(Schema::Kopf::Ueberwachungsdatum));
    // An unknown object kind shows the last entry, unknown codes of the other lists the first.
    h.nObjArt = ShownIndex(ref, QStringLiteral("ObjArt"), kopf.getAttribute(Schema::Name(Schema::Kopf::Objektart)), true);
    h.sKennzahl = kopf.getAttribute(Schema::Name(Schema::Kopf::Kennzahl));
    FormatKennzahl(h.sKennzahl); // the shown form when valid, else unchanged
    h.sBezeichnung = kopf.getAttribute(Schema::Name(Schema::Kopf::Bezeichnung));
    h.nUeArt = ShownIndex(ref, QStringLiteral("UeArt"), kopf.getAttribute(Schema::Name(Schema::Kopf::UeArt)), false);
    h.nUeAnlass = ShownIndex(ref, QStringLiteral("UeAnlass"), kopf.getAttribute(Schema::Name(Schema::Kopf::UeAnlass)), false);
    h.nLabor = ShownIndex(ref, QStringLiteral("Labor"), kopf.getAttribute(Schema::Name(Schema::Kopf::Labor)), false);
    h.sBetreiber = kopf.getAttribute(Schema::Name(Schema::Kopf::Betreiber));
    h.sEmpfaenger = kopf.getAttribute(Schema::Name(Schema::Kopf::Empfaenger));
    h.sBetreff = kopf.getAttribute(Schema::Name(Schema::Kopf::Betreff));
    shown = h;
    return true;
}
