#include "exchange/Export.h"

#include "document/DataSchema.h"
#include "document/Documents.h"
#include "document/FileWriter.h"
#include "document/PlausibilityCheck.h"
#include "document/ReferenceData.h"
#include "exchange/CodePage.h"
#include "exchange/ExchangeFileTypes.h"
#include "exchange/ExchangeFormat.h"

#include <QDir>

#include <vector>

namespace Export {

namespace {

const QString kObjectKindAttribute = Schema::Name(Schema::Kopf::Objektart);

xml::Element headerElement(xml::Document &doc)
{
    const xml::Element root = doc.documentElement();
    if (root.isNull())
        return {};
    return root.firstChildElement(QStringLiteral("Kopf"));
}

void replaceInObjectKind(xml::Element &kopf, const QString &from, const QString &to)
{
    if (kopf.isNull() || !kopf.hasAttribute(kObjectKindAttribute))
        return;
    const QString value = kopf.getAttribute(kObjectKindAttribute);
    if (!value.contains(from))
        return;
    QString replaced = value;
    replaced.replace(from, to);
    kopf.setAttribute(kObjectKindAttribute, replaced);
}

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

bool HasControlCharacter(const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

// How many TAB, LF and CR an exchange text holds.
struct Separators
{
    qsizetype nTab = 0;
    qsizetype nLf = 0;
    qsizetype nCr = 0;
    bool operator!=(const Separators &o) const { return nTab != o.nTab || nLf != o.nLf || nCr != o.nCr; }
};

Separators CountSeparators(const QByteArray &bytes)
{
    Separators s;
    for (const char c : bytes) {
        if (c == '\t')
            ++s.nTab;
        else if (c == '\n')
            ++s.nLf;
        else if (c == '\r')
            ++s.nCr;
    }
    return s;
}

// The TAB, LF and CR that the export style sheet itself writes for the data set: values add
// to these only when they carry such characters. The style sheet writes 22 LF of its own
// (frame and header), and for each sampling 2 LF, 9 TAB and 1 CR (P line with 8 fields, B line),
// for each of its values (W children) 1 LF and 4 TAB, for each assessment line 1 CR.
Separators ExpectedSeparators(const xml::Document &doc)
{
    // The samplings (P under the root), their values (W under a P) and the elements of the
    // root's first Beurteilung, counted on the tree as the style sheet takes them.
    qsizetype nP = 0, nW = 0, nZ = 0;
    bool bFirstAssessment = true;
    for (const xml::Element &c : doc.documentElement().childElements()) {
        if (c.hasName("P")) {
            ++nP;
            nW += c.countChildElements("W");
        } else if (bFirstAssessment && c.hasName("Beurteilung")) {
            bFirstAssessment = false;
            nZ = c.childElements().size();
        }
    }
    Separators s;
    s.nLf = 22 + 2 * nP + nW;
    s.nTab = 9 * nP + 4 * nW;
    s.nCr = nP + nZ;
    return s;
}

// For its lifetime, every TAB, LF and CR in an attribute of the document is a blank; the
// destructor puts the original values back, however the export ends.
class ControlCharacterBlanking
{
public:
    explicit ControlCharacterBlanking(xml::Document &doc)
    {
        const QList<xml::Element> all = doc.selectNodes(QStringLiteral("//*")).elements();
        for (xml::Element e : all) {
            for (const QString &name : e.attributeNames()) {
                const QString value = e.getAttribute(name);
                if (!HasControlCharacter(value))
                    continue;
                m_Saved.push_back({e, name, value});
                QString blanked = value;
                blanked.replace(QLatin1Char('\t'), QLatin1Char(' '));
                blanked.replace(QLatin1Char('\n'), QLatin1Char(' '));
                blanked.replace(QLatin1Char('\r'), QLatin1Char(' '));
                e.setAttribute(name, blanked);
            }
        }
    }
    ~ControlCharacterBlanking()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            try {
                it->element.setAttribute(it->name, it->value);
            } catch (const xml::Error &) {
                // Nothing may leave a destructor; the element exists, so this does not fail.
            }
        }
    }
    ControlCharacterBlanking(const ControlCharacterBlanking &) = delete;
    ControlCharacterBlanking &operator=(const ControlCharacterBlanking &) = delete;

private:
    struct Saved
    {
        xml::Element element;
        QString name;
        QString value;
    };
    std::vector<Saved> m_Saved;
};

} // namespace

QString StylesheetPath()
{
    return QStringLiteral(":/export.xsl");
}

QString ObjectKindInDocument()
{
    return QStringLiteral("Messnetz");
}

QString ObjectKindInFile()
{
    return QStringLiteral("Me\u00DFnetz");
}

ObjectKindSpelling::ObjectKindSpelling(xml::Document &doc) : m_Kopf(headerElement(doc))
{
    replaceInObjectKind(m_Kopf, ObjectKindInDocument(), ObjectKindInFile());
}

ObjectKindSpelling::~ObjectKindSpelling()
{
    try {
        replaceInObjectKind(m_Kopf, ObjectKindInFile(), ObjectKindInDocument());
    } catch (const xml::Error &) {
        // Setting an attribute on an element that exists does not fail; nothing may leave a
        // destructor in any case.
    }
}

namespace {

// The style sheet's text as Windows-1252 bytes, with the count of characters written as "?".
// A UTF-8 text (what the export style sheet writes) is converted without a QString of it.
void ToExchangeBytes(const QByteArray &bytes, const QString &encoding, QByteArray &out, int &nUnmappable)
{
    const QString enc = encoding.trimmed();
    if (enc.isEmpty() || enc.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        out = CodePage::Utf8ToWindows1252(bytes, &nUnmappable);
    else
        out = CodePage::ToWindows1252(xml::decode(bytes, encoding), &nUnmappable);
}

// The exchange text as Windows-1252 bytes; `nUnmappable` receives how many characters of the
// text Windows-1252 cannot hold (each written as "?").
Outcome MakeExchangeBytes(xml::Document &doc, const xml::Stylesheet &sheet, const xml::Element &initDaten,
                          QByteArray &out, int &nUnmappable)
{
    out.clear();
    nUnmappable = 0;
    try {
        ObjectKindSpelling spelling(doc);
        const std::vector<xml::Stylesheet::Param> params{{QStringLiteral("p_InitDaten"), initDaten}};
        QString encoding;
        QByteArray bytes = sheet.transformToBytes(doc, params, &encoding);
        // The separators are counted in the bytes as written: TAB, LF and CR are single bytes
        // in UTF-8 and in the single-byte code pages a style sheet may name.
        if (CountSeparators(bytes) != ExpectedSeparators(doc)) {
            // A value carries TAB, LF or CR. Write those as blanks, so that no value can start a
            // field or a line of its own (the rare case; it costs a walk over the whole tree).
            ControlCharacterBlanking blanking(doc);
            bytes = sheet.transformToBytes(doc, params, &encoding);
        }
        ToExchangeBytes(bytes, encoding, out, nUnmappable);
    } catch (const xml::Error &e) {
        out.clear();
        nUnmappable = 0;
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

Outcome MakeExchangeBytes(xml::Document &doc, const xml::Element &initDaten, QByteArray &out, int &nUnmappable)
{
    out.clear();
    nUnmappable = 0;
    xml::Stylesheet sheet;
    try {
        sheet.loadFile(StylesheetPath());
    } catch (const xml::Error &e) {
        return Outcome::error(e.description());
    }
    return MakeExchangeBytes(doc, sheet, initDaten, out, nUnmappable);
}

} // namespace

Outcome TransformToExchangeText(xml::Document &doc, const xml::Stylesheet &sheet,
                                const xml::Element &initDaten, QByteArray &out)
{
    int nUnmappable = 0;
    return MakeExchangeBytes(doc, sheet, initDaten, out, nUnmappable);
}

Outcome ExportExchangeText(xml::Document &doc, const xml::Element &initDaten, QByteArray &out)
{
    int nUnmappable = 0;
    return MakeExchangeBytes(doc, initDaten, out, nUnmappable);
}

Outcome ExportExchangeText(xml::Document &doc, QByteArray &out)
{
    return ExportExchangeText(doc, ReferenceData().root(), out);
}

Outcome MakeExportText(xml::Document &doc, const xml::Element &initDaten, ExportText &made)
{
    return MakeExchangeBytes(doc, initDaten, made.bytes, made.nUnmappable);
}

Outcome WriteExportText(const QString &path, const ExportText &made)
{
    const FileWriter::Result written = FileWriter::WriteWholeFile(path, made.bytes);
    if (!written.ok())
        return Outcome::error(FileWriter::DescribeFailure(path, written));
    return Outcome::success();
}

Outcome WriteExportFile(xml::Document &doc, const QString &path, const xml::Element &initDaten,
                        Unmappable unmappable)
{
    ExportText made;
    const Outcome o = MakeExportText(doc, initDaten, made);
    if (!o.ok())
        return o;
    // The places are searched only when the text holds a character written as "?": the text
    // is made of the values the search looks at.
    if (unmappable == Unmappable::Refuse && made.nUnmappable > 0) {
        const QList<UnmappableCharacter> found = FindUnmappableCharacters(doc, initDaten);
        if (!found.isEmpty())
            return Outcome::error(DescribeUnmappable(found.first()));
    }
    return WriteExportText(path, made);
}

Outcome WriteExportFile(xml::Document &doc, const QString &path, Unmappable unmappable)
{
    return WriteExportFile(doc, path, ReferenceData().root(), unmappable);
}

QList<UnmappableCharacter> FindUnmappableCharacters(const xml::Document &doc, const xml::Element &initDaten)
{
    QList<UnmappableCharacter> found;
    // The place is put into words only for a value that holds such a character: the data set's
    // values rarely do, and naming every place would cost more than the search.
    const auto look = [&found](const QString &value, const auto &place) {
        if (const char32_t c = CodePage::FirstUnmappable(value))
            found.append({place(), c});
    };
    const xml::Element root = doc.documentElement();
    if (root.isNull())
        return found;
    // A data set without Kopf writes empty header lines.
    const xml::Element kopf = root.firstChildElement(QStringLiteral("Kopf"));
    const auto kopfValue = [&kopf](const QString &name) {
        return kopf.isNull() ? QString() : kopf.getAttribute(name);
    };

    // The header lines in the order of the file.
    const ExchangeFormat::HeaderRow *rows = ExchangeFormat::HeaderRows();
    for (int i = 0; i < ExchangeFormat::kHeaderRowCount; ++i) {
        QString label = ExchangeFormat::HeaderLabel(i);
        label.chop(1); // the colon
        const QString place = FormatMessage(9645, {label});
        if (rows[i].attribute) {
            const QString value = kopfValue(QString::fromLatin1(rows[i].attribute));
            if (qstrcmp(rows[i].attribute, Schema::Kopf::Objektart) == 0 && value.startsWith(QLatin1Char('#')))
                continue; // not written
            look(value, [&place] { return place; });
        } else if (!initDaten.isNull()) {
            // The laboratory's name; an empty or unknown code has none, and its line stays empty.
            const xml::Element lab = initDaten.selectSingleNode(QStringLiteral("Labor/*[@Code=$code]"),
                                                                {{QStringLiteral("code"), kopfValue(QStringLiteral("Labor"))}});
            if (!lab.isNull())
                look(lab.getAttribute(QStringLiteral("Text")), [&place] { return place; });
        }
    }

    // Each sampling: its P line, its W lines, its B line; named by grid row and column.
    // The fields of the P and W lines in their order, each named by the grid column that shows it;
    // the remark closes the P fields (the B line). Each element's fields are read in one pass.
    std::vector<const char *> pNames, wNames;
    std::vector<int> pColumns, wColumns;
    for (int i = 0; i < ExchangeFormat::kPFieldCount; ++i) {
        pNames.push_back(ExchangeFormat::PFields()[i].attribute);
        pColumns.push_back(Schema::SamplingColumnOf(QString::fromLatin1(pNames.back())));
    }
    pNames.push_back(Schema::SamplingColumnDef(SamplingColumn::Bemerkung).pszAttribute);
    pColumns.push_back(SamplingColumn::Bemerkung);
    for (int i = 0; i < ExchangeFormat::kWFieldCount; ++i) {
        wNames.push_back(ExchangeFormat::WFields()[i].attribute);
        wColumns.push_back(Schema::ValueColumnOf(QString::fromLatin1(wNames.back())));
    }
    std::vector<QString> pValues(pNames.size()), wValues(wNames.size());
    int nP = 0;
    for (const xml::Element &p : root.childElements()) {
        if (!p.hasTagName(Schema::kSampling))
            continue;
        p.getAttributes(pNames.data(), pValues.data(), int(pNames.size()));
        // The P line's fields; the remark (the last) is written after the W lines.
        for (size_t k = 0; k + 1 < pValues.size(); ++k)
            look(pValues[k], [&] { return DescribeCheckPlace(CheckPlace::sampling(nP, pColumns[k])); });
        int nW = 0;
        for (const xml::Element &w : p.childElements()) {
            if (!w.hasTagName(Schema::kValue))
                continue;
            w.getAttributes(wNames.data(), wValues.data(), int(wNames.size()));
            for (size_t k = 0; k < wValues.size(); ++k)
                look(wValues[k], [&] { return DescribeCheckPlace(CheckPlace::value(nP, nW, wColumns[k])); });
            ++nW;
        }
        look(pValues.back(), [&] { return DescribeCheckPlace(CheckPlace::sampling(nP, pColumns.back())); });
        ++nP;
    }

    // The assessment: the lines of the first Beurteilung.
    const xml::Element beurteilung = root.firstChildElement(QStringLiteral("Beurteilung"));
    if (!beurteilung.isNull()) {
        int nLine = 0;
        for (const xml::Element &z : beurteilung.childElements()) {
            ++nLine;
            look(z.getAttribute(QStringLiteral("Text")),
                 [&] { return FormatMessage(9646, {QString::number(nLine)}); });
        }
    }
    return found;
}

QString CharacterText(char32_t c)
{
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const bool bVisible = c >= 0x20 && !(c >= 0x7F && c < 0xA0) && QChar::isPrint(c);
    return bVisible ? QStringLiteral("\u201E%1\u201C (%2)").arg(QString::fromUcs4(&c, 1), code) : code;
}

QString UnmappableQuestion(const xml::Document &doc, const xml::Element &initDaten, const ExportText &made)
{
    return made.nUnmappable > 0 ? UnmappableQuestion(doc, initDaten) : QString();
}

QList<UnmappableCharacter> FindUnmappableCharacters(const xml::Document &doc, const xml::Element &initDaten,
                                                    const ExportText &made)
{
    return made.nUnmappable > 0 ? FindUnmappableCharacters(doc, initDaten) : QList<UnmappableCharacter>();
}

QString UnmappableQuestion(const xml::Document &doc, const xml::Element &initDaten)
{
    const QList<UnmappableCharacter> found = FindUnmappableCharacters(doc, initDaten);
    if (found.isEmpty())
        return QString();
    const UnmappableCharacter &first = found.first();
    return FormatMessage(9060, {CharacterText(first.character), first.sPlace});
}

QString DescribeUnmappable(const UnmappableCharacter &u)
{
    return FormatMessage(9647, {u.sPlace, CharacterText(u.character)});
}

QString ObjectKindForFileType(const QString &objArtCode, const QString &kennzahlText)
{
    QString kind = trimRight(objArtCode);
    if (kind.startsWith(QLatin1Char('#')))
        kind.clear();
    if (kind.isEmpty())
        kind = kennzahlText.left(4);
    return kind;
}

QString FileTypeForObjectKind(const CReferenceData &ref, const QString &objArtCode,
                              const QString &kennzahlText)
{
    const QString kind = ObjectKindForFileType(objArtCode, kennzahlText);
    const xml::Element entry = ref.FileExtForObjectKind(kind);
    if (entry.isNull())
        return QString();
    const QString code = entry.getAttribute(QStringLiteral("Code"));
    // "%s (*.%s)|*.%s||" with Text, Code, Code: a single file type.
    return entry.getAttribute(QStringLiteral("Text")) + QStringLiteral(" (*.") + code
         + QStringLiteral(")|*.") + code + QStringLiteral("||");
}

QString ExportFileFilter(const CReferenceData &ref, const QString &objArtCode,
                         const QString &kennzahlText)
{
    const QString single = FileTypeForObjectKind(ref, objArtCode, kennzahlText);
    return single.isEmpty() ? ExchangeFileTypes::FileTypeFilter(ref) : single;
}

} // namespace Export
