/*
 * Turns a data set into the HTML of one of two reports by running a style sheet from the Qt
 * resources. A resource number selects the path, the sheet is compiled, and the transform then
 * gets the data set with four parameters. Callers can compile once and run the sheet in a separate
 * step, or use the render functions, which compile a fresh sheet on each call.
 */
#include "report/ReportTransform.h"

#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "report/ReportFunctions.h"

namespace ReportTransform {

QString StylesheetPath(int resource)
{
    switch (resource) {
    case kReport1:
        return QStringLiteral(":/report1.xsl");
    case kReportSchnittstelle:
        return QStringLiteral(":/report2.xsl");
    default:
        // The empty path marks an unknown number; CompileReportStylesheet turns it into an
        // xml::Error with message 9650.
        return QString();
    }
}

QList<ReportChoice> ReportChoices()
{
    return {
        {QStringLiteral("Report 1"), kReport1},
        {QStringLiteral("Report gemäß Schnittstellenformat"), kReportSchnittstelle},
    };
}

namespace {

std::vector<xml::Stylesheet::Param> ReportParams(const CReferenceData &ref, const QString &fileName,
                                                 bool pageBreaks)
{
    return {
        {QStringLiteral("p_InitDaten"), ref.root()},
        {QStringLiteral("p_Dateiname"), fileName},
        {QStringLiteral("p_Seitenumbruch"), (long long)(pageBreaks ? 1 : 0)},
        {QStringLiteral("p_Debug"), 0LL},
    };
}

void CompileReportStylesheet(xml::Stylesheet &sheet, int resource)
{
    const QString path = StylesheetPath(resource);
    if (path.isEmpty())
        throw xml::Error(FormatMessage(9650, {QString::number(resource)}));
    // Must come before loadFile, which compiles a sheet that may call these functions.
    ReportFunctions::Register();
    sheet.loadFile(path);
}

} // namespace

bool LoadReportStylesheet(int resource, xml::Stylesheet &sheet, QString *why)
{
    // Only xml::Error becomes a false result; other exceptions pass through to the caller.
    try {
        CompileReportStylesheet(sheet, resource);
    } catch (const xml::Error &e) {
        // On success `why` keeps whatever text it held before.
        if (why)
            *why = e.description();
        return false;
    }
    return true;
}

QString TransformReport(const xml::Stylesheet &sheet, const xml::Document &data, const CReferenceData &ref,
                        const QString &fileName, bool pageBreaks, xml::Stylesheet::Excerpt *excerpt,
                        xml::Stylesheet::Parts *parts)
{
    // The parameters are built anew for each run, so one compiled sheet can serve different files
    // and page break settings.
    return sheet.transform(data, ReportParams(ref, fileName, pageBreaks), excerpt, parts);
}

QByteArray RenderReportBytes(int resource, const xml::Document &data, const CReferenceData &ref,
                             const QString &fileName, bool pageBreaks)
{
    xml::Stylesheet sheet;
    CompileReportStylesheet(sheet, resource);
    return sheet.transformToBytes(data, ReportParams(ref, fileName, pageBreaks));
}

QString RenderReport(int resource, const xml::Document &data, const CReferenceData &ref,
                     const QString &fileName, bool pageBreaks)
{
    xml::Stylesheet sheet;
    CompileReportStylesheet(sheet, resource);
    return sheet.transform(data, ReportParams(ref, fileName, pageBreaks));
}

} // namespace ReportTransform
