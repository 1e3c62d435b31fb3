/*
 * Looks up grid columns by attribute name and loads their captions; both grids share one linear
 * search.
 */
#include "document/DataSchema.h"

#include "document/Messages.h"

QString ColumnDef::caption() const
{
    return LoadString(nCaption);
}

namespace Schema {

namespace {

int ColumnOf(const ColumnDef *pColumns, int nCount, const QString &attribute)
{
    // Starts at 1 because column 0, the running number, has a null attribute name.
    for (int c = 1; c < nCount; ++c)
        if (attribute == QLatin1String(pColumns[c].pszAttribute))
            return c;
    return -1;
}

} // namespace

int SamplingColumnOf(const QString &attribute)
{
    return ColumnOf(kSamplingColumns, SamplingColumn::Count, attribute);
}

int ValueColumnOf(const QString &attribute)
{
    return ColumnOf(kValueColumns, ValueColumn::Count, attribute);
}

} // namespace Schema
