// The reader of the exchange format and the import on any bytes: the reader ends in one of its
// messages or in a text that the import loads; what the import accepts can be saved and read
// again; what it refuses leaves the new empty data set.
#include "FuzzSupport.h"

#include "document/ExchangeDocument.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QString xmlText;
    const Outcome read = ExchangeReader::ReadBytes(bytes, xmlText);
    fuzz::Require(read.ok() == !xmlText.isEmpty(), "a text exactly when the reader succeeds");
    if (!read.ok())
        fuzz::Require((read.nMessage >= 9000 && read.nMessage <= 9050) || (read.nMessage >= 9200 && read.nMessage <= 9202),
                      "a reader fault is one of its messages");

    static xml::Document doc;
    const Outcome imported = ExchangeImport::ImportExchangeBytes(doc, bytes);
    const xml::Element root = doc.documentElement();
    fuzz::Require(!root.isNull() && root.tagName() == QLatin1String("Datenaustausch"), "a data set after the import");
    if (imported.ok()) {
        // What was imported can be saved: every attribute name and value survives the file.
        fuzz::Require(fuzz::ParsesBack(doc), "an imported data set parses back");
    } else {
        fuzz::Require(imported.nMessage == 202 || imported.nMessage == read.nMessage, "the import reports the reader's fault or 202");
        const QList<xml::Element> children = root.childElements();
        fuzz::Require(children.size() == 1 && children.at(0).tagName() == QLatin1String("Kopf"),
                      "a refused import leaves the new empty data set");
    }
    return 0;
}
