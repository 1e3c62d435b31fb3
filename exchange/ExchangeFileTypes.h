#pragma once
// The file-type list of the exchange files, built from the
// reference list FileExt. The platform's file dialogs took the list as one filter text
// "Text (*.ext)|*.ext|...||"; Qt's take name filters "Text (*.ext)". Both forms are offered,
// and any filter text of that kind (also the single type the export offers) converts to Qt's form.

#include <QString>
#include <QStringList>

class CReferenceData;

namespace ExchangeFileTypes {

// The filter text of the exchange files: for each FileExt entry in list order "%s (*.%s)|*.%s|" with its
// Text, Code and Code, and one more "|" at the end; "" when the list is empty or missing.
QString FileTypeFilter(const CReferenceData &ref);
// Same with the process-wide reference data.
QString FileTypeFilter();

// The same list as Qt file-dialog name filters, one "Text (*.ext)" per entry, in list order.
// Empty when the list is empty (the import dialog then has no filter).
QStringList FileTypeNameFilters(const CReferenceData &ref);
QStringList FileTypeNameFilters();

// Converts a filter text of pairs "description|pattern|...|" (ending at an empty description
// or the text's end) into Qt name filters: the description when it already ends with
// "(pattern)", else the description followed by " (pattern)" (";" between patterns becomes " ").
QStringList NameFiltersFromFilterText(const QString &filter);

} // namespace ExchangeFileTypes
