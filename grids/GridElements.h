#pragma once
// Small lookups the two measurement grids share: finding a row's element among the children of
// its parent by its ID, moving one such element in front of another, and the entry behind a
// drop-down index in a code list.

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

// Moves the child of `parent` with the ID nMovedID (and tag strTag, see FindChildByID) so that
// it stands immediately before the child with the ID nBeforeID: it is removed from `parent`
// and inserted again in front of the other. False, with nothing changed, when the parent or
// either child is missing. Errors of the XML services travel on to the caller.
inline bool MoveChildBefore(xml::Element parent, const QString &strTag, quint32 nMovedID, quint32 nBeforeID)
{
    if (parent.isNull())
        return false;
    const xml::Element moved = FindChildByID(parent, strTag, nMovedID);
    const xml::Element before = FindChildByID(parent, strTag, nBeforeID);
    if (moved.isNull() || before.isNull() || moved == before)
        return false;
    parent.removeChild(moved);
    parent.insertBefore(moved, before);
    return true;
}

// True when the element holds anything of the data set: an attribute other than its ID with
// a value, or a child element. The empty row a grid appends holds nothing.
inline bool HoldsData(const xml::Element &element)
{
    if (element.isNull())
        return false;
    const QString strIDName = QStringLiteral("ID");
    for (const QString &name : element.attributeNames())
        if (name != strIDName && !element.getAttribute(name).isEmpty())
            return true;
    return !element.childElements().isEmpty();
}

// Sets an attribute and tells whether its value changed (an absent attribute counts as empty).
inline bool SetAttributeChanged(xml::Element &element, const QString &name, const QString &value)
{
    const bool bChanged = element.getAttribute(name) != value;
    element.setAttribute(name, value);
    return bChanged;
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
