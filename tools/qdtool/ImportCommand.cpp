// qdtool import: an ASCII exchange file becomes a data set, as "Import" makes it.
#include "tools/qdtool/Commands.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "exchange/ExchangeImport.h"
#include "exchange/ExchangeReader.h"
#include "tools/qdtool/Output.h"

#include <QFile>
#include <QFileInfo>

namespace qdtool {

int RunImport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(LoadString(kMsgTargetIsExchangeFile));
    // Templates are never written.
    const QString suffix = QFileInfo(target).suffix();
    if (suffix.compare(QLatin1String("qdv"), Qt::CaseInsensitive) == 0)
        return Report(Outcome::message(kMsgDateiendungUngueltig, {suffix}), QString(), kExitUsage);

    xml::Document &doc = DataDocument();
    QFile file(source);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
        // The import's own file-error text.
        return Report(ExchangeImport::ImportExchangeFile(doc, source));
    }
    if (ExchangeReader::TextFromBytes(bytes).isEmpty()) {
        // The desktop program shows the new, empty data set for an empty file; a batch run must
        // not turn an empty file into a data set and call that a success.
        PrintOut(MessageLine(kMsgDateiformatUngueltig, FormatMessage(kMsgDateiformatUngueltig)));
        return kExitDataFault;
    }
    const Outcome imported = ExchangeImport::ImportExchangeBytes(doc, bytes);
    if (!imported.ok()) {
        // A fault of the reader, or a built text that does not load (202): the content of the
        // exchange file is at fault.
        if (imported.nMessage != 0) {
            PrintOut(MessageLine(imported.nMessage, imported.text()));
            return kExitDataFault;
        }
        return Report(imported);
    }
    try {
        ExchangeDocument::WriteFile(doc, target);
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    }
    return kExitOk;
}

} // namespace qdtool
