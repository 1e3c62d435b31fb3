#pragma once
// The footer of a printed report: every page of a finished PDF gets one line in its bottom
// margin, the print date at the left ("Gedruckt am 05.03.2025") and the page number at the
// right ("Seite 2 von 3"). The browser engine that lays the report out knows neither page
// counters nor running footers, so the line is written into each page's content afterwards,
// in Helvetica (a font every PDF reader has), outside the area the report was laid out in.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMarginsF>
#include <QString>

namespace PdfPageFooter {

enum class Count {
    Known,   // the PDF is the whole report: "Seite n von N"
    Unknown, // the PDF is the report's beginning, more pages follow: "Seite n"
};

// The texts of the footer of page `nPage` (1-based) of `nPages`.
QString DateText(const QDate &printDate);
QString PageText(int nPage, int nPages, Count count);

// Rewrites the PDF file `pdfPath` with the footer on every page. `marginsPt`: the page margins
// (in points) the report was laid out with; the line is set in the middle of the bottom margin,
// between the left and right margins. False (the file unchanged) when the file cannot be read
// or written; *why then says why.
bool Stamp(const QString &pdfPath, const QMarginsF &marginsPt, const QDate &printDate, Count count,
           QString *why = nullptr);

// The same for a PDF in memory: *pStamped receives the PDF with the footer. `pdfPath` only
// names the document in a message.
bool StampBytes(const QByteArray &pdf, const QString &pdfPath, const QMarginsF &marginsPt,
                const QDate &printDate, Count count, QByteArray *pStamped, QString *why = nullptr);

// The PDFs `parts` (a report printed in parts) joined into one, the pages of each part after
// those of the one before, with the footer on every page numbered over the whole. The joined
// document keeps the first part's catalogue and document information. *pStamped receives it;
// `pdfPath` only names the document in a message. `leftOut`, when given, holds for each part
// the number of its leading pages that are not taken (pages the part before ends with).
bool JoinAndStamp(const QList<QByteArray> &parts, const QString &pdfPath, const QMarginsF &marginsPt,
                  const QDate &printDate, Count count, QByteArray *pStamped, QString *why = nullptr,
                  const QList<int> &leftOut = {});

// The number of pages of the PDF `pdf`, or -1 when it cannot be read.
int PageCount(const QByteArray &pdf);

} // namespace PdfPageFooter
