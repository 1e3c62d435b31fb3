// qdtool report: one of the two report style sheets rendered as the view/print dialog does, as
// HTML, or as a PDF printed by the view's browser engine (loaded with the PDF module only then).
#include "tools/qdtool/Commands.h"

#include "document/Documents.h"
#include "document/ExchangeDocument.h"
#include "document/ReferenceData.h"
#include "report/ReportTransform.h"
#include "tools/qdtool/Output.h"
#include "ui/ReportModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qdtool {

namespace {

// Prints the page into a PDF file through the view dialog's browser engine, on A4 with the
// margins of the dialog's printing. Page and PDF are made in a temporary folder first, so a
// failed rendering leaves no half-written output behind.
Outcome WritePdf(const QByteArray &html, const QString &target)
{
    const auto failed = [&target](const QString &why) {
        return Outcome::error(FormatMessage(kMsgPdfNotMade, {QDir::toNativeSeparators(target), why}));
    };
    QTemporaryDir work;
    if (!work.isValid())
        return failed(work.errorString());
    const QString page = work.filePath(QStringLiteral("report.htm"));
    const QString pdf = work.filePath(QStringLiteral("report.pdf"));
    const Outcome written = WriteWholeFile(page, html);
    if (!written.ok())
        return failed(written.sError);
    QString why;
    IPdfModule *module = ReportModule::Pdf(&why);
    if (!module || !module->HtmlFileToPdf(page, pdf, &why))
        return failed(why);
    QFile made(pdf);
    if (!made.open(QIODevice::ReadOnly))
        return failed(made.errorString());
    const QByteArray bytes = made.readAll();
    if (made.error() != QFileDevice::NoError || bytes.isEmpty())
        return failed(made.errorString());
    return WriteWholeFile(target, bytes);
}

} // namespace

int RunReport(const Options &opt)
{
    const QString &source = opt.files.at(0);
    const QString &target = opt.files.at(1);
    if (SameFile(source, target))
        return UsageError(LoadString(kMsgTargetIsDataSet));

    // Read as the print mode of the desktop program does: the file, the root check and the
    // code normalisation; no version rule, no new identifiers and no plausibility check.
    xml::Document &doc = DataDocument();
    try {
        const Outcome read = ExchangeDocument::ReadFile(doc, source);
        if (!read.ok())
            return Report(read);
        const xml::Element root = doc.documentElement();
        if (root.isNull() || root.tagName() != QLatin1String("Datenaustausch"))
            return Report(Outcome::message(kMsgDateiformatUngueltig));
        ExchangeDocument::NormalizeCodes(doc);
        // The "Datei:" line shows the name as it was given, as print mode hands the name from
        // its command line to the dialog.
        const QByteArray html = ReportTransform::RenderReportBytes(opt.nReport, doc, ReferenceData(), source,
                                                                   opt.bPageBreaks);
        return Report(WantsPdf(opt) ? WritePdf(html, target) : WriteWholeFile(target, html));
    } catch (const xml::Error &e) {
        return Report(Outcome::error(e.description()));
    }
}

} // namespace qdtool
