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

#include <cstring>
#include <string>
#include <unordered_map>

namespace xml {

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
