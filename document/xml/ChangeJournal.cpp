/*
 * Records changes to a libxml2 tree as before/after pairs and replays them in either direction. An
 * operation covers an attribute of a node, a node's place, or the document's declared encoding. A
 * changer finds the journal through the node's document, notes the old state, makes the change and
 * then records it; the operations gather in a pending set until that set is taken or dropped. Sets
 * hold raw node pointers, so they work only while those nodes live. Undo expects the tree exactly
 * as the set left it, and redo exactly as it was before the set.
 */
#include "document/xml/XmlPrivate.h"

#include <unordered_set>

namespace xml {

AttributeState attributeState(xmlNodePtr node, const QByteArray &name)
{
    AttributeState st;
    int i = 0;
    for (xmlAttrPtr a = node->properties; a; a = a->next, ++i) {
        // Only an attribute without a namespace matches, but the index counts the namespaced ones
        // too, just as applyAttribute counts when it restores the position.
        if (a->ns == nullptr && xmlStrEqual(a->name, X(name))) {
            st.exists = true;
            st.index = i;
            xmlChar *v = xmlNodeListGetString(node->doc, a->children, 1);
            // libxml2 gives null for an attribute without content; it is recorded as present with
            // an empty value, which differs from absent.
            st.value = v ? QByteArray(reinterpret_cast<const char *>(v)) : QByteArray("");
            if (v)
                xmlFree(v);
            return st;
        }
    }
    return st;
}

namespace {

// Sets an attribute to a recorded state: absent, or present with a value at an index.
void applyAttribute(xmlNodePtr node, const QByteArray &name, bool exists, const QByteArray &value, int index)
{
    if (!exists) {
        xmlUnsetNsProp(node, nullptr, X(name));
        return;
    }
    // An existing attribute changes its value in place, while a new one lands at the end of the
    // list. With a, b, c and b removed, restoring b at index 1 first gives a, c, b; b is then
    // unlinked and put before c, the attribute now at index 1.
    xmlAttrPtr attr = xmlSetNsProp(node, nullptr, X(name), X(value));
    if (!attr || index < 0)
        return;
    // Put it back in its place among the attributes.
    int current = 0;
    for (xmlAttrPtr a = node->properties; a && a != attr; a = a->next)
        ++current;
    if (current == index)
        return;
    // Unlink ...
    if (attr->prev)
        attr->prev->next = attr->next;
    else
        node->properties = attr->next;
    if (attr->next)
        attr->next->prev = attr->prev;
    attr->prev = attr->next = nullptr;
    // ... and insert before the attribute now at `index` (at the end when there is none).
    xmlAttrPtr at = node->properties;
    xmlAttrPtr last = nullptr;
    for (int i = 0; at && i < index; ++i) {
        last = at;
        at = at->next;
    }
    if (at) {
        attr->next = at;
        attr->prev = at->prev;
        if (at->prev)
            at->prev->next = attr;
        else
            node->properties = attr;
        at->prev = attr;
    } else if (last) {
        last->next = attr;
        attr->prev = last;
    } else {
        node->properties = attr;
    }
}

} // namespace

// Links the node by hand, because libxml2's own insert functions may merge neighbouring text nodes
// and free one, leaving recorded pointers dangling. `next` must be a child of `parent`, or null
// for the last place; a null parent leaves the node detached.
void applyPlace(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr next)
{
    // Unlinking comes first: if the node were still the parent's last child, parent->last below
    // would make it its own predecessor.
    xmlUnlinkNode(node);
    if (!parent)
        return;
    node->parent = parent;
    node->next = next;
    node->prev = next ? next->prev : parent->last;
    if (node->prev)
        node->prev->next = node;
    else
        parent->children = node;
    if (next)
        next->prev = node;
    else
        parent->last = node;
}

void applyEncoding(xmlDocPtr doc, bool exists, const QByteArray &value)
{
    if (doc->encoding)
        xmlFree(const_cast<xmlChar *>(doc->encoding));
    // The document frees its encoding with xmlFree, so it needs a copy of its own.
    doc->encoding = exists ? xmlStrdup(X(value)) : nullptr;
}

void recordEncoding(xmlDocPtr doc, bool hadBefore, const QByteArray &before, const QByteArray &after,
                    ChangeJournal *journal)
{
    if (!journal)
        return;
    ChangeSet::Op op;
    op.kind = ChangeSet::Op::Kind::Declaration;
    // The document pointer travels in the node field, so `kind` must be checked before `node` is
    // used as a real node.
    op.node = reinterpret_cast<xmlNodePtr>(doc);
    op.hadBefore = hadBefore;
    op.before = before;
    op.hasAfter = true;
    op.after = after;
    journal->record(std::move(op));
}

ChangeJournal *journalOf(xmlNodePtr node)
{
    if (!node || !node->doc)
        return nullptr;
    Document *d = Document::fromRaw(node->doc);
    return d ? d->changeJournal() : nullptr;
}

ChangeSet::ChangeSet() = default;
ChangeSet::~ChangeSet() = default;
ChangeSet::ChangeSet(ChangeSet &&) noexcept = default;
ChangeSet &ChangeSet::operator=(ChangeSet &&) noexcept = default;

bool ChangeSet::isEmpty() const
{
    return m_Ops.empty();
}

int ChangeSet::size() const
{
    return int(m_Ops.size());
}

std::size_t ChangeSet::byteSize() const
{
    // Counts reserved capacity rather than used length, as that is what the set occupies.
    std::size_t n = sizeof(*this) + m_Ops.capacity() * sizeof(Op);
    for (const Op &op : m_Ops)
        n += std::size_t(op.name.capacity() + op.before.capacity() + op.after.capacity());
    return n;
}

void ChangeSet::place(const Op &op, bool bAfter) const
{
    xmlNodePtr parent = bAfter ? op.parentAfter : op.parentBefore;
    applyPlace(op.node, parent, bAfter ? op.nextAfter : op.nextBefore);
    // A node taken out of the tree stays owned by its document, which frees it in the end.
    if (!parent)
        if (Document *d = Document::fromRaw(op.node->doc))
            d->trackDetached(op.node);
}

void ChangeSet::undo() const
{
    // Backwards, because each operation names neighbours as they stood at its own time. If A was
    // taken from before B and then B was taken out, B must return first, or A would be linked next
    // to a detached node.
    for (auto it = m_Ops.rbegin(); it != m_Ops.rend(); ++it) {
        const Op &op = *it;
        if (op.kind == Op::Kind::Attribute)
            applyAttribute(op.node, op.name, op.hadBefore, op.before, op.indexBefore);
        else if (op.kind == Op::Kind::Declaration)
            applyEncoding(reinterpret_cast<xmlDocPtr>(op.node), op.hadBefore, op.before);
        else
            place(op, false);
    }
}

void ChangeSet::redo() const
{
    for (const Op &op : m_Ops) {
        if (op.kind == Op::Kind::Attribute)
            applyAttribute(op.node, op.name, op.hasAfter, op.after, op.indexAfter);
        else if (op.kind == Op::Kind::Declaration)
            applyEncoding(reinterpret_cast<xmlDocPtr>(op.node), op.hasAfter, op.after);
        else
            place(op, true);
    }
}

// Joins a directly following set to this one and drops elements that left no trace. The tree must
// be in the state after `later`, since the test reads the live nodes. False means nothing was
// joined and both sets hold what they held before.
bool ChangeSet::append(ChangeSet &later, bool bOnlyWhenTraceless)
{
    const std::size_t nOwn = m_Ops.size();
    m_Ops.reserve(m_Ops.size() + later.m_Ops.size());
    for (Op &op : later.m_Ops)
        m_Ops.push_back(std::move(op));
    later.m_Ops.clear();

    // Elements that came from nowhere and went back there, empty: their changes go.
    std::unordered_set<xmlNodePtr> candidates;
    for (const Op &op : m_Ops)
        if (op.kind == Op::Kind::Place && op.parentBefore == nullptr && op.node->type == XML_ELEMENT_NODE)
            candidates.insert(op.node);
    std::unordered_set<xmlNodePtr> traceless;
    for (xmlNodePtr node : candidates) {
        if (node->parent != nullptr || node->children != nullptr)
            continue;
        bool bEmpty = true;
        for (xmlAttrPtr a = node->properties; a && bEmpty; a = a->next) {
            // An ID alone does not count as content.
            if (xmlStrEqual(a->name, reinterpret_cast<const xmlChar *>("ID")))
                continue;
            xmlChar *v = xmlNodeListGetString(node->doc, a->children, 1);
            bEmpty = !v || !*v;
            if (v)
                xmlFree(v);
        }
        if (!bEmpty)
            continue;
        // Its first place change must bring it from nowhere, its last one take it back there,
        // and nothing may have been put into it or taken out of it.
        const Op *first = nullptr;
        const Op *last = nullptr;
        bool bInner = false;
        for (const Op &op : m_Ops) {
            if (op.kind != Op::Kind::Place)
                continue;
            if (op.parentBefore == node || op.parentAfter == node)
                bInner = true;
            if (op.node == node) {
                if (!first)
                    first = &op;
                last = &op;
            }
        }
        // Two different place changes are needed: one that brings the element in and one that
        // takes it out.
        if (!bInner && first && last && first != last && first->parentBefore == nullptr
            && last->parentAfter == nullptr)
            traceless.insert(node);
    }
    // Only what no kept change names goes: a change that put a node before such an element
    // (or took it from before it) would, made again, link the node to a detached element.
    // Elements that only name each other go together.
    for (bool bChanged = true; bChanged && !traceless.empty();) {
        // Repeats until stable, since an element struck from the set has its own changes kept, and
        // these may name further elements. If a kept change names A, A stays; if A was placed
        // before B, the next round keeps B as well.
        bChanged = false;
        for (const Op &op : m_Ops) {
            if (op.kind != Op::Kind::Place || traceless.count(op.node))
                continue;
            for (xmlNodePtr named : {op.parentBefore, op.nextBefore, op.parentAfter, op.nextAfter})
                if (named && traceless.erase(named))
                    bChanged = true;
        }
    }
    if (traceless.empty()) {
        if (bOnlyWhenTraceless) {
            // Give the later changes back.
            for (std::size_t i = nOwn; i < m_Ops.size(); ++i)
                later.m_Ops.push_back(std::move(m_Ops[i]));
            // Removes the emptied operations left behind by the move.
            m_Ops.resize(nOwn);
            return false;
        }
        return true;
    }
    std::vector<Op> kept;
    // Attribute changes of a traceless element go with its place changes; the rest keep their
    // order, on which replay depends.
    kept.reserve(m_Ops.size());
    for (Op &op : m_Ops)
        if (!traceless.count(op.node))
            kept.push_back(std::move(op));
    m_Ops.swap(kept);
    return true;
}

// True means that `later` became part of this step; on false it is still intact and has to stand
// as a step of its own.
bool ChangeSet::joinStep(ChangeSet &later, const QStringList &silent)
{
    if (!silent.isEmpty() && later.onlyAttributes(silent)) {
        append(later);
        return true;
    }
    return append(later, true);
}

bool ChangeSet::onlyAttributes(const QStringList &names) const
{
    // Only value changes of listed attributes pass, not adding or removing one. An empty set
    // passes too.
    for (const Op &op : m_Ops)
        if (op.kind != Op::Kind::Attribute || !op.hadBefore || !op.hasAfter
            || !names.contains(QString::fromUtf8(op.name)))
            return false;
    return true;
}

ChangeJournal::ChangeJournal() = default;

ChangeJournal::~ChangeJournal()
{
    attach(nullptr);
}

void ChangeJournal::attach(Document *doc)
{
    if (m_pDoc == doc)
        return;
    if (m_pDoc && m_pDoc->m_pJournal == this)
        m_pDoc->m_pJournal = nullptr;
    // Pending operations point into the previous document's nodes, so they cannot be carried over.
    // Attaching the same document again returns earlier and keeps them.
    m_Pending = ChangeSet();
    m_pDoc = doc;
    if (m_pDoc)
        m_pDoc->m_pJournal = this;
}

ChangeSet ChangeJournal::take()
{
    ChangeSet out = std::move(m_Pending);
    m_Pending = ChangeSet();
    return out;
}

void ChangeJournal::discard()
{
    m_Pending = ChangeSet();
}

void ChangeJournal::record(ChangeSet::Op &&op)
{
    // Read before the push, so that the callback runs with the change already in the set. It fires
    // again for the first change after each take or discard.
    const bool bFirst = m_Pending.m_Ops.empty();
    m_Pending.m_Ops.push_back(std::move(op));
    if (bFirst && onFirstChange)
        onFirstChange();
}

void ChangeJournal::cleared()
{
    m_Pending = ChangeSet();
    if (onCleared)
        onCleared();
}

void recordPlace(xmlNodePtr node, xmlNodePtr parentBefore, xmlNodePtr nextBefore, ChangeJournal *journal)
{
    // Call this after the move, with the old place noted beforehand, as the new place is read from
    // the node. A move that ends where it began leaves no operation.
    if (!journal || (node->parent == parentBefore && node->next == nextBefore))
        return;
    ChangeSet::Op op;
    op.kind = ChangeSet::Op::Kind::Place;
    op.node = node;
    op.parentBefore = parentBefore;
    op.nextBefore = nextBefore;
    op.parentAfter = node->parent;
    op.nextAfter = node->next;
    journal->record(std::move(op));
}

} // namespace xml
