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

bool HasName(xmlNodePtr node, const xmlChar *name)
{
    return !node->ns && xmlStrEqual(node->name, name);
}

} // namespace

ElementGroups Document::descendantGroups(const char *outer, const char *inner) const
{
    ElementGroups g;
    if (!m_pDoc)
        return g;
    const auto outerName = reinterpret_cast<const xmlChar *>(outer);
    const auto innerName = reinterpret_cast<const xmlChar *>(inner);
    // The same walk as CollectDescendants. An outer element's subtree is a stretch of document
    // order, so its inner elements are a stretch of `g.inners`: from the count when it is met
    // to the count when its subtree ends. The open outer elements are kept on a stack.
    const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(m_pDoc);
    QList<xmlNodePtr> open;     // the open outer elements, outermost first
    QList<qsizetype> openIndex; // their numbers in g.outers
    xmlNodePtr cur = top->children;
    while (cur && cur != top) {
        const bool element = cur->type == XML_ELEMENT_NODE;
        if (element && HasName(cur, outerName)) {
            g.outers.append(Element(cur));
            g.begin.append(g.inners.size());
            g.end.append(g.inners.size());
            if (cur->children) {
                open.append(cur);
                openIndex.append(g.outers.size() - 1);
            }
        } else if (element && !open.isEmpty() && HasName(cur, innerName)) {
            g.inners.append(Element(cur));
        }
        if (element && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != top && !cur->next) {
            cur = cur->parent;
            if (!open.isEmpty() && open.constLast() == cur) {
                g.end[openIndex.constLast()] = g.inners.size();
                open.removeLast();
                openIndex.removeLast();
            }
        }
        if (cur != top)
            cur = cur->next;
    }
    return g;
}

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
