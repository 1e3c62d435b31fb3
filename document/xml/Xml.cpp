#include "document/xml/XmlPrivate.h"

#include <QFile>
#include "document/FileWriter.h"
#include <QStringConverter>
#include <QRegularExpression>

#include <libxml/hash.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlreader.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <charconv>
#include <cstring>
#include <unordered_set>

namespace xml {

namespace {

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
        throw Error(LoadString(9600));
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
        throw Error(why.isEmpty() ? FormatMessage(9601, {expr}) : FormatMessage(9632, {expr, why}));
    }
    QList<Node> out;
    if (r.obj->type == XPATH_NODESET && r.obj->nodesetval) {
        out.reserve(r.obj->nodesetval->nodeNr);
        for (int i = 0; i < r.obj->nodesetval->nodeNr; ++i)
            out.append(Node(r.obj->nodesetval->nodeTab[i]));
    }
    return out;
}

// A name (of an attribute or element) as the UTF-8 that libxml2 takes. Names are short and
// nearly always ASCII: those are converted into the object itself, without a heap allocation;
// any other goes through toUtf8(). The bytes are the same either way.
class Utf8Name
{
public:
    explicit Utf8Name(const QString &name)
    {
        const qsizetype n = name.size();
        if (n < qsizetype(sizeof m_Buffer)) {
            const QChar *u = name.constData();
            qsizetype i = 0;
            for (; i < n && u[i].unicode() < 0x80; ++i)
                m_Buffer[i] = char(u[i].unicode());
            if (i == n) {
                m_Buffer[n] = 0;
                m_pData = m_Buffer;
                m_nSize = n;
                return;
            }
        }
        m_Heap = name.toUtf8();
        m_pData = m_Heap.constData();
        m_nSize = m_Heap.size();
    }
    Utf8Name(const Utf8Name &) = delete;
    Utf8Name &operator=(const Utf8Name &) = delete;

    const xmlChar *x() const { return reinterpret_cast<const xmlChar *>(m_pData); }
    // The bytes without a copy, valid while this object lives.
    QByteArray view() const { return QByteArray::fromRawData(m_pData, m_nSize); }
    // A copy that outlives this object.
    QByteArray bytes() const { return QByteArray(m_pData, m_nSize); }

private:
    char m_Buffer[64];
    QByteArray m_Heap;
    const char *m_pData = nullptr;
    qsizetype m_nSize = 0;
};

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

NodeList Node::selectNodes(const QString &xpath, const Variables &vars) const
{
    if (!m_p)
        throw Error(LoadString(9602));
    return NodeList(evaluate(m_p->doc, m_p, xpath, vars));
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

Element::Element(_xmlNode *p) : Node(p && p->type == XML_ELEMENT_NODE ? p : nullptr) {}

static void requireElement(const Element &e)
{
    if (e.isNull())
        throw Error(LoadString(9603));
}

// The attribute's value as libxml2 reads it (entity references resolved, a default from the
// DTD); "" when there is none.
static QString readWithLibxml(xmlNodePtr element, const xmlChar *name)
{
    xmlChar *v = xmlGetNoNsProp(element, name);
    if (!v)
        return QString();
    QString s = fromXml(v);
    xmlFree(v);
    return s;
}

// The value of the element's attribute `a` (without a namespace, named `name`). The common case
// is read in place: a value that is one text node. Anything else (entity references) is left
// to libxml2, which makes a copy of the value.
static QString readAttribute(xmlNodePtr element, xmlAttrPtr a, const xmlChar *name)
{
    const xmlNodePtr c = a->children;
    if (c && !c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE))
        return fromXml(c->content);
    return readWithLibxml(element, name);
}

QString Element::getAttribute(const QString &name) const
{
    requireElement(*this);
    const Utf8Name n(name);
    // The first attribute without a namespace of that name; none (or a default from a DTD) is
    // left to libxml2.
    for (xmlAttrPtr a = m_p->properties; a; a = a->next)
        if (a->ns == nullptr && xmlStrEqual(a->name, n.x()))
            return readAttribute(m_p, a, n.x());
    return readWithLibxml(m_p, n.x());
}

// Whether the two names are equal; inline, as the first character mostly decides.
static inline bool SameName(const xmlChar *a, const char *b)
{
    while (*a && *a == xmlChar(*b)) {
        ++a;
        ++b;
    }
    return *a == xmlChar(*b);
}

void Element::getAttributes(const char *const *names, QString *values, int count) const
{
    requireElement(*this);
    // One pass over the attributes for all names, each read as getAttribute reads it.
    constexpr int kMax = 16;
    if (count > kMax) {
        for (int k = 0; k < count; ++k)
            values[k] = getAttribute(QString::fromUtf8(names[k]));
        return;
    }
    bool met[kMax] = {};
    int nLeft = count;
    for (xmlAttrPtr a = m_p->properties; a && nLeft > 0; a = a->next) {
        if (a->ns != nullptr)
            continue;
        for (int k = 0; k < count; ++k) {
            if (met[k] || !SameName(a->name, names[k]))
                continue;
            met[k] = true;
            --nLeft;
            values[k] = readAttribute(m_p, a, reinterpret_cast<const xmlChar *>(names[k]));
            break;
        }
    }
    for (int k = 0; k < count; ++k)
        if (!met[k])
            values[k] = readWithLibxml(m_p, reinterpret_cast<const xmlChar *>(names[k]));
}

bool Element::hasAttribute(const QString &name) const
{
    requireElement(*this);
    const Utf8Name n(name);
    return xmlHasNsProp(m_p, n.x(), nullptr) != nullptr;
}

// Whether an attribute name would name an attribute in a namespace (xml:lang, a prefix bound
// here) or declare one (xmlns, xmlns:x): the services read and write attributes without a
// namespace only, and such a name would be read back as another attribute after a save.
static bool namesNamespace(xmlNodePtr element, const QByteArray &name)
{
    if (name == "xmlns")
        return true;
    const int colon = name.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray prefix = name.left(colon);
    return prefix == "xml" || prefix == "xmlns" || xmlSearchNs(element->doc, element, X(prefix)) != nullptr;
}

namespace {

// Replaces the value of an existing attribute in its own text node when the value is one text
// node: the node and its place stay, only the characters change, and a value no longer than the
// old one is written over it. False when there is nothing to rewrite (no such attribute, a value
// of several nodes or of another kind, an attribute a document type declares an ID): the caller
// then sets it through libxml2.
bool rewriteValue(xmlNodePtr element, const xmlChar *name, const QByteArray &value)
{
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (a->ns != nullptr || !xmlStrEqual(a->name, name))
            continue;
        const xmlNodePtr c = a->children;
        if (a->atype == XML_ATTRIBUTE_ID || !c || c->next || c->type != XML_TEXT_NODE || !c->content)
            return false;
        // The parser may keep a short text inside the node or in the document's dictionary;
        // only a text of its own may be written over.
        const bool bOwn = c->content != reinterpret_cast<xmlChar *>(&c->properties)
                          && !(element->doc && element->doc->dict && xmlDictOwns(element->doc->dict, c->content));
        if (bOwn && qsizetype(xmlStrlen(c->content)) >= value.size())
            std::memcpy(c->content, value.constData(), size_t(value.size()) + 1);
        else
            xmlNodeSetContent(c, X(value));
        return true;
    }
    return false;
}

} // namespace

static void validateAttributeName(xmlNodePtr element, const QString &name, const Utf8Name &name8)
{
    if (xmlValidateName(name8.x(), 0) != 0 || namesNamespace(element, name8.view()))
        throw Error(FormatMessage(9604, {name}));
}

// Sets the attribute without a namespace of exactly that name, as every read takes it, and
// records the change in the document's journal. An existing one keeps its place, a new one goes
// to the end; the value (UTF-8, followed by a NUL) is stored as text, never parsed for entity
// references.
static void storeAttribute(xmlNodePtr element, const QString &name, const Utf8Name &name8, const QByteArray &v)
{
    const QByteArray n = name8.view();
    ChangeJournal *journal = journalOf(element);
    AttributeState before;
    if (journal)
        before = attributeState(element, n);
    if (!rewriteValue(element, name8.x(), v) && !xmlSetNsProp(element, nullptr, name8.x(), X(v)))
        throw Error(FormatMessage(9605, {name}));
    if (journal && (!before.exists || before.value != v)) {
        const AttributeState after = attributeState(element, n);
        ChangeSet::Op op;
        op.node = element;
        op.name = name8.bytes();
        op.hadBefore = before.exists;
        op.before = before.value;
        op.indexBefore = before.index;
        op.hasAfter = true;
        op.after = QByteArray(v.constData(), v.size());
        op.indexAfter = after.index;
        journal->record(std::move(op));
    }
}

void Element::setAttribute(const QString &name, const QString &value)
{
    requireElement(*this);
    const Utf8Name name8(name);
    validateAttributeName(m_p, name, name8);
    storeAttribute(m_p, name, name8, value.toUtf8());
}

void Element::setNumberAttribute(const QString &name, quint64 number)
{
    requireElement(*this);
    const Utf8Name name8(name);
    validateAttributeName(m_p, name, name8);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits - 1, number).ptr;
    *end = 0;
    storeAttribute(m_p, name, name8, QByteArray::fromRawData(digits, end - digits));
}

void Element::removeAttribute(const QString &name)
{
    requireElement(*this);
    const QByteArray n = name.toUtf8();
    ChangeJournal *journal = journalOf(m_p);
    AttributeState before;
    if (journal)
        before = attributeState(m_p, n);
    xmlUnsetNsProp(m_p, nullptr, X(n));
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

// Whether a node of this kind can be a child of an element: an attribute, a document or a
// declaration cannot, and no change of the tree may take one as a child.
static bool isChildKind(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

static void checkInsert(xmlNodePtr parent, xmlNodePtr child)
{
    if (!parent || !child)
        throw Error(LoadString(9602));
    if (!isChildKind(child))
        throw Error(LoadString(9606));
    if (parent->doc != child->doc)
        throw Error(LoadString(9607));
    if (isDescendantOrSelf(parent, child))
        throw Error(LoadString(9608));
}

Node Element::appendChild(const Node &child)
{
    requireElement(*this);
    xmlNodePtr c = child.raw();
    checkInsert(m_p, c);
    // Linked by hand: libxml2 would merge a text node into a text before it and free it.
    xmlNodePtr parentBefore = c->parent, nextBefore = c->next;
    applyPlace(c, m_p, nullptr);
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
        throw Error(LoadString(9609));
    if (c == refChild.raw())
        return newChild;
    xmlNodePtr parentBefore = c->parent, nextBefore = c->next;
    applyPlace(c, m_p, refChild.raw());
    recordPlace(c, parentBefore, nextBefore, journalOf(m_p));
    return Node(c);
}

Node Element::removeChild(const Node &child)
{
    requireElement(*this);
    if (child.isNull() || child.raw()->parent != m_p || !isChildKind(child.raw()))
        throw Error(LoadString(9610));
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
        throw Error(LoadString(9611));
    if (Document *d = ownerDocument())
        d->trackDetached(copy);
    return Element(copy);
}

bool Element::hasName(const char *name) const
{
    return m_p && !m_p->ns && xmlStrEqual(m_p->name, reinterpret_cast<const xmlChar *>(name));
}

static xmlNodePtr elementFrom(xmlNodePtr n)
{
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->next;
    return n;
}

Element Element::firstChildElement() const
{
    return Element(m_p ? elementFrom(m_p->children) : nullptr);
}

Element Element::nextSiblingElement() const
{
    return Element(m_p ? elementFrom(m_p->next) : nullptr);
}

bool Element::hasTagName(const char *qualifiedName) const
{
    if (!m_p)
        return false;
    const auto q = reinterpret_cast<const xmlChar *>(qualifiedName);
    if (m_p->ns && m_p->ns->prefix)
        return xmlStrQEqual(m_p->ns->prefix, m_p->name, q) != 0;
    return xmlStrEqual(m_p->name, q) != 0;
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

qsizetype Element::countChildElements(const char *name) const
{
    qsizetype n = 0;
    if (m_p)
        for (xmlNodePtr c = m_p->children; c; c = c->next)
            n += c->type == XML_ELEMENT_NODE && !c->ns && xmlStrEqual(c->name, reinterpret_cast<const xmlChar *>(name)) ? 1 : 0;
    return n;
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
            throw Error(LoadString(9612));
        m_pDoc->_private = this;
    }
}

bool Document::loadBytes(const QByteArray &bytes, const QString &url)
{
    m_sParseError.clear();
    clear();
    if (bytes.isEmpty()) {
        m_sParseError = LoadString(9613);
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
            m_sParseError = LoadString(9614);
        return false;
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        m_sParseError = LoadString(9615);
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
        throw Error(FormatMessage(9616, {errors.text()}));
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
        throw Error(LoadString(9613));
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
                why = LoadString(9614);
            throw Error(FormatMessage(9617, {path, why}));
        }
    }
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, dumped.view());
    if (!written.ok())
        throw Error(FormatMessage(9618, {path, written.sReason}));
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
    xmlNodePtr docNode = reinterpret_cast<xmlNodePtr>(m_pDoc);
    requireElement(root);
    checkInsert(docNode, root.raw());
    xmlNodePtr r = root.raw();
    xmlNodePtr old = xmlDocGetRootElement(m_pDoc);
    if (old == r)
        return;
    // The new root takes the old one's place (the end without one); each move is recorded.
    xmlNodePtr parentBefore = r->parent, nextBefore = r->next;
    xmlUnlinkNode(r);
    recordPlace(r, parentBefore, nextBefore, m_pJournal);
    xmlNodePtr next = nullptr;
    if (old) {
        next = old->next;
        xmlUnlinkNode(old);
        recordPlace(old, docNode, next, m_pJournal);
        trackDetached(old);
    }
    applyPlace(r, docNode, next);
    recordPlace(r, nullptr, nullptr, m_pJournal);
}

Element Document::createElement(const QString &name)
{
    ensureDoc();
    const QByteArray n = name.toUtf8();
    if (xmlValidateName(X(n), 0) != 0)
        throw Error(FormatMessage(9619, {name}));
    xmlNodePtr e = xmlNewDocNode(m_pDoc, nullptr, X(n), nullptr);
    if (!e)
        throw Error(FormatMessage(9620, {name}));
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
            const bool had = m_pDoc->encoding != nullptr;
            const QByteArray before = had ? QByteArray(reinterpret_cast<const char *>(m_pDoc->encoding)) : QByteArray();
            const QByteArray e = m.captured(1).toUtf8();
            if (!had || before != e) {
                applyEncoding(m_pDoc, true, e);
                recordEncoding(m_pDoc, had, before, e, m_pJournal);
            }
        }
        return Node();
    }
    const QByteArray t = target.toUtf8();
    const QByteArray d = data.toUtf8();
    xmlNodePtr pi = xmlNewDocPI(m_pDoc, X(t), X(d));
    if (!pi)
        throw Error(LoadString(9621));
    trackDetached(pi);
    return Node(pi);
}

Node Document::appendChild(const Node &child)
{
    if (child.isNull())
        return child; // the declaration (see createProcessingInstruction)
    ensureDoc();
    xmlNodePtr docNode = reinterpret_cast<xmlNodePtr>(m_pDoc);
    xmlNodePtr c = child.raw();
    checkInsert(docNode, c);
    if (c->type == XML_ELEMENT_NODE) {
        if (xmlDocGetRootElement(m_pDoc))
            throw Error(LoadString(9622));
    } else if (c->type != XML_PI_NODE && c->type != XML_COMMENT_NODE) {
        // Text and the like belong into elements, not beside the root.
        throw Error(LoadString(9606));
    }
    xmlNodePtr parentBefore = c->parent, nextBefore = c->next;
    applyPlace(c, docNode, nullptr);
    recordPlace(c, parentBefore, nextBefore, m_pJournal);
    return child;
}

Element Document::importNode(const Element &foreign)
{
    ensureDoc();
    requireElement(foreign);
    xmlNodePtr copy = xmlDocCopyNode(foreign.raw(), m_pDoc, 1);
    if (!copy)
        throw Error(LoadString(9611));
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

} // namespace xml
