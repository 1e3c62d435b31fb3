#include "document/xml/XmlPrivate.h"

#include <QFile>

#include <libxml/hash.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <any>
#include <map>
#include <string>

namespace xml {

namespace {

const char kAppNamespace[] = "urn:tivor:app";

// Extension function app:node(n): pushes the n-th node handed to the transform as a
// node-set parameter. libxslt takes parameters only as XPath text, so node parameters
// travel through this function.
struct NodeParams
{
    std::vector<xmlNodePtr> nodes;
    // What the program functions keep while the transform runs, by function name.
    std::map<std::string, std::any> functionData;
};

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

// The program functions registered so far, by name.
struct ProgramFunction
{
    std::vector<FunctionCall::Kind> kinds;
    XPathFunction function;
};

std::map<std::string, ProgramFunction> &programFunctions()
{
    static std::map<std::string, ProgramFunction> functions;
    return functions;
}

// A node of an XPath node-set as a handle: a namespace node (a copy libxml2 makes, whose
// `next` is its element) stands for its element.
Node nodeOfSet(xmlNodePtr node)
{
    if (node && node->type == XML_NAMESPACE_DECL) {
        auto *ns = reinterpret_cast<xmlNsPtr>(node);
        xmlNodePtr owner = reinterpret_cast<xmlNodePtr>(ns->next);
        return Node(owner && owner->type == XML_ELEMENT_NODE ? owner : nullptr);
    }
    return Node(node);
}

// Carries a call of app:name (libxml2 names the called function in the XPath context) to the
// registered function: takes its arguments as the function declares them and pushes its value.
void programFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    const char *name = reinterpret_cast<const char *>(ctxt->context->function);
    const auto &functions = programFunctions();
    const auto found = name ? functions.find(name) : functions.end();
    if (found == functions.end()) {
        xmlXPathErr(ctxt, XPATH_UNKNOWN_FUNC_ERROR);
        return;
    }
    const ProgramFunction &f = found->second;
    if (nargs != int(f.kinds.size())) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    std::vector<FunctionCall::Argument> args(f.kinds.size());
    for (int i = nargs - 1; i >= 0; --i) {
        switch (f.kinds[std::size_t(i)]) {
        case FunctionCall::Kind::String: {
            xmlChar *value = xmlXPathPopString(ctxt);
            args[std::size_t(i)] = fromXml(value);
            xmlFree(value);
            break;
        }
        case FunctionCall::Kind::Number:
            args[std::size_t(i)] = xmlXPathPopNumber(ctxt);
            break;
        case FunctionCall::Kind::NodeSet: {
            xmlNodeSetPtr set = xmlXPathPopNodeSet(ctxt);
            QList<Node> nodes;
            if (set) {
                nodes.reserve(set->nodeNr);
                for (int k = 0; k < set->nodeNr; ++k)
                    if (Node n = nodeOfSet(set->nodeTab[k]))
                        nodes.append(n);
                xmlXPathFreeNodeSet(set);
            }
            args[std::size_t(i)] = NodeList(nodes);
            break;
        }
        }
        if (ctxt->error)
            return;
    }
    xsltTransformContextPtr tctxt = xsltXPathGetTransformContext(ctxt);
    auto *params = tctxt ? static_cast<NodeParams *>(tctxt->_private) : nullptr;
    std::any scratch;
    std::any &data = params ? params->functionData[name] : scratch;
    QByteArray value;
    try {
        value = f.function(FunctionCall(std::move(args), data)).toUtf8();
    } catch (const std::exception &) {
        xmlXPathErr(ctxt, XPATH_EXPR_ERROR);
        return;
    }
    valuePush(ctxt, xmlXPathNewString(X(value)));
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

void RegisterXPathFunction(const QString &name, std::vector<FunctionCall::Kind> kinds, XPathFunction function)
{
    programFunctions()[name.toStdString()] = ProgramFunction{std::move(kinds), std::move(function)};
}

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
        throw Error(FormatMessage(9624, {errors.text()}));
    d->sheet = xsltParseStylesheetDoc(sdoc);
    if (!d->sheet) {
        xmlFreeDoc(sdoc);
        throw Error(FormatMessage(9625, {errors.text()}));
    }
}

void Stylesheet::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(FormatMessage(9626, {path}));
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

// Whether the element's style asks for a page break before it that the layout must make.
bool HasForcedBreakBefore(xmlNodePtr element)
{
    // HTML's attribute names are the same in any case.
    xmlAttrPtr style = element->properties;
    while (style && xmlStrcasecmp(style->name, reinterpret_cast<const xmlChar *>("style")) != 0)
        style = style->next;
    if (!style)
        return false;
    xmlChar *value = xmlNodeListGetString(element->doc, style->children, 1);
    QString text = fromXml(value).toLower();
    xmlFree(value);
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    for (const QString &declaration : text.split(QLatin1Char(';'))) {
        if (declaration.startsWith(QLatin1String("page-break-before:always"))
            || declaration.startsWith(QLatin1String("break-before:page")))
            return true;
    }
    return false;
}

// Whether a node adds nothing to a layout before the content that follows it: a comment or
// text of blanks alone.
bool IsBlank(xmlNodePtr node)
{
    if (node->type == XML_COMMENT_NODE)
        return true;
    if (node->type != XML_TEXT_NODE)
        return false;
    for (const xmlChar *c = node->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    return true;
}

// Whether the block begins with a forced page break: on itself, or on its first child
// element, and so on down, before any content.
bool BeginsWithForcedBreak(xmlNodePtr block)
{
    for (xmlNodePtr cur = block; cur && cur->type == XML_ELEMENT_NODE;) {
        if (HasForcedBreakBefore(cur))
            return true;
        xmlNodePtr first = cur->children;
        while (first && IsBlank(first))
            first = first->next;
        cur = first;
    }
    return false;
}

// Makes nodes[from, to) the children of `parent`, in order. The nodes are linked by hand, as
// libxml2's own functions would merge neighbouring text nodes.
void LinkChildren(xmlNodePtr parent, const std::vector<xmlNodePtr> &nodes, std::size_t from, std::size_t to)
{
    parent->children = from < to ? nodes[from] : nullptr;
    parent->last = from < to ? nodes[to - 1] : nullptr;
    for (std::size_t i = from; i < to; ++i) {
        nodes[i]->parent = parent;
        nodes[i]->prev = i > from ? nodes[i - 1] : nullptr;
        nodes[i]->next = i + 1 < to ? nodes[i + 1] : nullptr;
    }
}

QByteArray SaveResult(xmlDocPtr result, xsltStylesheetPtr sheet);

// The result serialised in parts (see Stylesheet::Parts); empty when it cannot be cut. The
// tree is the same afterwards.
QList<QByteArray> SaveParts(xmlDocPtr result, xsltStylesheetPtr sheet, int nMinNodes)
{
    xmlNodePtr body = HtmlBody(result);
    if (!body)
        return {};
    std::vector<xmlNodePtr> blocks;
    for (xmlNodePtr child = body->children; child; child = child->next)
        blocks.push_back(child);
    // Where each part begins.
    std::vector<std::size_t> starts{0};
    int n = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0 && n >= nMinNodes && BeginsWithForcedBreak(blocks[i])) {
            starts.push_back(i);
            n = 0;
        }
        n += SubtreeNodeCount(blocks[i]);
    }
    if (starts.size() < 2)
        return {};
    starts.push_back(blocks.size());
    QList<QByteArray> parts;
    for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
        LinkChildren(body, blocks, starts[p], starts[p + 1]);
        parts.append(SaveResult(result, sheet));
    }
    LinkChildren(body, blocks, 0, blocks.size());
    return parts;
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
                                        QString *encoding, ExcerptBytes *excerpt, PartBytes *parts) const
{
    if (!d->sheet)
        throw Error(LoadString(9627));
    if (!input.raw())
        throw Error(LoadString(9628));

    ErrorCollector errors;
    xsltTransformContextPtr tctxt = xsltNewTransformContext(d->sheet, input.raw());
    if (!tctxt)
        throw Error(LoadString(9629));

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
    for (const auto &function : programFunctions())
        xsltRegisterExtFunction(tctxt, reinterpret_cast<const xmlChar *>(function.first.c_str()),
                                reinterpret_cast<const xmlChar *>(kAppNamespace), programFunction);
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
        throw Error(why.isEmpty() ? LoadString(9630) : FormatMessage(9631, {why}));
    }
    const QByteArray out = SaveResult(result, d->sheet);
    // The parts before the excerpt, which cuts the tree.
    if (parts)
        parts->parts = SaveParts(result, d->sheet, parts->nMinNodes);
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
    return transform(input, params, excerpt, nullptr);
}

QString Stylesheet::transform(const Document &input, const std::vector<Param> &params, Excerpt *excerpt,
                              Parts *parts) const
{
    if (!excerpt && !parts)
        return transform(input, params);
    QString enc;
    ExcerptBytes beginning;
    if (excerpt)
        beginning.nMinNodes = excerpt->nMinNodes;
    PartBytes partBytes;
    if (parts)
        partBytes.nMinNodes = parts->nMinNodes;
    const QByteArray bytes = transformToBytes(input, params, &enc, excerpt ? &beginning : nullptr,
                                              parts ? &partBytes : nullptr);
    if (excerpt) {
        excerpt->bWhole = beginning.bWhole;
        excerpt->text = decode(beginning.bytes, enc);
    }
    if (parts) {
        parts->texts.clear();
        for (const QByteArray &part : std::as_const(partBytes.parts))
            parts->texts.append(decode(part, enc));
    }
    return decode(bytes, enc);
}

QString Stylesheet::transform(const Document &input, const std::vector<Param> &params) const
{
    QString enc;
    const QByteArray bytes = transformToBytes(input, params, &enc);
    return decode(bytes, enc);
}

} // namespace xml
