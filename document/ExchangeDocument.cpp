#include "document/ExchangeDocument.h"

#include "document/Documents.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace ExchangeDocument {

namespace {

const char *const kKopfAttributes[] = {
    "Schnittstellenversion",
    "Datum_des_ersten_Speicherns",
    "Ueberwachungsdatum",
    "Art_des_ueberwachten_Objekts",
    "Uebergeordnete_Objektkennzahl",
    "Bezeichnung",
    "Art_der_Ueberwachung",
    "Anlass_der_Untersuchung",
    "Labor",
    "Name_Betreiber_Traeger_Unternehmen",
    "Absender",
    "Empfaenger",
    "Betreff",
};

struct CodeGroup
{
    const char *xpath;
    std::initializer_list<const char *> attributes;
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
    const QString shown = QDir::toNativeSeparators(path);
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) {
        doc.clear();
        return Outcome::message(224, {shown}, QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    if (!doc.load(path))
        return Outcome::message(224, {shown});
    return Outcome::success();
}

double VersionNumber(const QString &version)
{
    // Reads like strtod in the C locale: leading white space, sign, digits, one point,
    // digits, an exponent when digits follow it; no number gives 0.
    const QByteArray s = version.toLatin1();
    int i = 0;
    while (i < s.size() && std::strchr(" \t\n\v\f\r", s[i]))
        ++i;
    const int start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9')
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = QByteArray(s.constData() + start, end - start).toDouble(&ok);
    return ok || std::isinf(v) ? v : 0.0;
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
        HandOutIdentifiers(doc);
        NormalizeCodes(doc);
    } catch (const xml::Error &e) {
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

void HandOutIdentifiers(xml::Document &doc)
{
    const QList<xml::Element> all = doc.selectNodes(QStringLiteral(".//*")).elements();
    for (xml::Element e : all)
        e.setAttribute(QStringLiteral("ID"), NextElementID());
}

void NormalizeCodes(xml::Document &doc)
{
    static const CodeGroup groups[] = {
        {".//Kopf", {"Art_des_ueberwachten_Objekts", "Art_der_Ueberwachung", "Anlass_der_Untersuchung", "Labor"}},
        {".//P", {"Medium", "Probengewinnung"}},
        {".//W", {"Parameter", "Probenvorbehandlung"}},
    };
    const QString sep = QStringLiteral(": ");
    for (const CodeGroup &g : groups) {
        const QList<xml::Element> elements = doc.selectNodes(QString::fromLatin1(g.xpath)).elements();
        for (xml::Element e : elements) {
            for (const char *a : g.attributes) {
                const QString name = QString::fromLatin1(a);
                if (!e.hasAttribute(name))
                    continue;
                const QString value = e.getAttribute(name);
                const int pos = value.indexOf(sep);
                if (pos >= 0)
                    e.setAttribute(name, value.left(pos));
            }
        }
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
