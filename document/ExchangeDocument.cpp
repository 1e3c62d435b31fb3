#include "document/ExchangeDocument.h"

#include "document/DataSchema.h"
#include "document/Documents.h"
#include "document/TextRules.h"

#include <QDir>
#include <QFileInfo>

#include <clocale>
#include <cstdlib>

#include <locale.h>
#include <stdlib.h>

namespace ExchangeDocument {

namespace {

const char *const kKopfAttributes[] = {
    Schema::Kopf::Schnittstellenversion,
    Schema::Kopf::ErstesSpeichern,
    Schema::Kopf::Ueberwachungsdatum,
    Schema::Kopf::Objektart,
    Schema::Kopf::Kennzahl,
    Schema::Kopf::Bezeichnung,
    Schema::Kopf::UeArt,
    Schema::Kopf::UeAnlass,
    Schema::Kopf::Labor,
    Schema::Kopf::Betreiber,
    Schema::Kopf::Absender,
    Schema::Kopf::Empfaenger,
    Schema::Kopf::Betreff,
};


} // namespace

void NewDataSet(xml::Document &doc)
{
    doc.loadXML(QString()); // empties the document
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version='1.0' encoding='iso-8859-1'")));
    xml::Element root = doc.createElement(QStringLiteral("Datenaustausch"));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("AppInfo"), ProgramTitle());
    root.setAttribute(QStringLiteral("AppVersion"), ProgramVersion());
    xml::Element kopf = doc.createElement(QStringLiteral("Kopf"));
    root.appendChild(kopf);
    for (const char *name : kKopfAttributes)
        kopf.setAttribute(QString::fromLatin1(name), QString());
    HandOutIdentifiers(doc);
}

Outcome ReadFile(xml::Document &doc, const QString &path)
{
    return ReadXmlFile(doc, path);
}

double VersionNumber(const QString &version)
{
    // strtod in the C locale (the program's locale may use a decimal comma): leading white
    // space, sign, digits, one point, an exponent; no number gives 0. A number too large for a
    // double gives HUGE_VAL, infinity, which is newer than every version.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray s = version.toLatin1();
    return strtod_l(s.constData(), nullptr, cLocale);
}

Outcome AcceptReadDocument(xml::Document &doc)
{
    try {
        xml::Element root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("Datenaustausch"))
            return Outcome::message(202);
        if (root.hasAttribute(QStringLiteral("AppVersion"))) {
            const QString fileVersion = root.getAttribute(QStringLiteral("AppVersion"));
            if (VersionNumber(fileVersion) > VersionNumber(ProgramVersion()))
                return Outcome::message(215, {fileVersion, ProgramVersion(), fileVersion});
        }
        root.setAttribute(QStringLiteral("AppInfo"), ProgramTitle());
        root.setAttribute(QStringLiteral("AppVersion"), ProgramVersion());
        IdentifyAndNormalize(doc);
    } catch (const xml::Error &e) {
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

void BlankNonXmlCharacters(xml::Element &element)
{
    for (const QString &name : element.attributeNames()) {
        const QString value = element.getAttribute(name);
        const QString safe = TextRules::XmlSafe(value);
        if (safe != value)
            element.setAttribute(name, safe);
    }
}

void HandOutIdentifiers(xml::Document &doc)
{
    const QString id = QStringLiteral("ID");
    for (xml::Element e : doc.descendantElements())
        e.setNumberAttribute(id, g_nNextElementID++);
}

namespace {

// The attributes that hold a code, by the element that carries them.
struct CodeGroup
{
    const char *tagName;
    QStringList attributes;
};

// Cuts "code: text" (as older files hold a code) to the code in the element's code attributes.
void NormalizeCodesOf(xml::Element &e)
{
    static const CodeGroup groups[] = {
        {Schema::kKopf, {Schema::Kopf::Objektart, Schema::Kopf::UeArt, Schema::Kopf::UeAnlass, Schema::Kopf::Labor}},
        {Schema::kSampling, {Schema::P::Medium, Schema::P::Probengewinnung}},
        {Schema::kValue, {Schema::W::Parameter, Schema::W::Probenvorbehandlung}},
    };
    static const QString sep = QStringLiteral(": ");
    for (const CodeGroup &g : groups) {
        if (!e.hasName(g.tagName))
            continue;
        for (const QString &name : g.attributes) {
            // A missing attribute reads as empty and holds no separator.
            const QString value = e.getAttribute(name);
            const int pos = value.indexOf(sep);
            if (pos >= 0)
                e.setAttribute(name, value.left(pos));
        }
        return;
    }
}

} // namespace

void NormalizeCodes(xml::Document &doc)
{
    for (xml::Element e : doc.descendantElements())
        NormalizeCodesOf(e);
}

void IdentifyAndNormalize(xml::Document &doc)
{
    // One pass over the tree: a large data set's elements are each visited once.
    const QString id = QStringLiteral("ID");
    for (xml::Element e : doc.descendantElements()) {
        e.setNumberAttribute(id, g_nNextElementID++);
        NormalizeCodesOf(e);
    }
}

void WriteFile(const xml::Document &doc, const QString &path)
{
    doc.save(path);
}

Outcome OpenDataSet(xml::Document &doc, const QString &path)
{
    Outcome o;
    try {
        NewDataSet(doc);
        o = ReadFile(doc, path);
        if (o.ok())
            o = AcceptReadDocument(doc);
    } catch (const xml::Error &e) {
        o = Outcome::error(e.description());
    }
    if (!o.ok())
        NewDataSet(doc);
    return o;
}

} // namespace ExchangeDocument
