// The sub-key catalogue: lookups on the Unterschluessel rows of the reference data and the
// rule that decides whether a sub-key is valid.
//
// The catalogue rows are read once per reference data object into an index
// (parameter -> its rows, its rows per position, its first row per position and code), which
// every lookup then uses. The index is kept inside the CReferenceData (dropped with its other
// indexes) and checked against a cheap fingerprint of the reference document (document, root
// element and the `Unterschluessel` lists) before each use, so that a reloaded document or a
// list added or removed rebuilds it. Changes inside the lists are not noticed: whoever changes
// the reference document directly calls InvalidateSubKeyIndex.

#include "document/SubKeyCatalogue.h"
#include "document/TextRules.h"

#include "document/Documents.h"
#include "document/ReferenceData.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <climits>

using namespace TextRules;

namespace {

const QString kListName = QStringLiteral("Unterschluessel");
const char kListName8[] = "Unterschluessel";
const QString kAttrPmtNr = QStringLiteral("PmtNr");
const QString kAttrPos = QStringLiteral("Pos");
const QString kAttrCode = QStringLiteral("Code");

// The parameters of one PmtNr.
struct ParameterRows
{
    QList<xml::Element> rows;                                  // document order
    QHash<QString, QList<xml::Element>> byPos;                 // Pos text -> rows, document order
    QHash<QPair<QString, QString>, xml::Element> firstByPosCode; // (Pos, Code) -> first row
    int nPositionCount = 0;                                    // highest Pos read like atoi
};

} // namespace

struct SubKeyIndex
{
    // Fingerprint of the reference document the index was built from.
    _xmlDoc *pDoc = nullptr;
    _xmlNode *pRoot = nullptr;
    QList<_xmlNode *> lists;

    QHash<QString, ParameterRows> byParameter;
};

namespace {

using CatalogueIndex = SubKeyIndex;

// The `Unterschluessel` lists of the reference root, in document order.
QList<xml::Element> CatalogueLists(const xml::Element &root)
{
    QList<xml::Element> lists;
    if (root.isNull())
        return lists;
    const QList<xml::Element> children = root.childElements();
    for (const xml::Element &child : children) {
        if (child.tagName() == kListName)
            lists.append(child);
    }
    return lists;
}

// Whether the index was built from this document, root and catalogue lists. Asked before each
// lookup, so it makes no texts: the lists are compared by their nodes, as CatalogueLists
// finds them.
bool MatchesFingerprint(const CatalogueIndex &index, const CReferenceData &ref, const xml::Element &root)
{
    if (index.pDoc != ref.document().raw() || index.pRoot != root.raw())
        return false;
    qsizetype nLists = 0;
    for (xml::Element child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!child.hasTagName(kListName8))
            continue;
        if (nLists >= index.lists.size() || index.lists.at(nLists) != child.raw())
            return false;
        ++nLists;
    }
    return nLists == index.lists.size();
}

void BuildIndex(CatalogueIndex &index, const CReferenceData &ref, const xml::Element &root,
                const QList<xml::Element> &lists)
{
    index = CatalogueIndex();
    index.pDoc = ref.document().raw();
    index.pRoot = root.raw();
    for (const xml::Element &list : lists) {
        index.lists.append(list.raw());
        const QList<xml::Element> rows = list.childElements();
        for (const xml::Element &row : rows) {
            ParameterRows &p = index.byParameter[row.getAttribute(kAttrPmtNr)];
            const QString pos = row.getAttribute(kAttrPos);
            p.rows.append(row);
            p.byPos[pos].append(row);
            const QPair<QString, QString> key(pos, row.getAttribute(kAttrCode));
            if (!p.firstByPosCode.contains(key))
                p.firstByPosCode.insert(key, row);
            p.nPositionCount = qMax(p.nPositionCount, ReadDecimal(pos));
        }
    }
}

const CatalogueIndex &IndexFor(const CReferenceData &ref)
{
    const xml::Element root = ref.root();
    std::shared_ptr<CatalogueIndex> &index = ref.subKeyIndex();
    if (index && MatchesFingerprint(*index, ref, root))
        return *index;
    if (!index)
        index = std::make_shared<CatalogueIndex>();
    BuildIndex(*index, ref, root, CatalogueLists(root));
    return *index;
}

// The rows of one parameter, or null when the catalogue has none.
const ParameterRows *RowsOf(const CReferenceData &ref, const QString &parameter)
{
    const CatalogueIndex &index = IndexFor(ref);
    const auto it = index.byParameter.constFind(parameter);
    return it == index.byParameter.constEnd() ? nullptr : &*it;
}

bool HasOptions(const ParameterRows *p, int position)
{
    return p && p->byPos.contains(QString::number(position));
}

bool FindOption(const ParameterRows *p, int position, QChar character)
{
    return p && p->firstByPosCode.contains(qMakePair(QString::number(position), QString(character)));
}

// The built-in rules of the parameters 1026, 1031, 1042 and 1052.
struct BuiltInRule
{
    int nParameter;
    // Allowed patterns: for positions 1 to 3 the allowed characters; "" means the sub-key
    // must end before this position.
    const char *patterns[2][3];
    // Sub-keys that are invalid although a pattern fits (nullptr ends the list).
    const char *invalid[3];
};

const BuiltInRule kBuiltInRules[] = {
    {1026, {{"1", "0", ""}, {"23", "123456789", ""}}, {nullptr}},
    {1031, {{"1", "0", "0"}, {"234567", "012345", "012345"}}, {nullptr}},
    {1042, {{"1", "0", "0"}, {"23", "0123456", "01234567"}}, {"200", "300", nullptr}},
    {1052, {{"1", "0", "0"}, {"23", "0123456789", "01234"}}, {"200", "300", nullptr}},
};

const BuiltInRule *BuiltInRuleFor(const QString &parameter)
{
    const int number = ReadDecimal(parameter);
    for (const BuiltInRule &rule : kBuiltInRules) {
        if (rule.nParameter == number)
            return &rule;
    }
    return nullptr;
}

bool PatternFits(const char *const pattern[3], const QString &subKey)
{
    for (int i = 0; i < 3; ++i) {
        const QLatin1String allowed(pattern[i]);
        if (allowed.isEmpty()) {
            if (subKey.size() > i)
                return false;
        } else {
            if (subKey.size() <= i || !allowed.contains(subKey.at(i)))
                return false;
        }
    }
    return true;
}

bool PassesBuiltInRule(const BuiltInRule &rule, const QString &subKey)
{
    if (subKey.size() > 3)
        return false;
    bool fits = false;
    for (const auto &pattern : rule.patterns)
        fits = fits || PatternFits(pattern, subKey);
    if (!fits)
        return false;
    for (const char *const *bad = rule.invalid; *bad; ++bad) {
        if (subKey == QLatin1String(*bad))
            return false;
    }
    return true;
}

} // namespace

bool HasSubKeys(const CReferenceData &ref, const QString &parameter)
{
    return RowsOf(ref, parameter) != nullptr;
}

QList<xml::Element> SubKeyRows(const CReferenceData &ref, const QString &parameter)
{
    const ParameterRows *p = RowsOf(ref, parameter);
    return p ? p->rows : QList<xml::Element>();
}

QList<xml::Element> SubKeyOptions(const CReferenceData &ref, const QString &parameter, int position)
{
    const ParameterRows *p = RowsOf(ref, parameter);
    if (!p)
        return {};
    return p->byPos.value(QString::number(position));
}

xml::Element FindSubKeyOption(const CReferenceData &ref, const QString &parameter, int position,
                              QChar character)
{
    const ParameterRows *p = RowsOf(ref, parameter);
    if (!p)
        return {};
    return p->firstByPosCode.value(qMakePair(QString::number(position), QString(character)));
}

bool ValidateSubKey(const CReferenceData &ref, const QString &parameter, const QString &subKey)
{
    const int length = int(subKey.size());
    // 1. At most 10 characters.
    if (length > 10)
        return false;
    const ParameterRows *p = RowsOf(ref, parameter);
    // 2. Not shorter than the parameter's positions: no option at position L + 1.
    if (HasOptions(p, length + 1))
        return false;
    // 3. Every character is an option of its position.
    for (int pos = 1; pos <= length; ++pos) {
        if (!FindOption(p, pos, subKey.at(pos - 1)))
            return false;
    }
    // 4. The built-in rules.
    if (const BuiltInRule *rule = BuiltInRuleFor(parameter))
        return PassesBuiltInRule(*rule, subKey);
    return true;
}

int SubKeyPositionCount(const CReferenceData &ref, const QString &parameter)
{
    const ParameterRows *p = RowsOf(ref, parameter);
    return p ? p->nPositionCount : 0;
}

bool HasSubKeys(const QString &parameter)
{
    return HasSubKeys(ReferenceData(), parameter);
}

QList<xml::Element> SubKeyRows(const QString &parameter)
{
    return SubKeyRows(ReferenceData(), parameter);
}

QList<xml::Element> SubKeyOptions(const QString &parameter, int position)
{
    return SubKeyOptions(ReferenceData(), parameter, position);
}

xml::Element FindSubKeyOption(const QString &parameter, int position, QChar character)
{
    return FindSubKeyOption(ReferenceData(), parameter, position, character);
}

bool ValidateSubKey(const QString &parameter, const QString &subKey)
{
    return ValidateSubKey(ReferenceData(), parameter, subKey);
}

QString SubKeyMeaning(const CReferenceData &ref, const QString &parameter, const QString &subKey)
{
    const QString code = subKey.trimmed();
    if (code.isEmpty() || !HasSubKeys(ref, parameter))
        return QString();
    QStringList texts;
    for (int i = 0; i < code.size(); ++i) {
        const xml::Element option = FindSubKeyOption(ref, parameter, i + 1, code.at(i));
        const QString text = option.isNull() ? QString() : option.getAttribute(QStringLiteral("Text")).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    if (texts.isEmpty())
        return QString();
    return code + QStringLiteral(": ") + texts.join(QStringLiteral(" / "));
}

int SubKeyPositionCount(const QString &parameter)
{
    return SubKeyPositionCount(ReferenceData(), parameter);
}

bool HasBuiltInSubKeyRule(const QString &parameter)
{
    return BuiltInRuleFor(parameter) != nullptr;
}

void InvalidateSubKeyIndex(const CReferenceData *ref)
{
    if (ref)
        ref->subKeyIndex().reset();
}

void InvalidateSubKeyIndex()
{
    InvalidateSubKeyIndex(&ReferenceData());
}
