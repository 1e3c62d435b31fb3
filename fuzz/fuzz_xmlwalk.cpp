// The walk over a document's tree on any bytes that parse: it takes the elements that ".//*"
// and ".//name" select, in the same order, whatever the file holds (namespaces, a document type
// declaration, entity references, comments). The names tried are those of the data sets and
// the first element name of the input.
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
    return 0;
}
