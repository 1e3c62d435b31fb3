// The walk over a document's tree on any bytes that parse: it takes the elements that ".//*"
// and ".//name" select, in the same order, whatever the file holds (namespaces, a document type
// declaration, entity references, comments). The names tried are those of the data sets and
// the first element name of the input. The groups of P and W hold what ".//P" and, from each,
// ".//W" select. Along the walk, each element's attributes read in one pass are what each read
// alone gives, the tag-name test answers as comparing tagName() does, and the walk over the
// siblings takes the child elements.
#include "FuzzSupport.h"

#include "document/xml/Xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    xml::Document doc;
    if (!doc.loadBytes(bytes))
        return 0;
    fuzz::Require(doc.descendantElements() == doc.selectNodes(QStringLiteral(".//*")).elements(),
                  "the walk takes every element in document order");
    QList<QByteArray> names{"P", "W", "Kopf"};
    const QByteArray rootName = doc.documentElement().tagName().toUtf8();
    if (!rootName.contains(':'))
        names.append(rootName);
    for (const QByteArray &name : names)
        fuzz::Require(doc.descendantElements(name.constData())
                          == doc.selectNodes(QStringLiteral(".//") + QString::fromUtf8(name)).elements(),
                      "the walk takes the elements of a name in document order");
    const xml::ElementGroups groups = doc.descendantGroups("P", "W");
    fuzz::Require(groups.outers == doc.selectNodes(QStringLiteral(".//P")).elements(),
                  "the groups take every P in document order");
    for (qsizetype k = 0; k < groups.outers.size(); ++k) {
        QList<xml::Element> inner;
        for (qsizetype i = 0; i < groups.innerCount(k); ++i)
            inner.append(groups.inner(k, i));
        fuzz::Require(inner == groups.outers.at(k).selectNodes(QStringLiteral(".//W")).elements(),
                      "each group takes the W below its P in document order");
    }
    for (const xml::Element &e : doc.descendantElements()) {
        QList<QByteArray> names;
        for (const QString &name : e.attributeNames())
            names.append(name.toUtf8());
        names.append("fehlt");
        if (names.size() > 16)
            names.resize(16);
        QList<const char *> raw;
        for (const QByteArray &name : std::as_const(names))
            raw.append(name.constData());
        QList<QString> values(names.size());
        e.getAttributes(raw.constData(), values.data(), int(names.size()));
        for (qsizetype k = 0; k < names.size(); ++k)
            fuzz::Require(values.at(k) == e.getAttribute(QString::fromUtf8(names.at(k))),
                          "an attribute read in one pass with others reads as alone");
        const QByteArray tag = e.tagName().toUtf8();
        fuzz::Require(e.hasTagName(tag.constData()), "the tag-name test knows the element's tag name");
        fuzz::Require(!e.hasTagName((tag + "x").constData()), "the tag-name test refuses another name");
        QList<xml::Element> siblings;
        for (xml::Element c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            siblings.append(c);
        fuzz::Require(siblings == e.childElements(), "the walk over the siblings takes the child elements");
    }
    return 0;
}
