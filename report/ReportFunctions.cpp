#include "report/ReportFunctions.h"

#include "document/xml/Xml.h"

#include <QHash>

#include <vector>

namespace ReportFunctions {

namespace {

// The code texts of the lists looked up in one transform (a transform looks up a handful):
// code -> Text of the list's first entry with that code, per document and list name.
struct CodeList
{
    xml::Node top; // the document node (the top of the tree the lookup ran in)
    QString name;
    QHash<QString, QString> texts;
};
using CodeLists = std::vector<CodeList>;

xml::Node TopOf(xml::Node node)
{
    for (xml::Node parent = node.parentNode(); parent; parent = parent.parentNode())
        node = parent;
    return node;
}

// Every entry of every list called `list` in the tree of `top`: the element children of
// elements of that name (no namespace), in document order, the first entry of a code winning;
// an entry without Text gives the empty text.
QHash<QString, QString> IndexCodeTexts(const xml::Node &top, const QString &list)
{
    QHash<QString, QString> texts;
    const xml::NodeList entries = top.selectNodes(
        QStringLiteral("//*[local-name() = $list and namespace-uri() = '']/*"), {{QStringLiteral("list"), list}});
    for (const xml::Element &entry : entries.elements()) {
        const QString code = QStringLiteral("Code");
        if (entry.hasAttribute(code)) {
            const QString value = entry.getAttribute(code);
            if (!texts.contains(value))
                texts.insert(value, entry.getAttribute(QStringLiteral("Text")));
        }
    }
    return texts;
}

QString CodeText(const xml::FunctionCall &call)
{
    const xml::NodeList &where = call.nodes(0);
    if (where.isEmpty())
        return QString();
    const QString list = call.string(1);
    std::any &data = call.transformData();
    if (!data.has_value())
        data = CodeLists();
    CodeLists &known = std::any_cast<CodeLists &>(data);
    const xml::Node top = TopOf(where.node(0));
    const CodeList *texts = nullptr;
    for (const CodeList &l : known) {
        if (l.top == top && l.name == list) {
            texts = &l;
            break;
        }
    }
    if (!texts) {
        known.push_back({top, list, IndexCodeTexts(top, list)});
        texts = &known.back();
    }
    return texts->texts.value(call.string(2));
}

QString SplitNumber(const xml::FunctionCall &call)
{
    const QString value = call.string(0);
    const double part = call.number(1);
    qsizetype at = 0;
    while (at < value.size() && value.at(at) != QLatin1Char('.') && value.at(at) != QLatin1Char(','))
        ++at;
    if (part == 1)
        return value.left(at);
    if (part == 2 && at < value.size())
        return QLatin1Char(',') + value.mid(at + 1);
    return QString();
}

} // namespace

void Register()
{
    static const bool registered = [] {
        using Kind = xml::FunctionCall::Kind;
        xml::RegisterXPathFunction(QStringLiteral("code-text"), {Kind::NodeSet, Kind::String, Kind::String},
                                   CodeText);
        xml::RegisterXPathFunction(QStringLiteral("split-number"), {Kind::String, Kind::Number}, SplitNumber);
        return true;
    }();
    (void)registered;
}

} // namespace ReportFunctions
