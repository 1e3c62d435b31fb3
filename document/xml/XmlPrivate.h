#pragma once
// Shared by the sources of the XML services only (Xml.cpp, TreeWalk.cpp, ChangeJournal.cpp, Stylesheet.cpp):
// small libxml2 helpers and the records of the change journal. Nothing outside document/xml/
// includes this header.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace xml {

inline const xmlChar *X(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

inline QString fromXml(const xmlChar *s)
{
    if (!s)
        return QString();
    const char *c = reinterpret_cast<const char *>(s);
    // QString::fromUtf8 drops a byte order mark at the start, as at the start of a file; in a
    // value it is a character of the value (U+FEFF) and is kept.
    if (Q_UNLIKELY(s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF))
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)(c);
    return QString::fromUtf8(c);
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
            msg += FormatMessage(9623, {QString::number(err->line)});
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
inline xmlParserInputPtr denyAllLoader(const char *, const char *, xmlParserCtxtPtr)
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

struct ChangeSet::Op
{
    // Declaration: the document's declared encoding (node is the document; name unused).
    enum class Kind { Attribute, Place, Declaration } kind = Kind::Attribute;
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

struct AttributeState
{
    bool exists = false;
    QByteArray value;
    int index = -1;
};

// The state of the attribute `name` (no namespace) of an element.
AttributeState attributeState(xmlNodePtr node, const QByteArray &name);
// The journal of the document a node belongs to, or null.
ChangeJournal *journalOf(xmlNodePtr node);
// Records that `node` moved from (parentBefore, nextBefore) to where it is now, unless it
// stayed where it was or there is no journal.
void recordPlace(xmlNodePtr node, xmlNodePtr parentBefore, xmlNodePtr nextBefore, ChangeJournal *journal);
// Puts a node at a place: detached (parent null), or under a parent (an element or the
// document) before a sibling (at the end when the sibling is null). Linked by hand, so that
// neighbouring text nodes are never merged.
void applyPlace(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr next);
// Sets or removes the document's declared encoding.
void applyEncoding(xmlDocPtr doc, bool exists, const QByteArray &value);
// Records a change of the declared encoding.
void recordEncoding(xmlDocPtr doc, bool hadBefore, const QByteArray &before, const QByteArray &after,
                    ChangeJournal *journal);

} // namespace xml
