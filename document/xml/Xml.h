#pragma once
// The XML services: the only code of the program that sees libxml2 and libxslt.
//
// Documents own their tree. Elements and nodes are light, non-owning handles into a
// document's tree; they stay valid while the node is part of the tree (or detached but
// owned by its document, see Document::createElement). Every failing operation throws
// xml::Error, which carries a description that can be shown to the user.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &description);
    QString description() const { return m_sDescription; }

private:
    QString m_sDescription;
};

class ChangeJournal;
class Document;
class NodeList;

// Values bound to XPath variables ($name) so that user data never becomes query text.
using Variables = QMap<QString, QString>;

// Handle of a node (element, processing instruction, text, ...). Null when it refers to nothing.
class Node
{
public:
    Node() = default;
    explicit Node(_xmlNode *p) : m_p(p) {}

    bool isNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }
    bool isElement() const;
    QString nodeName() const;
    Node parentNode() const;
    // All children (elements, text, ...), in document order.
    NodeList childNodes() const;
    // XPath 1.0 with this node (of any kind) as context.
    NodeList selectNodes(const QString &xpath, const Variables &vars = {}) const;
    _xmlNode *raw() const { return m_p; }
    bool operator==(const Node &o) const { return m_p == o.m_p; }
    bool operator!=(const Node &o) const { return m_p != o.m_p; }

protected:
    _xmlNode *m_p = nullptr;
};

class Element : public Node
{
public:
    Element() = default;
    // A non-element node gives a null element.
    explicit Element(_xmlNode *p);
    explicit Element(const Node &n) : Element(n.raw()) {}

    QString tagName() const { return nodeName(); }
    // Whether the element has this name (ASCII) and no namespace, as a name test in XPath
    // without a prefix takes it; no text is made.
    bool hasName(const char *name) const;
    // Whether tagName() equals this qualified name (UTF-8), "prefix:name" for an element with
    // a prefix; no text is made.
    bool hasTagName(const char *qualifiedName) const;

    // An absent attribute reads as "".
    QString getAttribute(const QString &name) const;
    // Several attributes in one pass: values[k] as getAttribute(names[k]) reads it. The names
    // are UTF-8; at most 16 of them.
    void getAttributes(const char *const *names, QString *values, int count) const;
    bool hasAttribute(const QString &name) const;
    // A new attribute goes after the existing ones; an existing one keeps its place. Attributes
    // have no namespace: a name that would name or declare one (xml:lang, a prefix bound in
    // scope, xmlns, xmlns:x) is refused.
    void setAttribute(const QString &name, const QString &value);
    // As setAttribute(name, QString::number(number)), for numbers written to many elements at
    // once (identifiers): the number is written as its digits without a text in between.
    void setNumberAttribute(const QString &name, quint64 number);
    void removeAttribute(const QString &name);
    // Names of the attributes in their order.
    QStringList attributeNames() const;

    // Text content of the element and its descendants.
    QString text() const;

    // Appending or inserting a node that is attached elsewhere moves it. Returns the node.
    // Nodes of every kind an element holds (elements, text, comments, ...) can be moved; text
    // is never merged into a neighbouring text. An attribute or a document is refused.
    Node appendChild(const Node &child);
    // refChild null appends.
    Node insertBefore(const Node &newChild, const Node &refChild);
    // Detaches the child; it stays owned by its document and may be appended again.
    Node removeChild(const Node &child);
    // Deep copy, detached, owned by the same document.
    Element cloneNode(bool deep = true) const;

    // Child elements only, in document order.
    QList<Element> childElements() const;
    // How many child elements have this name (ASCII) and no namespace, as hasName takes them;
    // counted in place, without a list.
    qsizetype countChildElements(const char *name) const;
    // First child element with that name, or null.
    Element firstChildElement(const QString &name) const;
    // First child element, or null; the next element among the siblings, or null. A walk over
    // the child elements that builds no list.
    Element firstChildElement() const;
    Element nextSiblingElement() const;

    // XPath 1.0 with this element as context node.
    Element selectSingleNode(const QString &xpath, const Variables &vars = {}) const;
    NodeList selectNodes(const QString &xpath, const Variables &vars = {}) const;

    Document *ownerDocument() const;
};

// Result of a selection; document order, item() out of range gives null.
class NodeList
{
public:
    NodeList() = default;
    explicit NodeList(QList<Node> nodes) : m_Nodes(std::move(nodes)) {}
    int length() const { return int(m_Nodes.size()); }
    int size() const { return length(); }
    bool isEmpty() const { return m_Nodes.isEmpty(); }
    Node node(int i) const { return i >= 0 && i < m_Nodes.size() ? m_Nodes.at(i) : Node(); }
    // The element at index i, or null (out of range or not an element).
    Element item(int i) const { return Element(node(i)); }
    QList<Element> elements() const;
    QList<Node>::const_iterator begin() const { return m_Nodes.begin(); }
    QList<Node>::const_iterator end() const { return m_Nodes.end(); }

private:
    QList<Node> m_Nodes;
};

// Elements of one name and, for each, the elements of another name below it (see
// Document::descendantGroups).
struct ElementGroups
{
    QList<Element> outers;
    // Every inner element below some outer one, in document order, each once.
    QList<Element> inners;
    // The inner elements below outers[k] are inners[begin[k]] up to before inners[end[k]].
    QList<qsizetype> begin;
    QList<qsizetype> end;

    qsizetype innerCount(qsizetype k) const { return end.at(k) - begin.at(k); }
    const Element &inner(qsizetype k, qsizetype i) const { return inners.at(begin.at(k) + i); }
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Parses a text. "" empties the document and gives false. On failure the document is
    // empty and parseError() says why.
    bool loadXML(const QString &text);
    // Parses bytes (their own declaration decides the encoding).
    bool loadBytes(const QByteArray &bytes, const QString &url = QString());
    // Reads a file synchronously. False when it cannot be read or parsed (parseError() says why);
    // the document is then empty.
    bool load(const QString &path);
    QString parseError() const { return m_sParseError; }
    // Whether the document type declaration declares entities (general or parameter ones).
    // Their references are expanded at every read of a value and in every transform; files of
    // ours never carry them.
    bool declaresEntities() const;
    // Whether the document type declaration declares attributes. A declared default or #FIXED
    // value is the value of every element that lacks the attribute, and a declared type other
    // than CDATA changes the blanks of the values as they are parsed: what is read would not be
    // what the file holds. Files of ours never carry such declarations.
    bool declaresAttributes() const;

    // Empties the document.
    void clear();
    bool isEmpty() const;

    // Writes the whole tree, declaration included, in the declared encoding (ISO-8859-1 when
    // the document declares it). The file is replaced atomically once every byte has reached
    // the disk. Throws on failure, with the system's reason, and before writing anything when
    // the written bytes would not parse back (a character XML 1.0 cannot hold).
    void save(const QString &path) const;
    // The bytes save() would write.
    QByteArray toBytes() const;
    // The tree as text, for tests and transforms.
    QString xml() const;

    Element documentElement() const;
    // Makes the element the document's root, replacing any earlier root.
    void setDocumentElement(const Element &root);

    // New nodes stay detached (owned by this document) until appended.
    Element createElement(const QString &name);
    // Target "xml" gives the declaration: its data (version, encoding) become the document's
    // declaration, and appending the returned node to the document is then a no-op.
    Node createProcessingInstruction(const QString &target, const QString &data);
    // Appends to the document node itself (the root element, a processing instruction, a
    // comment); other nodes are refused.
    Node appendChild(const Node &child);
    // Deep copy of a node of another document into this one, detached.
    Element importNode(const Element &foreign);

    // XPath 1.0 with the document node as context.
    Element selectSingleNode(const QString &xpath, const Variables &vars = {}) const;
    NodeList selectNodes(const QString &xpath, const Variables &vars = {}) const;
    // The elements of the tree in document order, as ".//*" selects them; with a name, only
    // those of that name without a namespace, as ".//name" selects them. A walk of the tree
    // without XPath: no node set is built, merged and sorted.
    QList<Element> descendantElements() const;
    QList<Element> descendantElements(const char *name) const;
    // The elements named `outer` (without a namespace) in document order, as ".//outer" selects
    // them, and for each the elements named `inner` below it at any depth, as ".//inner" selects
    // them from it (an inner element below two nested outer ones belongs to both). One walk.
    ElementGroups descendantGroups(const char *outer, const char *inner) const;

    // Declared encoding ("ISO-8859-1", "UTF-8", ...); "" when none is declared.
    QString encoding() const;

    _xmlDoc *raw() const { return m_pDoc; }
    static Document *fromRaw(_xmlDoc *doc);

    // The journal that records the changes of this document's tree, or null.
    ChangeJournal *changeJournal() const { return m_pJournal; }

private:
    friend class Element;
    friend class ChangeJournal;
    friend class ChangeSet;
    void adopt(_xmlDoc *doc);
    void trackDetached(_xmlNode *node);
    void freeDetached();
    void ensureDoc();

    _xmlDoc *m_pDoc = nullptr;
    std::vector<_xmlNode *> m_Detached;
    QString m_sParseError;
    ChangeJournal *m_pJournal = nullptr;
};

// Changes of a document's tree, in the order they were made: attribute values (set, added,
// removed, with their place among the element's attributes), the places of nodes of every
// kind an element or the document can hold (inserted, moved, removed) and the declared
// encoding. Taking them back restores the tree exactly - attributes, their
// order, the order of the elements and the elements themselves with their identities - as
// long as every later change has been taken back first. A change set refers to the nodes of
// its document and is void once the document is cleared or reloaded.
class ChangeSet
{
public:
    ChangeSet();
    ~ChangeSet();
    ChangeSet(ChangeSet &&) noexcept;
    ChangeSet &operator=(ChangeSet &&) noexcept;
    ChangeSet(const ChangeSet &) = delete;
    ChangeSet &operator=(const ChangeSet &) = delete;

    bool isEmpty() const;
    int size() const;
    // Approximate memory the record takes, in bytes.
    std::size_t byteSize() const;

    // Takes the changes back (last first) or makes them again (first first). Neither is
    // recorded by the document's journal.
    void undo() const;
    void redo() const;

    // Appends the changes of a later set (which is emptied), then drops what leaves no trace:
    // an element that was inserted from nowhere and removed again, with nothing inside it and
    // no attribute besides "ID" holding text (a row that was opened and left empty). With
    // bOnlyWhenTraceless, nothing is appended (and false returned) unless something drops.
    // An element named by a change that stays (as the parent or the neighbour of a node put
    // somewhere) stays too, with all its changes.
    bool append(ChangeSet &later, bool bOnlyWhenTraceless = false);
    // The rule by which the undo stack joins a later step to this one: a step that changes
    // nothing but attributes of the `silent` names joins it; so does a step after which an
    // element leaves no trace (see append). Returns whether `later` was joined (and emptied).
    bool joinStep(ChangeSet &later, const QStringList &silent);
    // True when the set changes nothing but attributes of these names.
    bool onlyAttributes(const QStringList &names) const;

    // One recorded change (defined where the changes are recorded).
    struct Op;

private:
    friend class ChangeJournal;
    void place(const Op &op, bool bAfter) const;
    std::vector<Op> m_Ops;
};

// Records every change made through these services to the tree of one document while it is
// attached to it. The changes since the last take() form one change set; undo and redo of a
// set are not recorded. Clearing or reloading the document empties the journal (the nodes it
// referred to are gone) and calls onCleared.
class ChangeJournal
{
public:
    ChangeJournal();
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal &) = delete;
    ChangeJournal &operator=(const ChangeJournal &) = delete;

    // Attaches to a document (null detaches); a document has at most one journal.
    void attach(Document *doc);
    Document *document() const { return m_pDoc; }

    bool hasChanges() const { return !m_Pending.isEmpty(); }
    // The changes recorded since the last take; the journal starts over.
    ChangeSet take();
    // Forgets the changes recorded since the last take (they stay made).
    void discard();

    // Called when a change is recorded into an empty journal.
    std::function<void()> onFirstChange;
    // Called when the document was cleared or reloaded (before its nodes are freed).
    std::function<void()> onCleared;

    // For the XML services: records one change; called when the document is cleared.
    void record(ChangeSet::Op &&op);
    void cleared();

private:
    Document *m_pDoc = nullptr;
    ChangeSet m_Pending;
};

// An XSLT 1.0 style sheet. Compiled once, transformed as often as needed; transforms run
// with security settings that forbid every file and network access.
class Stylesheet
{
public:
    // A parameter value: a string, an integer, or a node of another document.
    using Value = std::variant<QString, long long, Element>;
    struct Param
    {
        QString name;
        Value value;
    };

    Stylesheet();
    ~Stylesheet();
    Stylesheet(const Stylesheet &) = delete;
    Stylesheet &operator=(const Stylesheet &) = delete;

    // Compiles the style sheet text. Throws on failure.
    void load(const QByteArray &xsltText);
    // Compiles a style sheet from a Qt resource or file path. Throws on failure.
    void loadFile(const QString &path);

    // Runs the transform and returns the serialised output as bytes in the output encoding
    // of the style sheet (*encoding receives its name). Throws on failure.
    QByteArray transformToBytes(const Document &input, const std::vector<Param> &params,
                                QString *encoding = nullptr) const;
    // Same, decoded to a string.
    QString transform(const Document &input, const std::vector<Param> &params) const;

    // The beginning of an HTML output, for showing its first pages while the whole is still
    // being laid out: the top-level blocks of the body, cut after the first block that brings
    // the number of nodes to `nMinNodes`, serialised exactly as the whole output is.
    struct Excerpt
    {
        int nMinNodes = 0;
        QString text;
        bool bWhole = true; // nothing was cut (or the output has no body)
    };
    // transform(), and the excerpt of the same result into *excerpt.
    QString transform(const Document &input, const std::vector<Param> &params, Excerpt *excerpt) const;

    // An HTML output cut into parts that can be laid out and printed one after another, so
    // that no single layout holds the whole of a long page: each part is the whole output with
    // a run of the body's top-level blocks, serialised exactly as the whole output is. A part
    // ends only before a block that begins with a forced page break ("page-break-before:
    // always" or "break-before: page" on the block or on its first descendants), and not before
    // it holds `nMinNodes` nodes; since every part after the first starts a page where the
    // whole output starts one, the parts give the same pages as the whole. `texts` is empty
    // when the output cannot be cut (no such block, or no body).
    struct Parts
    {
        int nMinNodes = 0;
        QStringList texts;
    };
    // transform(), the excerpt (when `excerpt` is not null) and the parts of the same result.
    QString transform(const Document &input, const std::vector<Param> &params, Excerpt *excerpt,
                      Parts *parts) const;

private:
    struct ExcerptBytes
    {
        int nMinNodes = 0;
        QByteArray bytes;
        bool bWhole = true;
    };
    struct PartBytes
    {
        int nMinNodes = 0;
        QList<QByteArray> parts;
    };
    QByteArray transformToBytes(const Document &input, const std::vector<Param> &params, QString *encoding,
                                ExcerptBytes *excerpt, PartBytes *parts = nullptr) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Program functions of the style sheets: XPath extension functions in the namespace
// "urn:tivor:app" (prefix app), which every transform offers once they are registered. Who
// knows what a function means registers it (the report code its functions); the XML services
// only carry the calls.
class FunctionCall
{
public:
    // The kind each argument is converted to, as XPath's string(), number() do; a node-set
    // argument must be a node-set, else the transform fails.
    enum class Kind { String, Number, NodeSet };
    using Argument = std::variant<QString, double, NodeList>;

    FunctionCall(std::vector<Argument> args, std::any &data) : m_Args(std::move(args)), m_Data(data) {}

    int count() const { return int(m_Args.size()); }
    QString string(int i) const { return std::get<QString>(m_Args.at(std::size_t(i))); }
    double number(int i) const { return std::get<double>(m_Args.at(std::size_t(i))); }
    const NodeList &nodes(int i) const { return std::get<NodeList>(m_Args.at(std::size_t(i))); }
    // What the function keeps while one transform runs (an index, say); empty at its start.
    std::any &transformData() const { return m_Data; }

private:
    std::vector<Argument> m_Args;
    std::any &m_Data;
};
// A program function: its value for one call is a string.
using XPathFunction = std::function<QString(const FunctionCall &call)>;
// Registers app:`name` with the kinds of its arguments (a call with another number of them
// fails), or replaces an earlier function of that name. Register before transforms run.
void RegisterXPathFunction(const QString &name, std::vector<FunctionCall::Kind> kinds, XPathFunction function);

// Decodes bytes in a named encoding (ISO-8859-1, UTF-8, windows-1252, ...).
QString decode(const QByteArray &bytes, const QString &encoding);

} // namespace xml
