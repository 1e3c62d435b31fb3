// The walk over a document's elements in document order, without XPath: a large data set's
// elements are visited once, with no node set built, merged or sorted.
#include "document/xml/XmlPrivate.h"

namespace xml {

namespace {

// Appends the elements below `top` in document order. Only the document and elements hold
// elements as children; a document type declaration's and an entity reference's contents are
// not part of the tree, as XPath's descendant axis skips them. `name` null takes every element.
void CollectDescendants(xmlNodePtr top, const xmlChar *name, QList<Element> &out)
{
    xmlNodePtr cur = top->children;
    while (cur && cur != top) {
        const bool element = cur->type == XML_ELEMENT_NODE;
        if (element && (!name || (!cur->ns && xmlStrEqual(cur->name, name))))
            out.append(Element(cur));
        if (element && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != top && !cur->next)
            cur = cur->parent;
        if (cur != top)
            cur = cur->next;
    }
}

} // namespace

QList<Element> Document::descendantElements() const
{
    QList<Element> out;
    if (m_pDoc)
        CollectDescendants(reinterpret_cast<xmlNodePtr>(m_pDoc), nullptr, out);
    return out;
}

QList<Element> Document::descendantElements(const char *name) const
{
    QList<Element> out;
    if (m_pDoc)
        CollectDescendants(reinterpret_cast<xmlNodePtr>(m_pDoc), reinterpret_cast<const xmlChar *>(name), out);
    return out;
}

} // namespace xml
