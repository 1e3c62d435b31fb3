/*
 * Builds a "|"-separated filter text from the reference list and converts such texts into Qt name
 * filters. The name filters are derived from the filter text, not from the entries, so a change to
 * its format affects both.
 */
#include "exchange/ExchangeFileTypes.h"

#include "document/Documents.h"
#include "document/ReferenceData.h"

namespace ExchangeFileTypes {

QString FileTypeFilter(const CReferenceData &ref)
{
    const QList<xml::Element> entries = ref.ReferenceEntries(QStringLiteral("FileExt"));
    QString filter;
    for (const xml::Element &entry : entries) {
        const QString code = entry.getAttribute(QStringLiteral("Code"));
        // "%s (*.%s)|*.%s|" with Text, Code, Code.
        filter += entry.getAttribute(QStringLiteral("Text")) + QStringLiteral(" (*.") + code
                + QStringLiteral(")|*.") + code + QLatin1Char('|');
    }
    // The extra "|" leaves an empty description after the last pair, which ends the loop in
    // NameFiltersFromFilterText.
    if (!entries.isEmpty())
        filter += QLatin1Char('|');
    return filter;
}

QString FileTypeFilter()
{
    return FileTypeFilter(ReferenceData());
}

QStringList FileTypeNameFilters(const CReferenceData &ref)
{
    return NameFiltersFromFilterText(FileTypeFilter(ref));
}

QStringList FileTypeNameFilters()
{
    return FileTypeNameFilters(ReferenceData());
}

QStringList NameFiltersFromFilterText(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "T (*.a)|*.a||" splits into four parts, the last two empty: i = 0 yields a filter, i = 2
    // stops. An empty text is one part and yields none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        if (description.isEmpty())
            break;
        QString pattern = parts.at(i + 1);
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        pattern = pattern.simplified();
        // "T|*.a;*.b" becomes "T (*.a *.b)"; an empty pattern adds no empty brackets.
        if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')) || pattern.isEmpty())
            result.append(description);
        else
            result.append(description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return result;
}

} // namespace ExchangeFileTypes
