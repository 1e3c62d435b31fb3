// The batch tool's command line: any arguments end in a run, the help or one usage error, and
// "--x=V" at the front means the same as "--x V".
#include "FuzzSupport.h"

#include "tools/qdtool/CommandLine.h"

#include <cstddef>
#include <cstdint>

namespace {

// Compares the options field by field, so a field added to Options must be added here too, or a
// difference in it between the two spellings goes unnoticed.
bool SameOptions(const qdtool::Options &a, const qdtool::Options &b)
{
    return a.sKeyData == b.sKeyData && a.bAcceptUnknown == b.bAcceptUnknown
        && a.bAcceptQuestionMarks == b.bAcceptQuestionMarks && a.sCommand == b.sCommand && a.files == b.files
        && a.nReport == b.nReport && a.bPageBreaks == b.bPageBreaks && a.bAll == b.bAll && a.bJson == b.bJson;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The arguments are separated by zero bytes.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Empty parts are kept, so empty arguments are tried as well: "check", zero, zero, "a" gives
    // three arguments with an empty one in the middle, and an input of no bytes gives one empty
    // argument.
    const QStringList args = text.split(QChar(0));
    const qdtool::CommandLine cl = qdtool::ParseCommandLine(args);
    using Kind = qdtool::CommandLine::Kind;
    // The equality works both ways: a usage error must carry a text, and a run or the help must
    // leave it empty.
    fuzz::Require((cl.kind == Kind::Usage) == !cl.sUsageError.isEmpty(), "a usage error says what is wrong");
    if (cl.kind == Kind::Run) {
        const qdtool::Options &o = cl.options;
        const bool bKnown = o.sCommand == QLatin1String("check") || o.sCommand == QLatin1String("import")
            || o.sCommand == QLatin1String("export") || o.sCommand == QLatin1String("report");
        fuzz::Require(bKnown, "only the four commands run");
        // A check takes one file or more; import, export and report take exactly two.
        fuzz::Require(o.isCheck() ? !o.files.isEmpty() : o.files.size() == 2, "a command has its files");
        fuzz::Require(!o.bReportOptions || o.isReport(), "report options only with report");
        fuzz::Require(!o.bCheckOptions || o.isCheck(), "check options only with check");
    }

    // "--x=V" as the first argument, written "--x V".
    if (!args.isEmpty()) {
        for (const char *name : {"--keydata=", "--form=", "--format="}) {
            const QString prefix = QString::fromLatin1(name);
            if (!args.first().startsWith(prefix))
                continue;
            // The value becomes an argument of its own, even when empty, and is cut behind the
            // prefix, so a later "=" stays in it: "--form=a=b", "x" becomes "--form", "a=b", "x".
            QStringList split = args.mid(1);
            split.prepend(args.first().mid(prefix.size()));
            split.prepend(prefix.chopped(1));
            const qdtool::CommandLine other = qdtool::ParseCommandLine(split);
            fuzz::Require(other.kind == cl.kind, "both spellings end alike");
            fuzz::Require(other.sUsageError == cl.sUsageError, "both spellings give the same usage error");
            // The options are compared only for a run; for the help or a usage error, the kind and
            // the error text must agree.
            if (cl.kind == Kind::Run)
                fuzz::Require(SameOptions(other.options, cl.options), "both spellings give the same options");
        }
    }
    return 0;
}
