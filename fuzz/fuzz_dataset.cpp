// Reading a data set as the Open command does, then the full check, the export text and the
// header as the form shows it, on any bytes. The first byte of the input puts a document type
// declaration in front of the rest (none, attribute defaults, #FIXED, typed attributes,
// entities, element declarations), so that every input is also tried with each kind: a file
// whose declaration declares attributes or entities is refused; what is read can be saved.
#include "FuzzSupport.h"

#include "document/ExchangeDocument.h"
#include "document/PlausibilityCheck.h"
#include "document/ShownHeader.h"
#include "exchange/Export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Variant
{
    const char *dtd;
    bool bRefused; // declares attributes or entities
};

const Variant kVariants[] = {
    {"", false},
    {"<!DOCTYPE Datenaustausch [<!ATTLIST P Medium CDATA \"AW\">]>\n", true},
    {"<!DOCTYPE Datenaustausch [<!ATTLIST P Medium CDATA #FIXED \"AW\">]>\n", true},
    {"<!DOCTYPE Datenaustausch [<!ATTLIST Kopf Labor NMTOKEN #IMPLIED>]>\n", true},
    {"<!DOCTYPE Datenaustausch [<!ATTLIST W Parameter ID #IMPLIED>]>\n", true},
    {"<!DOCTYPE Datenaustausch [<!ENTITY e \"Wert\">]>\n", true},
    {"<!DOCTYPE Datenaustausch [<!ELEMENT P ANY><!ELEMENT W EMPTY>]>\n", false},
};
constexpr size_t kVariantCount = sizeof kVariants / sizeof kVariants[0];

// The rest of the input with the declaration put behind its XML declaration, if it has one.
QByteArray WithDeclaration(const QByteArray &rest, const Variant &v)
{
    if (!*v.dtd)
        return rest;
    if (rest.startsWith("<?xml")) {
        const qsizetype end = rest.indexOf("?>");
        if (end > 0)
            return rest.left(end + 2) + '\n' + v.dtd + rest.mid(end + 2);
    }
    return v.dtd + rest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    CReferenceData &ref = fuzz::KeyData();
    const Variant &variant = kVariants[data[0] % kVariantCount];
    const QByteArray bytes = WithDeclaration(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), variant);

    static QTemporaryDir dir;
    fuzz::Require(dir.isValid(), "a temporary folder");
    const QString path = dir.filePath(QStringLiteral("fuzz.qd"));
    {
        QFile f(path);
        fuzz::Require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "the file is written");
    }

    static xml::Document doc;
    const Outcome opened = ExchangeDocument::OpenDataSet(doc, path);
    if (!opened.ok()) {
        fuzz::Require(opened.nMessage == 224 || opened.nMessage == 202 || opened.nMessage == 215 || opened.isError(),
                      "a refused file gives 224, 202, 215 or an error");
        return 0;
    }
    fuzz::Require(!variant.bRefused, "a declaration of attributes or entities is refused");
    fuzz::Require(fuzz::ParsesBack(doc), "a data set that was read can be saved");

    ShownHeader shown;
    ShownHeaderFromKopf(doc, ref, shown);
    const HeaderCheckInput input = HeaderCheckInputFromKopf(doc, ref);
    for (const CheckResult &r : CheckPlausibilityAll(input, doc, ref))
        fuzz::Require(!r.outcome.isError() || !r.outcome.sError.isEmpty(), "an error of the check has a description");

    QByteArray exported;
    const Outcome o = Export::ExportExchangeText(doc, ref.root(), exported);
    fuzz::Require(o.ok() || o.isError(), "the export gives its text or an error");
    Export::FindUnmappableCharacters(doc, ref.root());
    return 0;
}
