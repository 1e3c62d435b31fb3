// qdtool export: a data set that passes the check becomes an ASCII exchange file.
#include "tools/qdtool/Commands.h"

#include "document/Documents.h"
#include "document/ReferenceData.h"
#include "exchange/Export.h"
#include "tools/qdtool/Output.h"

namespace qdtool {

int RunExport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(LoadString(kMsgTargetIsDataSet));
    const int nChecked = OpenAndCheck(source, opt);
    if (nChecked != kExitOk)
        return nChecked;
    // A character the exchange file cannot hold never vanishes silently: every place is
    // named, and without the option nothing is written.
    Export::ExportText made;
    const Outcome o = Export::MakeExportText(DataDocument(), ReferenceData().root(), made);
    if (!o.ok())
        return Report(o);
    const QList<Export::UnmappableCharacter> unmappable =
        Export::FindUnmappableCharacters(DataDocument(), ReferenceData().root(), made);
    for (const Export::UnmappableCharacter &u : unmappable)
        PrintOut(Export::DescribeUnmappable(u)
                 + (opt.bAcceptQuestionMarks ? LoadString(kMsgWrittenAsQuestionMark) : QString()));
    if (!unmappable.isEmpty() && !opt.bAcceptQuestionMarks)
        return kExitDataFault;
    return Report(Export::WriteExportText(target, made));
}

} // namespace qdtool
