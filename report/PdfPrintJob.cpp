/*
 * Carries a finished PDF to its destination: to CUPS as a job, into a PDF file, or onto a QPrinter
 * as page images. SettingsFromPrinter takes the dialog's choices out of the QPrinter. For CUPS,
 * CupsJobOptions passes ranges, copies and order on as options and the file is sent unchanged.
 * Otherwise PagesForFile works them out into an explicit page list, the form that WritePdfPages
 * and PaintPages take. Ranges in Settings are 1-based, page lists 0-based.
 */
#include "report/PdfPrintJob.h"

#include "document/FileWriter.h"
#include "document/Messages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <cups/cups.h>

// qpdf 11 without its transition warnings about the old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <memory>

namespace PdfPrintJob {

namespace {

bool Fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// Through the program's one file writer: every byte reaches the file before it replaces the old
// one, and a failure names the system's reason.
bool WriteWhole(const QString &path, const char *data, qint64 size, QString *why, FileWriter::Access access)
{
    // fromRawData() does not copy, so the caller's buffer must live until the file is written.
    const FileWriter::Result written =
        FileWriter::WriteWholeFile(path, QByteArray::fromRawData(data, size), access);
    if (!written.ok())
        return Fail(why, FormatMessage(9618, {QDir::toNativeSeparators(path), written.sReason}));
    return true;
}

// "name/instance" into its two parts.
QPair<QByteArray, QByteArray> DestinationName(const QString &printerName)
{
    // Only the first slash separates: "Laser/Entwurf" gives "Laser" and "Entwurf". Without a slash
    // the instance is empty, which the callers pass to CUPS as null.
    const int slash = printerName.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {printerName.toUtf8(), QByteArray()};
    return {printerName.left(slash).toUtf8(), printerName.mid(slash + 1).toUtf8()};
}

} // namespace

Settings SettingsFromPrinter(const QPrinter &printer)
{
    Settings s;
    s.nCopies = qMax(1, printer.copyCount());
    s.bCollate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange) {
        for (const QPageRanges::Range &r : printer.pageRanges().toRangeList())
            s.ranges.append({r.from, r.to});
        // Falls back to the plain from/to pair when the range list is empty. An end below the
        // start is raised to it, so 3 to 0 becomes 3 to 3.
        if (s.ranges.isEmpty() && printer.fromPage() > 0)
            s.ranges.append({printer.fromPage(), qMax(printer.fromPage(), printer.toPage())});
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: s.duplex = Settings::Duplex::None; break;
    case QPrinter::DuplexAuto: s.duplex = Settings::Duplex::Auto; break;
    case QPrinter::DuplexLongSide: s.duplex = Settings::Duplex::LongEdge; break;
    case QPrinter::DuplexShortSide: s.duplex = Settings::Duplex::ShortEdge; break;
    }
    s.bColor = printer.colorMode() == QPrinter::Color;
    s.bLastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    return s;
}

QList<QPair<QByteArray, QByteArray>> CupsJobOptions(const Settings &settings)
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&options](const char *name, const QByteArray &value) {
        options.append(qMakePair(QByteArray(name), value));
    };
    // A count below 1 is taken as one copy; collating is mentioned only when there is more than
    // one.
    const int nCopies = qMax(1, settings.nCopies);
    add("copies", QByteArray::number(nCopies));
    if (nCopies > 1)
        add("collate", settings.bCollate ? QByteArray("true") : QByteArray("false"));
    if (!settings.ranges.isEmpty()) {
        QByteArrayList parts;
        for (const QPair<int, int> &r : settings.ranges) {
            // Reversed ends are swapped and the start is at least 1: (7, 3) becomes "3-7", (0, 2)
            // becomes "1-2". The upper end is not limited, since the page count is not known here.
            const int from = qMax(1, qMin(r.first, r.second));
            const int to = qMax(from, qMax(r.first, r.second));
            parts.append(from == to ? QByteArray::number(from)
                                    : QByteArray::number(from) + '-' + QByteArray::number(to));
        }
        add("page-ranges", parts.join(','));
    }
    // The report is portrait: automatic duplex binds on the long edge.
    switch (settings.duplex) {
    case Settings::Duplex::None: add("sides", "one-sided"); break;
    case Settings::Duplex::Auto:
    case Settings::Duplex::LongEdge: add("sides", "two-sided-long-edge"); break;
    case Settings::Duplex::ShortEdge: add("sides", "two-sided-short-edge"); break;
    }
    add("print-color-mode", settings.bColor ? QByteArray("color") : QByteArray("monochrome"));
    // Without this option the order saved for the destination, if any, stays in force.
    if (settings.bLastPageFirst)
        add("outputorder", "reverse");
    return options;
}

// Ranges are taken in their given order and cut to the document, and overlaps are kept: 2-4 and
// 4-9 of 6 pages give 1, 2, 3, 3, 4, 5. A range wholly beyond the end adds nothing.
QList<int> ChosenPages(const Settings &settings, int nPageCount)
{
    QList<int> pages;
    if (settings.ranges.isEmpty()) {
        for (int i = 0; i < nPageCount; ++i)
            pages.append(i);
        return pages;
    }
    for (const QPair<int, int> &r : settings.ranges) {
        const int from = qMax(1, qMin(r.first, r.second));
        const int to = qMin(nPageCount, qMax(r.first, r.second));
        for (int p = from; p <= to; ++p)
            pages.append(p - 1);
    }
    return pages;
}

QList<int> PagesForFile(const Settings &settings, int nPageCount)
{
    QList<int> chosen = ChosenPages(settings, nPageCount);
    // Reversed before the copies are made. Three pages, last first, twice: collated 2, 1, 0, 2, 1,
    // 0; uncollated 2, 2, 1, 1, 0, 0.
    if (settings.bLastPageFirst)
        std::reverse(chosen.begin(), chosen.end());
    const int nCopies = qMax(1, settings.nCopies);
    if (nCopies == 1)
        return chosen;
    QList<int> pages;
    pages.reserve(chosen.size() * nCopies);
    if (settings.bCollate) {
        for (int copy = 0; copy < nCopies; ++copy)
            pages.append(chosen);
    } else {
        for (int page : chosen)
            for (int copy = 0; copy < nCopies; ++copy)
                pages.append(page);
    }
    return pages;
}

Route RouteFor(bool bToFile, const QString &printerName, QString *why)
{
    if (bToFile)
        return Route::File;
    if (IsCupsPrinter(printerName))
        return Route::PrintSystem;
    // The dialog offered the printer, but the print system has stopped, cannot be reached or
    // no longer has it: nobody would take the pages.
    QString reason = QString::fromUtf8(cupsLastErrorString());
    // The error text belongs to the lookup in IsCupsPrinter() just above, so no other CUPS call
    // may come between. If it is empty, the text for the status code stands in.
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(ippErrorString(cupsLastError()));
    if (why)
        *why = FormatMessage(9300, {printerName, reason});
    return Route::Unreachable;
}

bool WritePdfPages(const QString &sourcePdf, const QString &targetPdf, const QList<int> &pages, QString *why,
                   FileWriter::Access access)
{
    QFile source(sourcePdf);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(why, FormatMessage(9668, {QDir::toNativeSeparators(sourcePdf), source.errorString()}));
    // An empty selection ends here, before the target is touched.
    if (pages.isEmpty())
        return Fail(why, LoadString(9669));
    // The source is read whole and closed, so the target may be the same file. QPDF works on these
    // bytes without copying them, so they are declared outside the try block and outlive both
    // documents.
    const QByteArray bytes = source.readAll();
    source.close();

    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processMemoryFile(qPrintable(sourcePdf), bytes.constData(), size_t(bytes.size()));
        const std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(in).getAllPages();
        // When the list is exactly 0, 1, 2 and so on to the last page, the source bytes are
        // written as they are. That keeps bookmarks and document information, which the new
        // document built below would not take over.
        bool bWhole = int(all.size()) == pages.size();
        for (int i = 0; bWhole && i < pages.size(); ++i)
            bWhole = pages.at(i) == i;
        if (bWhole)
            return WriteWhole(targetPdf, bytes.constData(), bytes.size(), why, access);

        // The copied pages still draw their stream data from "in", so it must live until the
        // writer has finished.
        QPDF out;
        out.setSuppressWarnings(true);
        out.emptyPDF();
        QPDFPageDocumentHelper target(out);
        for (int page : pages) {
            // One page outside the document fails the whole call, with the 1-based number in the
            // message and nothing written.
            if (page < 0 || page >= int(all.size()))
                return Fail(why, FormatMessage(9670, {QString::number(page + 1)}));
            // A page chosen twice is copied again, so each appears as often as asked.
            QPDFPageObjectHelper copy = all.at(size_t(page));
            target.addPage(copy.shallowCopyPage(), false);
        }
        QPDFWriter writer(out);
        // The result is built in memory first, so an exception from qpdf leaves an existing target
        // as it was.
        writer.setOutputMemory();
        writer.write();
        // Held in a variable because WriteWhole() uses the buffer's memory directly.
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return WriteWhole(targetPdf, reinterpret_cast<const char *>(buffer->getBuffer()),
                          qint64(buffer->getSize()), why, access);
    } catch (const std::exception &e) {
        return Fail(why, FormatMessage(9667, {QDir::toNativeSeparators(sourcePdf), QString::fromLocal8Bit(e.what())}));
    }
}

bool IsCupsPrinter(const QString &printerName)
{
    if (printerName.isEmpty())
        return false;
    const QPair<QByteArray, QByteArray> name = DestinationName(printerName);
    // The lookup covers the instance too: a known printer with an unknown instance does not count.
    // The result is ours to free.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.first.constData(),
                                         name.second.isEmpty() ? nullptr : name.second.constData());
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

int SendPdfToCups(const QString &printerName, const QString &pdfPath, const QString &title,
                  const Settings &settings, QString *why)
{
    const QPair<QByteArray, QByteArray> name = DestinationName(printerName);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.first.constData(),
                                         name.second.isEmpty() ? nullptr : name.second.constData());
    if (!dest) {
        Fail(why, FormatMessage(9671, {printerName}));
        return 0;
    }
    // The options saved for the destination (an instance's above all), then the dialog's.
    int nOptions = 0;
    cups_option_t *options = nullptr;
    for (int i = 0; i < dest->num_options; ++i)
        nOptions = cupsAddOption(dest->options[i].name, dest->options[i].value, nOptions, &options);
    // cupsAddOption() replaces an option of the same name, so the dialog wins: a saved "sides"
    // gives way to the one chosen there.
    for (const QPair<QByteArray, QByteArray> &o : CupsJobOptions(settings))
        nOptions = cupsAddOption(o.first.constData(), o.second.constData(), nOptions, &options);
    // Only the printer's name goes here; what the instance stands for is already in the options.
    // The job number is returned, 0 meaning failure.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(pdfPath).constData(),
                                   title.toUtf8().constData(), nOptions, options);
    if (job == 0)
        Fail(why, FormatMessage(9672, {printerName, QString::fromUtf8(cupsLastErrorString())}));
    cupsFreeOptions(nOptions, options);
    cupsFreeDests(1, dest);
    return job;
}

bool PaintPages(QPdfDocument &document, QPrinter &printer, const QList<int> &pages, QString *why)
{
    if (pages.isEmpty())
        return Fail(why, LoadString(9669));
    // Makes the viewport the whole sheet rather than the printable area. This and the resolution
    // must be set before the painter begins.
    printer.setFullPage(true);
    // Each page becomes one image whose memory grows with the square of the resolution, hence the
    // limit.
    if (printer.resolution() > kMaxRasterDpi)
        printer.setResolution(kMaxRasterDpi);
    QPainter painter;
    if (!painter.begin(&printer))
        return Fail(why, FormatMessage(9673, {printer.printerName()}));
    const double dpi = printer.resolution();
    const QRect paper = painter.viewport();
    bool bFirst = true;
    for (int page : pages) {
        if (page < 0 || page >= document.pageCount())
            continue;
        // begin() has already opened the first sheet, so a new one is asked for only from the
        // second painted page on. A skipped page leaves bFirst alone and so causes no blank sheet.
        if (!bFirst && !printer.newPage()) {
            painter.end();
            return Fail(why, LoadString(9674));
        }
        bFirst = false;
        // The page at the printer's resolution, made smaller only when the paper is smaller.
        const QSizeF points = document.pagePointSize(page);
        // A point is 1/72 inch: 595 x 842 points at 300 dpi give 2479 x 3508 pixels.
        QSize size = (points * dpi / 72.0).toSize();
        // A page that fits keeps its size. On paper of 2480 x 3000 pixels, 2479 x 3508 shrinks to
        // 2120 x 3000, keeping its proportions.
        size.scale(size.boundedTo(paper.size()), Qt::KeepAspectRatio);
        const QImage image = document.render(page, size);
        if (image.isNull()) {
            painter.end();
            return Fail(why, FormatMessage(9675, {QString::number(page + 1)}));
        }
        // Set at the top left corner of the sheet; a smaller page is not centred.
        painter.drawImage(QRect(paper.topLeft(), size), image);
    }
    return painter.end();
}

} // namespace PdfPrintJob
