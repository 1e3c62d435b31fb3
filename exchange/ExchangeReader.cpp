#include "exchange/ExchangeReader.h"

#include "exchange/CodePage.h"
#include "exchange/ExchangeFormat.h"

#include <QList>
#include <QStringView>

namespace ExchangeReader {

namespace {

using namespace ExchangeFormat;

const QChar kLF(u'\n');
const QChar kTab(u'\t');
const QChar kBlank(u' ');
const QChar kPlaceholder(kApostrophePlaceholder);

// A value as the user sees it in a message: the placeholder shown as the apostrophe it stands for.
QString Shown(QStringView value)
{
    QString s = value.toString();
    s.replace(kPlaceholder, QLatin1Char('\''));
    return s;
}

Outcome TooLong(const QString &field, int nMax, QStringView value)
{
    return Outcome::message(9050, {field, QString::number(nMax), Shown(value)});
}

// Replaces every occurrence of `what`; returns how many there were.
int ReplaceAll(QString &text, const QString &what, const QString &with)
{
    const int n = int(text.count(what));
    if (n > 0)
        text.replace(what, with);
    return n;
}

// Appends `value` escaped (see Escape) to `out`; runs without special characters in one piece.
void AppendEscaped(QString &out, QStringView value)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        const char *entity = nullptr;
        switch (c) {
        case u'&': entity = "&amp;"; break;
        case u'<': entity = "&lt;"; break;
        case u'>': entity = "&gt;"; break;
        case kApostrophePlaceholder: entity = "&#39;"; break;
        default: continue;
        }
        out += value.mid(run, i - run);
        out += QLatin1String(entity);
        run = i + 1;
    }
    out += value.mid(run);
}

// Appends ` name='value'` for a P or W attribute: "nicht bekannt" removed, a code followed by
// ": " (an empty code stays empty), escaped.
void AppendDataAttribute(QString &out, const char *name, QStringView raw, bool bCode)
{
    static const QString sNotKnown = NotKnown();
    out += kBlank;
    out += QLatin1String(name);
    out += QLatin1String("='");
    if (raw.contains(sNotKnown)) {
        QString value = raw.toString();
        value.remove(sNotKnown);
        AppendEscaped(out, value);
        if (bCode && !value.isEmpty())
            out += QLatin1String(": ");
    } else {
        AppendEscaped(out, raw);
        if (bCode && !raw.isEmpty())
            out += QLatin1String(": ");
    }
    out += QLatin1Char('\'');
}

// The fields of a data line after its kind letter and tab; missing fields are empty, fields
// beyond `count` are ignored.
QList<QStringView> SplitFields(QStringView rest, int count)
{
    QList<QStringView> fields;
    fields.reserve(count);
    qsizetype start = 0;
    while (fields.size() < count) {
        const qsizetype tab = rest.indexOf(kTab, start);
        if (tab < 0) {
            fields.append(rest.mid(start));
            break;
        }
        fields.append(rest.mid(start, tab - start));
        start = tab + 1;
    }
    while (fields.size() < count)
        fields.append(QStringView());
    return fields;
}

// Calls fn(line) for each line of text[begin, end), lines separated by LF; a last piece without
// LF counts as a line. Stops at the first fn that returns a failed outcome and returns it.
template <typename Fn>
Outcome ForEachLine(const QString &text, qsizetype begin, qsizetype end, Fn fn)
{
    const QStringView all(text);
    qsizetype pos = begin;
    while (pos < end) {
        qsizetype lf = all.indexOf(kLF, pos);
        if (lf < 0 || lf > end)
            lf = end;
        const Outcome o = fn(all.mid(pos, lf - pos));
        if (!o.ok())
            return o;
        pos = lf + 1;
    }
    return Outcome::success();
}

// The state of the data-line state machine: the kind of the last data line.
enum class State { Start, AfterP, AfterW, AfterB };

// Collects one sampling group (P line, W lines, B line) and writes it when it is closed.
class SamplingWriter
{
public:
    explicit SamplingWriter(QString &out) : m_Out(out) {}

    void open(const QList<QStringView> &fields)
    {
        close();
        m_bOpen = true;
        m_sPAttributes.clear();
        m_sWElements.clear();
        m_sRemark.clear();
        const DataField *defs = PFields();
        for (int i = 0; i < kPFieldCount; ++i)
            AppendDataAttribute(m_sPAttributes, defs[i].attribute, fields.at(i), defs[i].bCode);
    }

    void addValue(const QList<QStringView> &fields)
    {
        m_sWElements += QLatin1String("<W");
        const DataField *defs = WFields();
        for (int i = 0; i < kWFieldCount; ++i)
            AppendDataAttribute(m_sWElements, defs[i].attribute, fields.at(i), defs[i].bCode);
        m_sWElements += QLatin1String("/>\r\n");
    }

    void setRemark(QStringView remark) { m_sRemark = remark.toString(); }

    void close()
    {
        if (!m_bOpen)
            return;
        m_Out += QLatin1String("<P");
        m_Out += m_sPAttributes;
        AppendDataAttribute(m_Out, Schema::P::Bemerkung, m_sRemark, false);
        if (m_sWElements.isEmpty()) {
            m_Out += QLatin1String("/>\r\n"); // a sampling without values is an empty element
        } else {
            m_Out += QLatin1String(">\r\n");
            m_Out += m_sWElements;
            m_Out += QLatin1String("</P>\r\n");
        }
        m_bOpen = false;
    }

private:
    QString &m_Out;
    bool m_bOpen = false;
    QString m_sPAttributes;
    QString m_sWElements;
    QString m_sRemark;
};

// Steps 3 to 5: the header block into the text of the Kopf element (LF line breaks).
Outcome ReadHeader(const QString &text, QString &kopf)
{
    const HeaderRow *rows = HeaderRows();

    // Step 3: the block from the first "Schnittstellenversion:" up to the first "<KOPFENDE>".
    const qsizetype nStart = text.indexOf(HeaderLabel(0));
    if (nStart < 0)
        return Outcome::message(9011);
    const qsizetype nEnd = text.indexOf(HeaderEndMarker());
    if (nEnd < 0)
        return Outcome::message(9012);
    if (nStart >= nEnd)
        return Outcome::message(9010);
    const QString block = text.mid(nStart, nEnd - nStart);

    // Step 4: the value of the i-th line (the text after its label's colon; a line without a
    // colon has no label and is all value) may be as long as row i allows. A block with more
    // lines than the table has rows (an extra or repeated line) is malformed as a whole: 9010,
    // before any line is paired with a row, so no line is measured against another's row.
    if (block.count(kLF) + (block.endsWith(kLF) ? 0 : 1) > kHeaderRowCount)
        return Outcome::message(9010);
    int nLine = 0;
    Outcome o = ForEachLine(block, 0, block.size(), [&](QStringView line) {
        if (nLine >= kHeaderRowCount)   // cannot happen after the count above; never read past the table
            return Outcome::message(9010);
        const HeaderRow &row = rows[nLine++];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QStringView value = colon < 0 ? line : line.mid(colon + 1);
        if (value.size() > row.nMaxLength)
            return TooLong(QString::fromUtf16(row.label), row.nMaxLength, value);
        return Outcome::success();
    });
    if (!o.ok())
        return o;

    // Step 5: escape, wrap, and turn the labels into attribute names.
    kopf.clear();
    kopf.reserve(block.size() + 512);
    kopf += QLatin1String("<Kopf ");
    AppendEscaped(kopf, block);
    kopf += QLatin1String("/>");

    auto replaceLabel = [&](int i) {
        const QString attr = QLatin1String(rows[i].attribute) + QLatin1String("='");
        return ReplaceAll(kopf, HeaderLabel(i), attr) > 0;
    };
    for (int i = 0; i <= kLaborRow; ++i)
        if (!replaceLabel(i))
            return Outcome::message(rows[i].nMissingMessage);

    // The laboratory name joins the laboratory code: "Labor='ABC" LF "Laborname:Name" becomes
    // "Labor='ABC: Name". It must stand on the line directly after "Labor - ID:".
    // Blanks before a label are allowed on every header line, so also before these two.
    const QString sLaborname = HeaderLabel(kLabornameRow);
    qsizetype nLabName = kopf.indexOf(sLaborname);
    while (nLabName >= 0) {
        qsizetype nBreak = nLabName;
        while (nBreak > 0 && kopf.at(nBreak - 1) == kBlank)
            --nBreak;
        if (nBreak > 0 && kopf.at(nBreak - 1) == kLF)
            break;
        nLabName = kopf.indexOf(sLaborname, nLabName + 1);
    }
    if (nLabName < 0)
        return Outcome::message(rows[kLabornameRow].nMissingMessage);
    qsizetype nBreak = nLabName;
    while (kopf.at(nBreak - 1) == kBlank)
        --nBreak;
    --nBreak; // the LF
    qsizetype nLineStart = nBreak > 0 ? kopf.lastIndexOf(kLF, nBreak - 1) + 1 : 0;
    while (nLineStart < nBreak && kopf.at(nLineStart) == kBlank)
        ++nLineStart;
    const QString sLaborAttr = QLatin1String(rows[kLaborRow].attribute) + QLatin1String("='");
    if (!QStringView(kopf).mid(nLineStart).startsWith(sLaborAttr))
        return Outcome::message(rows[kLabornameRow].nMissingMessage);
    kopf.replace(nBreak, nLabName + sLaborname.size() - nBreak, QLatin1String(": "));

    for (int i = kLabornameRow + 1; i < kHeaderRowCount; ++i)
        if (!replaceLabel(i))
            return Outcome::message(rows[i].nMissingMessage);

    // Every line of the block begins (after blanks) with a label of the table. A damaged label
    // ("\u0160Datum des ersten Speicherns:") still holds a label that the replacements above
    // find, and would become an attribute whose name no data set can be saved with.
    o = ForEachLine(block, 0, block.size(), [&](QStringView line) {
        QStringView rest = line;
        while (!rest.isEmpty() && rest.front() == kBlank)
            rest = rest.mid(1);
        for (int i = 0; i < kHeaderRowCount; ++i)
            if (rest.startsWith(QStringView(rows[i].label)))
                return Outcome::success();
        return Outcome::message(9200, {Shown(line)});
    });
    if (!o.ok())
        return o;

    // Every line break closes a value.
    kopf.replace(kLF, QLatin1String("'\n"));
    kopf += kLF;
    return Outcome::success();
}

// Steps 6 to 8: the data block into P and W elements appended to `out`.
Outcome ReadData(const QString &text, QString &out)
{
    const qsizetype nData = text.indexOf(DataMarker());
    if (nData < 0)
        return Outcome::message(9031);
    const qsizetype nAssessment = text.indexOf(AssessmentMarkerPrefix());
    if (nAssessment < 0)
        return Outcome::message(9032);
    if (nData >= nAssessment)
        return Outcome::message(9030);

    // The first line of the block is the marker line itself.
    const qsizetype nFirstLf = text.indexOf(kLF, nData);
    if (nFirstLf < 0 || nFirstLf >= nAssessment)
        return Outcome::success();

    SamplingWriter writer(out);
    State state = State::Start;
    const Outcome o = ForEachLine(text, nFirstLf + 1, nAssessment, [&](QStringView line) {
        qsizetype nBlanks = 0;
        while (nBlanks < line.size() && line.at(nBlanks) == kBlank)
            ++nBlanks;
        line = line.mid(nBlanks);
        if (line.isEmpty())
            return Outcome::success();

        const QChar kind = line.size() >= 2 && line.at(1) == kTab ? line.at(0) : QChar();
        const QStringView rest = line.mid(2);
        if (kind == u'P') {
            if (state == State::AfterP)
                return Outcome::message(9033);
            QList<QStringView> fields = SplitFields(rest, kPFieldCount);
            // The time is written minutes first: swap the parts around the colon.
            const QStringView time = fields.at(kPTimeField);
            const qsizetype colon = time.indexOf(QLatin1Char(':'));
            if (colon < 0 || colon + 1 >= time.size())
                return Outcome::message(9000, {Shown(line)});
            QString stored = time.mid(colon + 1).toString();
            stored += QLatin1Char(':');
            stored += time.left(colon);
            fields[kPTimeField] = stored;
            const DataField *defs = PFields();
            for (int i = 0; i < kPFieldCount; ++i)
                if (fields.at(i).size() > defs[i].nMaxLength)
                    return TooLong(QLatin1String(defs[i].attribute), defs[i].nMaxLength, fields.at(i));
            writer.open(fields);
            state = State::AfterP;
        } else if (kind == u'W') {
            if (state == State::Start || state == State::AfterB)
                return Outcome::message(9034);
            QList<QStringView> fields = SplitFields(rest, kWFieldCount);
            if (fields.at(kWPretreatmentField).startsWith(NoPretreatment()))
                fields[kWPretreatmentField] = QStringView();
            const DataField *defs = WFields();
            for (int i = 0; i < kWFieldCount; ++i)
                if (fields.at(i).size() > defs[i].nMaxLength)
                    return TooLong(QLatin1String(defs[i].attribute), defs[i].nMaxLength, fields.at(i));
            writer.addValue(fields);
            state = State::AfterW;
        } else if (kind == u'B') {
            if (state != State::AfterW)
                return Outcome::message(9035);
            const QStringView remark = SplitFields(rest, 1).at(0);
            if (remark.size() > kRemarkMaxLength)
                return Outcome::message(9036, {QString::number(kRemarkMaxLength), Shown(remark)});
            writer.setRemark(remark);
            state = State::AfterB;
        } else {
            return Outcome::message(9000, {Shown(line)});
        }
        return Outcome::success();
    });
    if (!o.ok())
        return o;
    writer.close();
    return Outcome::success();
}

// Step 9: the assessment lines into a Beurteilung element appended to `out`.
Outcome ReadAssessment(const QString &text, QString &out)
{
    const qsizetype nMarker = text.indexOf(AssessmentMarker());
    if (nMarker < 0)
        return Outcome::message(9041);
    const qsizetype nEnd = text.indexOf(EndMarker());
    if (nEnd < 0)
        return Outcome::message(9042);
    if (nMarker >= nEnd)
        return Outcome::message(9040);

    QString lines;
    const qsizetype nFirstLf = text.indexOf(kLF, nMarker);
    if (nFirstLf >= 0 && nFirstLf < nEnd) {
        ForEachLine(text, nFirstLf + 1, nEnd, [&](QStringView line) {
            if (!line.isEmpty()) {
                lines += QLatin1String("<Z Text='");
                AppendEscaped(lines, line);
                lines += QLatin1String("'/>\r\n");
            }
            return Outcome::success();
        });
    }
    // An assessment without lines is an empty element.
    if (lines.isEmpty()) {
        out += QLatin1String("<Beurteilung/>\r\n");
    } else {
        out += QLatin1String("<Beurteilung>\r\n");
        out += lines;
        out += QLatin1String("</Beurteilung>\r\n");
    }
    return Outcome::success();
}

} // namespace

QString TextFromBytes(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return CodePage::FromWindows1252(nul < 0 ? bytes : bytes.left(nul));
}

QString Escape(const QString &value)
{
    QString out;
    out.reserve(value.size() + 16);
    AppendEscaped(out, value);
    return out;
}

QString FoldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = p[i];
        if (c == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n')
                ++i;
            c = kLF;
        }
        if (c == kLF) {
            // LF LF becomes LF until no empty line is left.
            if (!out.isEmpty() && out.back() == kLF)
                continue;
        } else if (c == u'\'') {
            c = kPlaceholder;
        }
        out += c;
    }
    return out;
}

namespace {

// The number of the line (counted from 1, every CR LF, CR and LF ending one) that holds the
// character at `pos`.
int LineNumberAt(QStringView text, qsizetype pos)
{
    int nLine = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text.at(i + 1) == u'\n')))
            ++nLine;
    }
    return nLine;
}

// A character that no value of a data set can hold (the control characters besides TAB, LF
// and CR), or DEL, which the reader itself uses in place of the apostrophe.
bool IsRefusedControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
}

Outcome ReadText(const QString &fileText, QString &xmlText);

} // namespace

Outcome Read(const QString &fileText, QString &xmlText)
{
    xmlText.clear();
    // The text ends at its first NUL. Where the text before it is not a whole exchange file,
    // the NUL is the cause, not whatever the cut text happens to lack: its line is named.
    const qsizetype nNul = fileText.indexOf(QChar(0));
    if (nNul < 0)
        return ReadText(fileText, xmlText);
    const Outcome o = ReadText(fileText.left(nNul), xmlText);
    if (o.ok())
        return o;
    return Outcome::message(9202, {QString::number(LineNumberAt(fileText, nNul))});
}

namespace {

Outcome ReadText(const QString &fileText, QString &xmlText)
{
    // A control character from the identification up to the end marker (text outside is
    // ignored) would make the built text unreadable, and DEL would arrive as an apostrophe:
    // either is named with its line before anything else is read.
    const qsizetype nIdInFile = fileText.indexOf(Identification());
    if (nIdInFile >= 0) {
        qsizetype nLimit = fileText.indexOf(EndMarker(), nIdInFile);
        if (nLimit < 0)
            nLimit = fileText.size();
        for (qsizetype i = nIdInFile; i < nLimit; ++i) {
            if (IsRefusedControl(fileText.at(i)))
                return Outcome::message(9201, {QString::number(LineNumberAt(fileText, i)),
                                               QStringLiteral("0x") + QString::number(fileText.at(i).unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper()});
        }
    }

    // Step 1.
    QString text = FoldText(fileText);

    // Step 2.
    const qsizetype nId = text.indexOf(Identification());
    if (nId < 0)
        return Outcome::message(9001);
    const qsizetype nKopf = text.indexOf(HeaderMarker(), nId);
    if (nKopf < 0)
        return Outcome::message(9002);
    if (text.indexOf(SubjectLine(), nKopf) < 0)
        return Outcome::message(9003);

    // Steps 3 to 5.
    QString kopf;
    Outcome o = ReadHeader(text, kopf);
    if (!o.ok())
        return o;

    // Steps 6 to 8.
    QString samplings;
    samplings.reserve(text.size() + text.size() / 2);
    o = ReadData(text, samplings);
    if (!o.ok())
        return o;

    // Step 9.
    QString assessment;
    o = ReadAssessment(text, assessment);
    if (!o.ok())
        return o;

    // Step 10.
    kopf.replace(kLF, QLatin1String("\r\n"));
    QString xml;
    xml.reserve(kopf.size() + samplings.size() + assessment.size() + 128);
    xml += QLatin1String("<?xml version='1.0' encoding='iso-8859-1'?>\r\n");
    xml += QLatin1String("<Datenaustausch>\r\n");
    xml += kopf;
    xml += samplings;
    xml += assessment;
    xml += QLatin1String("</Datenaustausch>\r\n");
    xmlText = xml;
    return Outcome::success();
}

} // namespace

Outcome ReadBytes(const QByteArray &bytes, QString &xmlText)
{
    return Read(CodePage::FromWindows1252(bytes), xmlText);
}

} // namespace ExchangeReader
