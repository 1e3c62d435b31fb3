#pragma once
// Small lookups the two measurement grids share: finding a row's element among the children of
// its parent by its ID, and the entry behind a drop-down index in a code list.

#include "document/xml/Xml.h"

#include <QString>

namespace GridElements {

// The first child element of `parent` whose ID attribute is the decimal text of nID and, when
// strTag is not empty, whose name is strTag; null when there is none or parent is null. The ID
// is compared as a literal value; it never becomes part of a query.
inline xml::Element FindChildByID(const xml::Element &parent, const QString &strTag, quint32 nID)
{
    if (parent.isNull())
        return {};
    const QString strID = QString::number(nID);
    const QString strIDName = QStringLiteral("ID");
    for (const xml::Element &child : parent.childElements()) {
        if (child.getAttribute(strIDName) == strID && (strTag.isEmpty() || child.tagName() == strTag))
            return child;
    }
    return {};
}

// Child element number nIndex of a code list (entry i of a drop-down list belongs to child i),
// or null when the list is null or has no such child.
inline xml::Element CodeListEntry(const xml::Element &list, int nIndex)
{
    if (list.isNull() || nIndex < 0)
        return {};
    const QList<xml::Element> entries = list.childElements();
    return nIndex < entries.size() ? entries.at(nIndex) : xml::Element();
}

} // namespace GridElements
