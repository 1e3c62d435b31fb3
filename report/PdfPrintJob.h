#pragma once
// Printing a report from its PDF. The view renders the report once into a vector PDF; this
// file turns the choices made in the print dialog into a job for that PDF:
//
//  - a printer of the print system (CUPS): the PDF itself goes to the printer, with copies,
//    collation, page ranges, duplex, colour mode and page order as job options, so text stays
//    text and the job stays small;
//  - "Print to file": the chosen pages of the PDF are written as a PDF (vector, text
//    extractable), as often and in the order the dialog asks for; the whole document once
//    and in order as it is;
//  - a printer the print system does not know (any more): nothing can take the pages, so
//    the print is refused with the print system's reason at once, before any work.
//
// PaintPages renders each chosen page on its own, at no more than 600 dpi, and paints it on
// a printer, so memory holds one page at a time.
//
// The job settings are a plain struct, so the options built from them can be tested without
// a printer.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "document/FileWriter.h"

class QPdfDocument;
class QPrinter;

namespace PdfPrintJob {

// The highest resolution at which pages are rendered when the PDF cannot be sent as it is.
constexpr int kMaxRasterDpi = 600;

struct Settings
{
    enum class Duplex { None, Auto, LongEdge, ShortEdge };

    int nCopies = 1;
    bool bCollate = true;
    // Chosen pages as 1-based closed ranges in the order given; empty: every page.
    QList<QPair<int, int>> ranges;
    Duplex duplex = Duplex::None;
    bool bColor = true;
    bool bLastPageFirst = false;
};

// What the print dialog left in the printer: copies, collation, page ranges (only when the
// dialog's range is a page range), duplex, colour mode and page order.
Settings SettingsFromPrinter(const QPrinter &printer);

// The job options for the print system, as name/value pairs: "copies", "collate" (only with
// more than one copy), "page-ranges" (only when pages are chosen), "sides",
// "print-color-mode" and "outputorder" (only for the last page first).
QList<QPair<QByteArray, QByteArray>> CupsJobOptions(const Settings &settings);

// The 0-based page numbers the settings choose from a document of `nPageCount` pages, in
// order; pages beyond the document are left out, every page when no range is given.
QList<int> ChosenPages(const Settings &settings, int nPageCount);

// The 0-based pages a file printed with the settings holds, in order: the chosen pages, last
// first when asked, as many times as there are copies (one copy after the other when
// collated, else each page repeated).
QList<int> PagesForFile(const Settings &settings, int nPageCount);

// Writes the pages `pages` (0-based, in order; a page may come more than once) of the PDF
// `sourcePdf` into `targetPdf`, as a whole or not at all, through the program's file writer
// with `access`. All pages once in their order: a copy of the file. False with *why on
// failure.
bool WritePdfPages(const QString &sourcePdf, const QString &targetPdf, const QList<int> &pages, QString *why,
                   FileWriter::Access access = FileWriter::Access::Shared);

// Where the print dialog's choice goes.
enum class Route {
    File,        // "Print to file"
    PrintSystem, // a destination of the print system
    Unreachable, // a printer the print system does not know now
};
// The route for a dialog that chose a file (`bToFile`) or the printer `printerName`. For
// Unreachable, *why says why (message text with the print system's reason).
Route RouteFor(bool bToFile, const QString &printerName, QString *why);

// Whether `printerName` is a destination of the print system.
bool IsCupsPrinter(const QString &printerName);

// Sends the PDF to the print system's printer `printerName` ("name" or "name/instance") with
// the options of `settings`. Returns the job id, 0 on failure with *why.
int SendPdfToCups(const QString &printerName, const QString &pdfPath, const QString &title,
                  const Settings &settings, QString *why);

// Renders each page of `pages` (0-based) at the printer's resolution, at most kMaxRasterDpi,
// and paints it on the printer, one page in memory at a time. False with *why on failure.
bool PaintPages(QPdfDocument &document, QPrinter &printer, const QList<int> &pages, QString *why);

} // namespace PdfPrintJob
