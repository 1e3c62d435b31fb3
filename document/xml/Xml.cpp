#include "document/xml/Xml.h"

#include <QFile>
#include "document/FileWriter.h"
#include <QStringConverter>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlreader.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <libxslt/extensions.h>
#include <libxslt/imports.h>
#include <libxslt/documents.h>
#include <libxml/hash.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace xml {

namespace {

const xmlChar *X(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

QString fromXml(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// Collects the messages libxml2 reports during one operation, so that a failure can be
// described to the user instead of being printed to stderr.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        xmlSetStructuredErrorFunc(this, &ErrorCollector::onError);
        xmlSetGenericErrorFunc(this, &ErrorCollector::onGeneric);
    }
    ~ErrorCollector()
    {
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
    QString text() const { return m_sText.trimmed(); }

private:
    static void onError(void *ctx, xmlErrorPtr err)
    {
        auto *self = static_cast<ErrorCollector *>(ctx);
        if (!err || !self->m_sText.isEmpty())
            return; // keep the first error: it names the cause
        QString msg = QString::fromUtf8(err->message ? err->message : "").trimmed();
        if (err->line > 0)
            msg += QStringLiteral(" (Zeile %1)").arg(err->line);
        self->m_sText = msg;
    }
    static void onGeneric(void *ctx, const char *msg, ...)
    {
        auto *self = static_cast<ErrorCollector *>(ctx);
        if (self->m_sText.isEmpty() && msg)
            self->m_sText = QString::fromUtf8(msg);
    }
    QString m_sText;
};

// Refuses every external entity or DTD: untrusted files never make the parser read
// other files or the network.
xmlParserInputPtr denyAllLoader(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

class DenyExternalLoads
{
public:
    DenyExternalLoads() : m_Old(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(denyAllLoader); }
    ~DenyExternalLoads() { xmlSetExternalEntityLoader(m_Old); }

private:
    xmlExternalEntityLoader m_Old;
};

// Parse options for every document: no network; blank text between elements is dropped,
// as white space between elements carries no meaning in our formats. Entities are never
// substituted and no DTD is loaded.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

struct XPathResult
{
    xmlXPathContextPtr ctx = nullptr;
    xmlXPathObjectPtr obj = nullptr;
    ~XPathResult()
    {
        if (obj)
            xmlXPathFreeObject(obj);
        if (ctx)
            xmlXPathFreeContext(ctx);
    }
};

QList<Node> evaluate(xmlDocPtr doc, xmlNodePtr context, const QString &expr, const Variables &vars)
{
    if (!doc)
        return {};
    XPathResult r;
    r.ctx = xmlXPathNewContext(doc);
    if (!r.ctx)
        throw Error(QStringLiteral("XPath: Kontext kann nicht angelegt werden."));
    r.ctx->node = context ? context : reinterpret_cast<xmlNodePtr>(doc);
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        xmlXPathRegisterVariable(r.ctx, X(name), xmlXPathNewString(X(value)));
    }
    ErrorCollector errors;
    const QByteArray e = expr.toUtf8();
    r.obj = xmlXPathEvalExpression(X(e), r.ctx);
    if (!r.obj) {
        const QString why = errors.text();
        throw Error(QStringLiteral("Ungültiger XPath-Ausdruck \"%1\"%2").arg(expr, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    QList<Node> out;
    if (r.obj->type == XPATH_NODESET && r.obj->nodesetval) {
        out.reserve(r.obj->nodesetval->nodeNr);
        for (int i = 0; i < r.obj->nodesetval->nodeNr; ++i)
            out.append(Node(r.obj->nodesetval->nodeTab[i]));
    }
    return out;
}

bool isDescendantOrSelf(xmlNodePtr node, xmlNodePtr ancestor)
{
    for (xmlNodePtr p = node; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

Error::Error(const QString &description)
    : std::runtime_error(description.toStdString()), m_sDescription(description)
{
}

QString decode(const QByteArray &bytes, const QString &encoding)
{
    const QString enc = encoding.trimmed();
    if (enc.isEmpty() || enc.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    if (enc.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0
        || enc.compare(QLatin1String("latin1"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(enc.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

// ---------------------------------------------------------------------------------------
// Node

bool Node::isElement() const
{
    return m_p && m_p->type == XML_ELEMENT_NODE;
}

QString Node::nodeName() const
{
    if (!m_p)
        return {};
    if (m_p->type == XML_TEXT_NODE)
        return QStringLiteral("#text");
    // The qualified name, as the DOM gives it: <x:Datenaustausch> is not "Datenaustausch".
    if ((m_p->type == XML_ELEMENT_NODE || m_p->type == XML_ATTRIBUTE_NODE) && m_p->ns && m_p->ns->prefix)
        return fromXml(m_p->ns->prefix) + QLatin1Char(':') + fromXml(m_p->name);
    return fromXml(m_p->name);
}

Node Node::parentNode() const
{
    return Node(m_p ? m_p->parent : nullptr);
}

NodeList Node::childNodes() const
{
    QList<Node> out;
    if (m_p)
        for (xmlNodePtr c = m_p->children; c; c = c->next)
            out.append(Node(c));
    return NodeList(out);
}

QList<Element> NodeList::elements() const
{
    QList<Element> out;
    out.reserve(m_Nodes.size());
    for (const Node &n : m_Nodes)
        if (n.isElement())
            out.append(Element(n.raw()));
    return out;
}

// ---------------------------------------------------------------------------------------
// Element

// ---------------------------------------------------------------------------------------
// Change journal

struct ChangeSet::Op
{
    enum class Kind { Attribute, Place } kind = Kind::Attribute;
    xmlNodePtr node = nullptr;
    // Attribute: its name, whether it existed before and after, its values and its index
    // among the element's attributes.
    QByteArray name;
    bool hadBefore = false, hasAfter = false;
    QByteArray before, after;
    int indexBefore = -1, indexAfter = -1;
    // Place: parent and next sibling before and after (parent null: detached).
    xmlNodePtr parentBefore = nullptr, nextBefore = nullptr;
    xmlNodePtr parentAfter = nullptr, nextAfter = nullptr;
};

namespace {

struct AttributeState
{
    bool exists = false;
    QByteArray value;
    int index = -1;
};

AttributeState attributeState(xmlNodePtr node, const QByteArray &name)
{
    AttributeState st;
    int i = 0;
    for (xmlAttrPtr a = node->properties; a; a = a->next, ++i) {
        if (a->ns == nullptr && xmlStrEqual(a->name, X(name))) {
            st.exists = true;
            st.index = i;
            xmlChar *v = xmlNodeListGetString(node->doc, a->children, 1);
            st.value = v ? QByteArray(reinterpret_cast<const char *>(v)) : QByteArray("");
            if (v)
                xmlFree(v);
            return st;
        }
    }
    return st;
}

// Sets an attribute to a recorded state: absent, or present with a value at an index.
void applyAttribute(xmlNodePtr node, const QByteArray &name, bool exists, const QByteArray &value, int index)
{
    if (!exists) {
        xmlUnsetProp(node, X(name));
        return;
    }
    xmlAttrPtr attr = xmlSetProp(node, X(name), X(value));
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

// Puts a node at a recorded place: detached, or under a parent before a sibling (at the end
// when the sibling is null). Linked by hand so that neighbouring text nodes are never merged.
void applyPlace(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr next)
{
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

ChangeJournal *journalOf(xmlNodePtr node)
{
    if (!node || !node->doc)
        return nullptr;
    Document *d = Document::fromRaw(node->doc);
    return d ? d->changeJournal() : nullptr;
}

} // namespace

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
    for (auto it = m_Ops.rbegin(); it != m_Ops.rend(); ++it) {
        const Op &op = *it;
        if (op.kind == Op::Kind::Attribute)
            applyAttribute(op.node, op.name, op.hadBefore, op.before, op.indexBefore);
        else
            place(op, false);
    }
}

void ChangeSet::redo() const
{
    for (const Op &op : m_Ops) {
        if (op.kind == Op::Kind::Attribute)
            applyAttribute(op.node, op.name, op.hasAfter, op.after, op.indexAfter);
        else
            place(op, true);
    }
}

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
        if (!bInner && first && last && first != last && first->parentBefore == nullptr
            && last->parentAfter == nullptr)
            traceless.insert(node);
    }
    if (traceless.empty()) {
        if (bOnlyWhenTraceless) {
            // Give the later changes back.
            for (std::size_t i = nOwn; i < m_Ops.size(); ++i)
                later.m_Ops.push_back(std::move(m_Ops[i]));
            m_Ops.resize(nOwn);
            return false;
        }
        return true;
    }
    std::vector<Op> kept;
    kept.reserve(m_Ops.size());
    for (Op &op : m_Ops)
        if (!traceless.count(op.node))
            kept.push_back(std::move(op));
    m_Ops.swap(kept);
    return true;
}

bool ChangeSet::onlyAttributes(const QStringList &names) const
{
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

namespace {

void recordPlace(xmlNodePtr node, xmlNodePtr parentBefore, xmlNodePtr nextBefore, ChangeJournal *journal)
{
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

} // namespace

Element::Element(_xmlNode *p) : Node(p && p->type == XML_ELEMENT_NODE ? p : nullptr) {}

static void requireElement(const Element &e)
{
    if (e.isNull())
        throw Error(QStringLiteral("Zugriff auf ein nicht vorhandenes XML-Element."));
}

QString Element::getAttribute(const QString &name) const
{
    requireElement(*this);
    const QByteArray n = name.toUtf8();
    xmlChar *v = xmlGetNoNsProp(m_p, X(n));
    if (!v)
        return QString();
    QString s = fromXml(v);
    xmlFree(v);
    return s;
}

bool Element::hasAttribute(const QString &name) const
{
    requireElement(*this);
    const QByteArray n = name.toUtf8();
    return xmlHasNsProp(m_p, X(n), nullptr) != nullptr;
}

void Element::setAttribute(const QString &name, const QString &value)
{
    requireElement(*this);
    const QByteArray n = name.toUtf8();
    if (xmlValidateName(X(n), 0) != 0)
        throw Error(QStringLiteral("Ungültiger Attributname \"%1\".").arg(name));
    const QByteArray v = value.toUtf8();
    ChangeJournal *journal = journalOf(m_p);
    AttributeState before;
    if (journal)
        before = attributeState(m_p, n);
    // xmlSetProp keeps an existing attribute in its place and appends a new one at the end;
    // the value is stored as text, never parsed for entity references.
    if (!xmlSetProp(m_p, X(n), X(v)))
        throw Error(QStringLiteral("Das Attribut \"%1\" kann nicht gesetzt werden.").arg(name));
    if (journal && (!before.exists || before.value != v)) {
        const AttributeState after = attributeState(m_p, n);
        ChangeSet::Op op;
        op.node = m_p;
        op.name = n;
        op.hadBefore = before.exists;
        op.before = before.value;
        op.indexBefore = before.index;
        op.hasAfter = true;
        op.after = v;
        op.indexAfter = after.index;
        journal->record(std::move(op));
    }
}

void Element::removeAttribute(const QString &name)
{
    requireElement(*this);
    const QByteArray n = name.toUtf8();
    ChangeJournal *journal = journalOf(m_p);
    AttributeState before;
    if (journal)
        before = attributeState(m_p, n);
    xmlUnsetProp(m_p, X(n));
    if (journal && before.exists) {
        ChangeSet::Op op;
        op.node = m_p;
        op.name = n;
        op.hadBefore = true;
        op.before = before.value;
        op.indexBefore = before.index;
        journal->record(std::move(op));
    }
}

QStringList Element::attributeNames() const
{
    requireElement(*this);
    QStringList out;
    for (xmlAttrPtr a = m_p->properties; a; a = a->next)
        out.append(fromXml(a->name));
    return out;
}

QString Element::text() const
{
    requireElement(*this);
    xmlChar *c = xmlNodeGetContent(m_p);
    QString s = fromXml(c);
    if (c)
        xmlFree(c);
    return s;
}

Document *Element::ownerDocument() const
{
    if (!m_p || !m_p->doc)
        return nullptr;
    return Document::fromRaw(m_p->doc);
}

static void checkInsert(xmlNodePtr parent, xmlNodePtr child)
{
    if (!parent || !child)
        throw Error(QStringLiteral("Zugriff auf einen nicht vorhandenen XML-Knoten."));
    if (parent->doc != child->doc)
        throw Error(QStringLiteral("Der Knoten gehört zu einem anderen Dokument."));
    if (isDescendantOrSelf(parent, child))
        throw Error(QStringLiteral("Ein Knoten kann nicht in sich selbst eingefügt werden."));
}

Node Element::appendChild(const Node &child)
{
    requireElement(*this);
    xmlNodePtr c = child.raw();
    checkInsert(m_p, c);
    xmlNodePtr parentBefore = c->parent, nextBefore = c->next;
    xmlUnlinkNode(c);
    if (!xmlAddChild(m_p, c))
        throw Error(QStringLiteral("Der Knoten kann nicht angefügt werden."));
    if (c->type == XML_ELEMENT_NODE)
        recordPlace(c, parentBefore, nextBefore, journalOf(m_p));
    return Node(c);
}

Node Element::insertBefore(const Node &newChild, const Node &refChild)
{
    if (refChild.isNull())
        return appendChild(newChild);
    requireElement(*this);
    xmlNodePtr c = newChild.raw();
    checkInsert(m_p, c);
    if (refChild.raw()->parent != m_p)
        throw Error(QStringLiteral("Der Bezugsknoten ist kein Kind dieses Elements."));
    if (c == refChild.raw())
        return newChild;
    xmlNodePtr parentBefore = c->parent, nextBefore = c->next;
    xmlUnlinkNode(c);
    if (!xmlAddPrevSibling(refChild.raw(), c))
        throw Error(QStringLiteral("Der Knoten kann nicht eingefügt werden."));
    if (c->type == XML_ELEMENT_NODE)
        recordPlace(c, parentBefore, nextBefore, journalOf(m_p));
    return Node(c);
}

Node Element::removeChild(const Node &child)
{
    requireElement(*this);
    if (child.isNull() || child.raw()->parent != m_p)
        throw Error(QStringLiteral("Der Knoten ist kein Kind dieses Elements."));
    xmlNodePtr nextBefore = child.raw()->next;
    xmlUnlinkNode(child.raw());
    recordPlace(child.raw(), m_p, nextBefore, journalOf(m_p));
    if (Document *d = ownerDocument())
        d->trackDetached(child.raw());
    return child;
}

Element Element::cloneNode(bool deep) const
{
    requireElement(*this);
    xmlNodePtr copy = xmlDocCopyNode(m_p, m_p->doc, deep ? 1 : 2);
    if (!copy)
        throw Error(QStringLiteral("Der Knoten kann nicht kopiert werden."));
    if (Document *d = ownerDocument())
        d->trackDetached(copy);
    return Element(copy);
}

QList<Element> Element::childElements() const
{
    QList<Element> out;
    if (m_p)
        for (xmlNodePtr c = m_p->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                out.append(Element(c));
    return out;
}

Element Element::firstChildElement(const QString &name) const
{
    if (!m_p)
        return {};
    const QByteArray n = name.toUtf8();
    for (xmlNodePtr c = m_p->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(n)) && !(c->ns && c->ns->prefix))
            return Element(c);
    return {};
}

Element Element::selectSingleNode(const QString &xpath, const Variables &vars) const
{
    const NodeList l = selectNodes(xpath, vars);
    for (const Node &n : l)
        if (n.isElement())
            return Element(n.raw());
    return {};
}

NodeList Element::selectNodes(const QString &xpath, const Variables &vars) const
{
    requireElement(*this);
    return NodeList(evaluate(m_p->doc, m_p, xpath, vars));
}

// ---------------------------------------------------------------------------------------
// Document

Document::Document() = default;

Document::~Document()
{
    clear();
}

Document *Document::fromRaw(_xmlDoc *doc)
{
    return doc ? static_cast<Document *>(doc->_private) : nullptr;
}

void Document::freeDetached()
{
    // Only the roots of detached trees are freed; nodes inside them go with their root.
    // A node can be recorded more than once (created, then removed again): free it once.
    std::vector<xmlNodePtr> roots;
    std::unordered_set<xmlNodePtr> seen;
    for (xmlNodePtr n : m_Detached)
        if (n->parent == nullptr && seen.insert(n).second)
            roots.push_back(n);
    m_Detached.clear();
    for (xmlNodePtr n : roots)
        xmlFreeNode(n);
}

void Document::trackDetached(_xmlNode *node)
{
    if (node)
        m_Detached.push_back(node);
}

void Document::clear()
{
    // The journal's records refer to the nodes that go now.
    if (m_pJournal && m_pDoc)
        m_pJournal->cleared();
    freeDetached();
    if (m_pDoc) {
        xmlFreeDoc(m_pDoc);
        m_pDoc = nullptr;
    }
}

bool Document::isEmpty() const
{
    return !m_pDoc || !m_pDoc->children;
}

void Document::adopt(_xmlDoc *doc)
{
    clear();
    m_pDoc = doc;
    if (m_pDoc)
        m_pDoc->_private = this;
}

void Document::ensureDoc()
{
    if (!m_pDoc) {
        m_pDoc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
        if (!m_pDoc)
            throw Error(QStringLiteral("Das XML-Dokument kann nicht angelegt werden."));
        m_pDoc->_private = this;
    }
}

bool Document::loadBytes(const QByteArray &bytes, const QString &url)
{
    m_sParseError.clear();
    clear();
    if (bytes.isEmpty()) {
        m_sParseError = QStringLiteral("Das Dokument ist leer.");
        return false;
    }
    xmlDocPtr doc = nullptr;
    {
        DenyExternalLoads deny;
        ErrorCollector errors;
        const QByteArray u = url.toUtf8();
        doc = xmlReadMemory(bytes.constData(), int(bytes.size()), u.isEmpty() ? nullptr : u.constData(), nullptr,
                            kParseOptions);
        if (!doc)
            m_sParseError = errors.text();
    }
    if (!doc) {
        if (m_sParseError.isEmpty())
            m_sParseError = QStringLiteral("Das Dokument ist nicht wohlgeformt.");
        return false;
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        m_sParseError = QStringLiteral("Das Dokument hat kein Wurzelelement.");
        return false;
    }
    adopt(doc);
    return true;
}

bool Document::loadXML(const QString &text)
{
    if (text.isEmpty()) {
        m_sParseError.clear();
        clear();
        return false;
    }
    // The text is Unicode: parse it as UTF-8, but keep the encoding its declaration names,
    // so that saving writes the document in that encoding. The declaration is changed in the
    // UTF-8 bytes themselves: a large text is held once as UTF-16 (the caller's) and once as
    // UTF-8, not copied again.
    QByteArray bytes = text.toUtf8();
    QByteArray declared;
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        if (end > 0) {
            QString decl = QString::fromUtf8(bytes.constData(), end);
            static const QRegularExpression enc(QStringLiteral("\\s+encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
            const auto m = enc.match(decl);
            if (m.hasMatch()) {
                declared = m.captured(1).mid(1).chopped(1).toLatin1();
                decl.remove(enc);
                bytes.replace(0, end, decl.toUtf8());
            }
        }
    }
    if (!loadBytes(bytes))
        return false;
    if (!declared.isEmpty()) {
        if (m_pDoc->encoding)
            xmlFree(const_cast<xmlChar *>(m_pDoc->encoding));
        m_pDoc->encoding = xmlStrdup(X(declared));
    }
    return true;
}

bool Document::load(const QString &path)
{
    m_sParseError.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        clear();
        m_sParseError = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        clear();
        m_sParseError = f.errorString();
        return false;
    }
    return loadBytes(bytes, path);
}

QString Document::encoding() const
{
    return m_pDoc && m_pDoc->encoding ? fromXml(m_pDoc->encoding) : QString();
}

namespace {

// The serialised document in a buffer of libxml2, freed with the object.
struct DumpedBytes
{
    xmlChar *pBuf = nullptr;
    int nLen = 0;
    DumpedBytes() = default;
    DumpedBytes(const DumpedBytes &) = delete;
    DumpedBytes &operator=(const DumpedBytes &) = delete;
    ~DumpedBytes()
    {
        if (pBuf)
            xmlFree(pBuf);
    }
    // The bytes without a copy; valid while this object lives.
    QByteArray view() const { return QByteArray::fromRawData(reinterpret_cast<const char *>(pBuf), nLen); }
};

void Dump(xmlDocPtr doc, const QByteArray &encoding, DumpedBytes &out)
{
    ErrorCollector errors;
    xmlDocDumpFormatMemoryEnc(doc, &out.pBuf, &out.nLen, encoding.constData(), 1);
    if (!out.pBuf)
        throw Error(QStringLiteral("Das Dokument kann nicht geschrieben werden: %1").arg(errors.text()));
}

} // namespace

QByteArray Document::toBytes() const
{
    if (!m_pDoc)
        return {};
    DumpedBytes dumped;
    Dump(m_pDoc, encoding().isEmpty() ? QByteArray("UTF-8") : encoding().toLatin1(), dumped);
    return QByteArray(reinterpret_cast<const char *>(dumped.pBuf), dumped.nLen);
}

QString Document::xml() const
{
    return decode(toBytes(), encoding());
}

void Document::save(const QString &path) const
{
    if (!m_pDoc)
        throw Error(QStringLiteral("Das Dokument ist leer."));
    // One copy of the text: libxml2's buffer, written as it stands.
    DumpedBytes dumped;
    Dump(m_pDoc, encoding().isEmpty() ? QByteArray("UTF-8") : encoding().toLatin1(), dumped);
    // A file that would not parse back would lose the whole data set at the next opening:
    // refuse it before anything is written. The bytes are read as the next opening reads them,
    // by the same parser, but streamed: no second tree of the data set is built.
    {
        DenyExternalLoads deny;
        ErrorCollector errors;
        int nRead = -1;
        if (xmlTextReaderPtr reader = xmlReaderForMemory(reinterpret_cast<const char *>(dumped.pBuf), dumped.nLen,
                                                         nullptr, nullptr, kParseOptions)) {
            while ((nRead = xmlTextReaderRead(reader)) == 1) {
            }
            xmlFreeTextReader(reader);
        }
        if (nRead != 0) {
            QString why = errors.text().trimmed();
            if (why.isEmpty())
                why = QStringLiteral("Das Dokument ist nicht wohlgeformt.");
            throw Error(QStringLiteral("Die Datei \"%1\" wird nicht geschrieben: das Dokument enth\u00E4lt "
                                       "Zeichen, die XML nicht darstellen kann, und lie\u00DFe sich nicht "
                                       "wieder \u00F6ffnen (%2).")
                            .arg(path, why));
        }
    }
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, dumped.view());
    if (!written.ok())
        throw Error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, written.sReason));
}

bool Document::declaresEntities() const
{
    if (!m_pDoc)
        return false;
    for (const xmlDtd *dtd : {m_pDoc->intSubset, m_pDoc->extSubset}) {
        if (!dtd)
            continue;
        if ((dtd->entities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->entities)) > 0)
            || (dtd->pentities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->pentities)) > 0))
            return true;
    }
    return false;
}

bool Document::declaresAttributes() const
{
    if (!m_pDoc)
        return false;
    for (const xmlDtd *dtd : {m_pDoc->intSubset, m_pDoc->extSubset})
        if (dtd && dtd->attributes && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->attributes)) > 0)
            return true;
    return false;
}

Element Document::documentElement() const
{
    return Element(m_pDoc ? xmlDocGetRootElement(m_pDoc) : nullptr);
}

void Document::setDocumentElement(const Element &root)
{
    ensureDoc();
    checkInsert(reinterpret_cast<xmlNodePtr>(m_pDoc), root.raw());
    xmlUnlinkNode(root.raw());
    xmlNodePtr old = xmlDocSetRootElement(m_pDoc, root.raw());
    if (old)
        trackDetached(old);
}

Element Document::createElement(const QString &name)
{
    ensureDoc();
    const QByteArray n = name.toUtf8();
    if (xmlValidateName(X(n), 0) != 0)
        throw Error(QStringLiteral("Ungültiger Elementname \"%1\".").arg(name));
    xmlNodePtr e = xmlNewDocNode(m_pDoc, nullptr, X(n), nullptr);
    if (!e)
        throw Error(QStringLiteral("Das Element \"%1\" kann nicht angelegt werden.").arg(name));
    trackDetached(e);
    return Element(e);
}

Node Document::createProcessingInstruction(const QString &target, const QString &data)
{
    ensureDoc();
    if (target == QLatin1String("xml")) {
        // The declaration is not a node in this tree: it becomes the document's version and
        // encoding, which every save writes.
        static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const auto m = enc.match(data);
        if (m.hasMatch()) {
            if (m_pDoc->encoding)
                xmlFree(const_cast<xmlChar *>(m_pDoc->encoding));
            const QByteArray e = m.captured(1).toUtf8();
            m_pDoc->encoding = xmlStrdup(X(e));
        }
        return Node();
    }
    const QByteArray t = target.toUtf8();
    const QByteArray d = data.toUtf8();
    xmlNodePtr pi = xmlNewDocPI(m_pDoc, X(t), X(d));
    if (!pi)
        throw Error(QStringLiteral("Die Verarbeitungsanweisung kann nicht angelegt werden."));
    trackDetached(pi);
    return Node(pi);
}

Node Document::appendChild(const Node &child)
{
    if (child.isNull())
        return child; // the declaration (see createProcessingInstruction)
    ensureDoc();
    xmlNodePtr c = child.raw();
    checkInsert(reinterpret_cast<xmlNodePtr>(m_pDoc), c);
    if (c->type == XML_ELEMENT_NODE) {
        if (xmlDocGetRootElement(m_pDoc))
            throw Error(QStringLiteral("Das Dokument hat bereits ein Wurzelelement."));
        xmlUnlinkNode(c);
        xmlDocSetRootElement(m_pDoc, c);
        return child;
    }
    xmlUnlinkNode(c);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(m_pDoc), c);
    return child;
}

Element Document::importNode(const Element &foreign)
{
    ensureDoc();
    requireElement(foreign);
    xmlNodePtr copy = xmlDocCopyNode(foreign.raw(), m_pDoc, 1);
    if (!copy)
        throw Error(QStringLiteral("Der Knoten kann nicht kopiert werden."));
    trackDetached(copy);
    return Element(copy);
}

Element Document::selectSingleNode(const QString &xpath, const Variables &vars) const
{
    const NodeList l = selectNodes(xpath, vars);
    for (const Node &n : l)
        if (n.isElement())
            return Element(n.raw());
    return {};
}

NodeList Document::selectNodes(const QString &xpath, const Variables &vars) const
{
    if (!m_pDoc)
        return {};
    return NodeList(evaluate(m_pDoc, nullptr, xpath, vars));
}

// ---------------------------------------------------------------------------------------
// Stylesheet

namespace {

const char kAppNamespace[] = "urn:tivor:app";

// Extension function app:node(n): pushes the n-th node handed to the transform as a
// node-set parameter. libxslt takes parameters only as XPath text, so node parameters
// travel through this function.
struct NodeParams
{
    std::vector<xmlNodePtr> nodes;
    // Code texts of the lists looked up so far (a transform looks up a handful of lists):
    // code -> Text of the list's first entry (in document order) with that code.
    struct CodeList
    {
        xmlDocPtr doc;
        std::string name;
        std::unordered_map<std::string, std::string> texts;
    };
    std::vector<CodeList> codeLists;
};

// The value of the attribute `name` (no namespace) of `node`; whether it exists in *found.
std::string AttributeValue(xmlNodePtr node, const char *name, bool *found)
{
    xmlChar *value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(name));
    *found = value != nullptr;
    std::string out = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return out;
}

// The node after `cur` in document order within the subtree of `top` (going into cur's
// children when `descend`), or null at the subtree's end.
xmlNodePtr NextInSubtree(xmlNodePtr cur, xmlNodePtr top, bool descend)
{
    if (descend && cur->children)
        return cur->children;
    while (cur && cur != top && !cur->next)
        cur = cur->parent;
    return !cur || cur == top ? nullptr : cur->next;
}

// Every entry of every list called `list` in the document: the element children of elements
// of that name (no namespace), in document order, the first entry of a code winning; an entry
// without Text gives the empty text.
std::unordered_map<std::string, std::string> IndexCodeTexts(xmlDocPtr doc, const std::string &list)
{
    std::unordered_map<std::string, std::string> texts;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    for (xmlNodePtr cur = root; cur; cur = NextInSubtree(cur, root, cur->type == XML_ELEMENT_NODE)) {
        xmlNodePtr parent = cur->parent;
        if (cur->type == XML_ELEMENT_NODE && parent && parent->type == XML_ELEMENT_NODE && !parent->ns
            && list == reinterpret_cast<const char *>(parent->name)) {
            bool hasCode = false;
            std::string code = AttributeValue(cur, "Code", &hasCode);
            if (hasCode && !texts.count(code)) {
                bool hasText = false;
                texts.emplace(std::move(code), AttributeValue(cur, "Text", &hasText));
            }
        }
    }
    return texts;
}

// Extension function app:code-text(where, list, code): the Text of the first entry (in
// document order) whose Code is `code` in a list called `list` anywhere in the document of
// the first node of `where`; "" when there is none. The same text as
// key('k_List', code)[1]/@Text evaluated in that document with <xsl:key match="List/*"
// use="@Code"/>, but from one index per list and transform, without switching the context
// to the other document for every row.
void codeTextFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 3) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    xmlChar *code = xmlXPathPopString(ctxt);
    xmlChar *list = xmlXPathPopString(ctxt);
    xmlNodeSetPtr where = xmlXPathPopNodeSet(ctxt);
    if (ctxt->error) {
        xmlFree(code);
        xmlFree(list);
        xmlXPathFreeNodeSet(where);
        return;
    }
    xsltTransformContextPtr tctxt = xsltXPathGetTransformContext(ctxt);
    auto *params = tctxt ? static_cast<NodeParams *>(tctxt->_private) : nullptr;
    xmlDocPtr doc = where && where->nodeNr > 0 ? where->nodeTab[0]->doc : nullptr;
    const xmlChar *text = reinterpret_cast<const xmlChar *>("");
    if (params && doc && code && list) {
        const char *name = reinterpret_cast<const char *>(list);
        NodeParams::CodeList *texts = nullptr;
        for (NodeParams::CodeList &known : params->codeLists) {
            if (known.doc == doc && known.name == name) {
                texts = &known;
                break;
            }
        }
        if (!texts) {
            params->codeLists.push_back({doc, name, IndexCodeTexts(doc, name)});
            texts = &params->codeLists.back();
        }
        const auto found = texts->texts.find(reinterpret_cast<const char *>(code));
        if (found != texts->texts.end())
            text = reinterpret_cast<const xmlChar *>(found->second.c_str());
    }
    valuePush(ctxt, xmlXPathNewString(text));
    xmlFree(code);
    xmlFree(list);
    xmlXPathFreeNodeSet(where);
}

void nodeParamFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double idx = xmlXPathPopNumber(ctxt);
    xsltTransformContextPtr tctxt = xsltXPathGetTransformContext(ctxt);
    auto *params = tctxt ? static_cast<NodeParams *>(tctxt->_private) : nullptr;
    xmlNodePtr node = nullptr;
    if (params && idx >= 0 && idx < double(params->nodes.size()))
        node = params->nodes[size_t(idx)];
    valuePush(ctxt, xmlXPathNewNodeSet(node));
}

// Extension function app:split-number(value, part): the value split at its first "." or ",",
// for columns of numbers aligned on the decimal comma. Part 1 is the text before the separator
// (the whole value without one); part 2 is "," and the text after the separator ("" without
// one). The separators are ASCII, so splitting the UTF-8 bytes splits between characters.
void splitNumberFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 2) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double part = xmlXPathPopNumber(ctxt);
    xmlChar *value = xmlXPathPopString(ctxt);
    if (ctxt->error || !value) {
        xmlFree(value);
        return;
    }
    const char *text = reinterpret_cast<const char *>(value);
    const size_t at = std::strcspn(text, ".,");
    if (part == 1) {
        valuePush(ctxt, xmlXPathWrapString(xmlStrndup(value, int(at))));
    } else if (part == 2 && text[at] != '\0') {
        xmlChar *rest = xmlStrdup(value + at);
        rest[0] = ',';
        valuePush(ctxt, xmlXPathWrapString(rest));
    } else {
        valuePush(ctxt, xmlXPathNewString(reinterpret_cast<const xmlChar *>("")));
    }
    xmlFree(value);
}

QByteArray xpathStringLiteral(const QString &value)
{
    // XPath 1.0 has no escapes: use the quote the value lacks, or concat() pieces.
    const QByteArray v = value.toUtf8();
    if (!v.contains('"'))
        return '"' + v + '"';
    if (!v.contains('\''))
        return '\'' + v + '\'';
    QByteArray out = "concat(";
    const QList<QByteArray> parts = v.split('"');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += ", '\"', ";
        out += '"' + parts[i] + '"';
    }
    return out + ')';
}

} // namespace

struct Stylesheet::Impl
{
    xsltStylesheetPtr sheet = nullptr;
    ~Impl()
    {
        if (sheet)
            xsltFreeStylesheet(sheet);
    }
};

Stylesheet::Stylesheet() : d(std::make_unique<Impl>()) {}
Stylesheet::~Stylesheet() = default;

void Stylesheet::load(const QByteArray &xsltText)
{
    if (d->sheet) {
        xsltFreeStylesheet(d->sheet);
        d->sheet = nullptr;
    }
    ErrorCollector errors;
    xmlDocPtr sdoc = nullptr;
    {
        DenyExternalLoads deny;
        sdoc = xmlReadMemory(xsltText.constData(), int(xsltText.size()), "stylesheet.xsl", nullptr, XML_PARSE_NONET);
    }
    if (!sdoc)
        throw Error(QStringLiteral("Das Stylesheet ist nicht wohlgeformt: %1").arg(errors.text()));
    d->sheet = xsltParseStylesheetDoc(sdoc);
    if (!d->sheet) {
        xmlFreeDoc(sdoc);
        throw Error(QStringLiteral("Das Stylesheet ist ungültig: %1").arg(errors.text()));
    }
}

void Stylesheet::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Das Stylesheet \"%1\" kann nicht gelesen werden.").arg(path));
    load(f.readAll());
}

namespace {

// The number of nodes in the subtree of `node`, itself included.
int SubtreeNodeCount(xmlNodePtr node)
{
    int n = 0;
    for (xmlNodePtr cur = node; cur; cur = NextInSubtree(cur, node, cur->type != XML_ENTITY_REF_NODE))
        ++n;
    return n;
}

// The body element of an HTML result tree (html/body), or null.
xmlNodePtr HtmlBody(xmlDocPtr doc)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root)
        return nullptr;
    for (xmlNodePtr child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar *>("body")) == 0)
            return child;
    return nullptr;
}

// Cuts the body's children after the first one that brings the node count to `nMinNodes`.
// Returns whether anything was cut.
bool CutBody(xmlDocPtr doc, int nMinNodes)
{
    xmlNodePtr body = HtmlBody(doc);
    if (!body)
        return false;
    int n = 0;
    xmlNodePtr child = body->children;
    while (child && n < nMinNodes) {
        n += SubtreeNodeCount(child);
        child = child->next;
    }
    if (!child)
        return false;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
    return true;
}

QByteArray SaveResult(xmlDocPtr result, xsltStylesheetPtr sheet)
{
    xmlChar *buf = nullptr;
    int len = 0;
    xsltSaveResultToString(&buf, &len, result, sheet);
    QByteArray out;
    if (buf) {
        out = QByteArray(reinterpret_cast<const char *>(buf), len);
        xmlFree(buf);
    }
    return out;
}

} // namespace

QByteArray Stylesheet::transformToBytes(const Document &input, const std::vector<Param> &params,
                                        QString *encoding) const
{
    return transformToBytes(input, params, encoding, nullptr);
}

QByteArray Stylesheet::transformToBytes(const Document &input, const std::vector<Param> &params,
                                        QString *encoding, ExcerptBytes *excerpt) const
{
    if (!d->sheet)
        throw Error(QStringLiteral("Es ist kein Stylesheet geladen."));
    if (!input.raw())
        throw Error(QStringLiteral("Das Eingabedokument ist leer."));

    ErrorCollector errors;
    xsltTransformContextPtr tctxt = xsltNewTransformContext(d->sheet, input.raw());
    if (!tctxt)
        throw Error(QStringLiteral("Die Transformation kann nicht gestartet werden."));

    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(prefs, tctxt);

    NodeParams nodeParams;
    tctxt->_private = &nodeParams;
    xsltRegisterExtFunction(tctxt, reinterpret_cast<const xmlChar *>("node"),
                            reinterpret_cast<const xmlChar *>(kAppNamespace), nodeParamFunction);
    xsltRegisterExtFunction(tctxt, reinterpret_cast<const xmlChar *>("code-text"),
                            reinterpret_cast<const xmlChar *>(kAppNamespace), codeTextFunction);
    xsltRegisterExtFunction(tctxt, reinterpret_cast<const xmlChar *>("split-number"),
                            reinterpret_cast<const xmlChar *>(kAppNamespace), splitNumberFunction);
    xmlXPathRegisterNs(tctxt->xpathCtxt, reinterpret_cast<const xmlChar *>("app"),
                       reinterpret_cast<const xmlChar *>(kAppNamespace));
    // The transform context forgets this table without freeing it: free it ourselves.
    xmlHashTablePtr ownNamespaces = tctxt->xpathCtxt->nsHash;

    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    for (const Param &p : params) {
        QByteArray value;
        if (const auto *s = std::get_if<QString>(&p.value)) {
            value = xpathStringLiteral(*s);
        } else if (const auto *n = std::get_if<long long>(&p.value)) {
            value = QByteArray::number(*n);
        } else {
            const Element &e = std::get<Element>(p.value);
            if (e.isNull()) {
                value = "/..";
            } else {
                value = "app:node(" + QByteArray::number(qulonglong(nodeParams.nodes.size())) + ")";
                nodeParams.nodes.push_back(e.raw());
                // Make the node's document known to the transform, so that key() works on it;
                // marked as main so that the transform does not free it.
                bool known = false;
                for (xsltDocumentPtr d = tctxt->docList; d; d = d->next)
                    known = known || d->doc == e.raw()->doc;
                if (!known && e.raw()->doc != input.raw()) {
                    if (xsltDocumentPtr d = xsltNewDocument(tctxt, e.raw()->doc))
                        d->main = 1;
                }
            }
        }
        storage.push_back(p.name.toUtf8());
        storage.push_back(value);
    }
    for (const QByteArray &b : storage)
        argv.push_back(b.constData());
    argv.push_back(nullptr);

    xmlDocPtr result = xsltApplyStylesheetUser(d->sheet, input.raw(), argv.data(), nullptr, nullptr, tctxt);
    const bool failed = !result || tctxt->state == XSLT_STATE_ERROR || tctxt->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(tctxt);
    if (ownNamespaces)
        xmlHashFree(ownNamespaces, xmlHashDefaultDeallocator);
    xsltFreeSecurityPrefs(prefs);
    if (failed) {
        if (result)
            xmlFreeDoc(result);
        const QString why = errors.text();
        throw Error(QStringLiteral("Fehler bei der XSL-Transformation%1").arg(why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
    }
    const QByteArray out = SaveResult(result, d->sheet);
    if (excerpt) {
        excerpt->bWhole = !CutBody(result, excerpt->nMinNodes);
        excerpt->bytes = excerpt->bWhole ? out : SaveResult(result, d->sheet);
    }
    if (encoding) {
        const xmlChar *enc = nullptr;
        XSLT_GET_IMPORT_PTR(enc, d->sheet, encoding);
        *encoding = enc ? fromXml(enc) : QStringLiteral("UTF-8");
    }
    xmlFreeDoc(result);
    return out;
}

QString Stylesheet::transform(const Document &input, const std::vector<Param> &params, Excerpt *excerpt) const
{
    if (!excerpt)
        return transform(input, params);
    QString enc;
    ExcerptBytes part;
    part.nMinNodes = excerpt->nMinNodes;
    const QByteArray bytes = transformToBytes(input, params, &enc, &part);
    excerpt->bWhole = part.bWhole;
    excerpt->text = decode(part.bytes, enc);
    return decode(bytes, enc);
}

QString Stylesheet::transform(const Document &input, const std::vector<Param> &params) const
{
    QString enc;
    const QByteArray bytes = transformToBytes(input, params, &enc);
    return decode(bytes, enc);
}

} // namespace xml
