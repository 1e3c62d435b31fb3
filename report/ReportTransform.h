#pragma once
// The two report style sheets: a data set, with the help of the reference data, as an HTML
// page for viewing and printing. Widget-free, so the view dialog and the batch tool share it.

#include "document/xml/Xml.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CReferenceData;

namespace ReportTransform {

// Resource numbers of the two reports, as the report list of the view dialog carries them.
constexpr int kReport1 = 145;            // "Report 1"
constexpr int kReportSchnittstelle = 144; // "Report gemäß Schnittstellenformat"

// The Qt resource path of a report's style sheet; "" for any other number.
QString StylesheetPath(int resource);
// The report list of the view dialog in its order: text and resource number.
struct ReportChoice
{
    QString sText;
    int nResource;
};
QList<ReportChoice> ReportChoices();

// Compiles the style sheet of report `resource` into `sheet`. False when the number is unknown
// or the style sheet cannot be compiled; `why` (optional) then says why.
bool LoadReportStylesheet(int resource, xml::Stylesheet &sheet, QString *why = nullptr);
// Runs a compiled report style sheet on the data set with the four report parameters (see
// RenderReport). Returns the HTML text; throws xml::Error when the transform fails.
// With `excerpt`, also the report's beginning (see xml::Stylesheet::Excerpt), from which the
// first pages can be shown while the whole report is still being laid out.
// With `parts`, also the report cut into parts at its forced page breaks (a page per sampling;
// see xml::Stylesheet::Parts), which can be printed one by one into the same pages.
QString TransformReport(const xml::Stylesheet &sheet, const xml::Document &data, const CReferenceData &ref,
                        const QString &fileName, bool pageBreaks, xml::Stylesheet::Excerpt *excerpt = nullptr,
                        xml::Stylesheet::Parts *parts = nullptr);

// Renders the report `resource` (145 or 144) of the data set. The reference data's root is
// passed as p_InitDaten (an empty reference document gives empty code texts), the file name
// as p_Dateiname, page breaks as p_Seitenumbruch (1/0), and p_Debug 0.
// Returns the HTML text. Throws xml::Error when the number is unknown, the style sheet
// cannot be compiled or the transform fails.
QString RenderReport(int resource, const xml::Document &data, const CReferenceData &ref,
                     const QString &fileName, bool pageBreaks);
// The same as the bytes the style sheet writes (UTF-8; the page declares its charset).
QByteArray RenderReportBytes(int resource, const xml::Document &data, const CReferenceData &ref,
                             const QString &fileName, bool pageBreaks);

} // namespace ReportTransform
