#pragma once
// Random edit sequences for the change journal, shared by its property test and its fuzz
// target. A small data set with nodes of every kind is edited through every operation of the
// XML services, in steps; the steps are joined as the undo stack joins them
// (xml::ChangeSet::joinStep). Then undo and redo, of all steps and of parts of them, must give
// back the exact bytes after every step, an edit the services refuse must change nothing,
// and neither undo nor redo may be recorded.
//
// The choices come from a seeded generator (the test) or from the fuzzer's bytes.

#include "document/xml/Xml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace journalscenario {

class Choices
{
public:
    virtual ~Choices() = default;
    // A number in [0, n), n > 0.
    virtual unsigned pick(unsigned n) = 0;
};

class SeededChoices : public Choices
{
public:
    explicit SeededChoices(unsigned seed) : m_Gen(seed) {}
    unsigned pick(unsigned n) override { return unsigned(m_Gen() % n); }

private:
    std::mt19937 m_Gen;
};

// One byte per choice; 0 once the bytes are used up.
class ByteChoices : public Choices
{
public:
    ByteChoices(const std::uint8_t *data, std::size_t size) : m_pData(data), m_nSize(size) {}
    unsigned pick(unsigned n) override { return m_nPos < m_nSize ? unsigned(m_pData[m_nPos++]) % n : 0; }

private:
    const std::uint8_t *m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};

inline const char *startDocument()
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<?stil a?>\n"
           "<!--vorne-->\n"
           "<Datenaustausch xmlns:n=\"urn:n\" ID=\"1\">\n"
           "  <Kopf ID=\"2\" Labor=\"L1\" Datum=\"01.01.2020\"/>\n"
           "  <P ID=\"3\" Medium=\"GW\"><W ID=\"4\" Parameter=\"0012\"/>Text<!--k--><W ID=\"5\" Messwert=\"1,5\"/></P>\n"
           "  <P ID=\"6\"/>\n"
           "  <B ID=\"7\">eins<![CDATA[zwei]]><?pi x?>drei</B>\n"
           "</Datenaustausch>\n";
}

class Scenario
{
public:
    explicit Scenario(Choices &choices) : m_C(choices) {}

    // Runs one sequence; "" when every check held, else what failed and the edits made.
    QString run()
    {
        try {
            return runChecked();
        } catch (const xml::Error &e) {
            return fail(QStringLiteral("unexpected error: ") + e.description());
        }
    }

private:
    QString runChecked()
    {
        if (!m_Doc.loadBytes(QByteArray(startDocument())))
            return QStringLiteral("start document does not parse: ") + m_Doc.parseError();
        if (!m_Other.loadBytes(QByteArray("<Fremd ID=\"90\"><W ID=\"91\" Parameter=\"0100\">x</W><!--c--></Fremd>")))
            return QStringLiteral("other document does not parse");
        m_Journal.attach(&m_Doc);
        m_States.push_back(m_Doc.toBytes());

        const unsigned nSteps = 1 + m_C.pick(8);
        for (unsigned s = 0; s < nSteps; ++s)
            if (QString why = step(); !why.isEmpty())
                return fail(why);
        if (QString why = undoRedoAll(); !why.isEmpty())
            return fail(why);

        // Part of the way back and forth, then new edits from there (the steps ahead go).
        const std::size_t back = m_C.pick(unsigned(m_Steps.size()) + 1);
        if (QString why = undoTo(m_Steps.size() - back); !why.isEmpty())
            return fail(why);
        const std::size_t forth = m_C.pick(unsigned(back) + 1);
        if (QString why = redoTo(m_Steps.size() - back + forth); !why.isEmpty())
            return fail(why);
        m_Steps.resize(m_nDone);
        m_States.resize(m_nDone + 1);
        const unsigned nMore = m_C.pick(3);
        for (unsigned s = 0; s < nMore; ++s)
            if (QString why = step(); !why.isEmpty())
                return fail(why);
        if (QString why = undoRedoAll(); !why.isEmpty())
            return fail(why);
        m_Journal.attach(nullptr);
        return QString();
    }

    QString fail(const QString &why) const
    {
        return why + QStringLiteral("\nedits:\n") + m_Log.join(QLatin1Char('\n'));
    }

    // One step of edits, taken from the journal and joined or pushed as the undo stack does.
    QString step()
    {
        m_Log << QStringLiteral("-- step");
        const unsigned nEdits = 1 + m_C.pick(4);
        for (unsigned e = 0; e < nEdits; ++e)
            if (QString why = edit(); !why.isEmpty())
                return why;
        if (!m_Journal.hasChanges())
            return QString();
        xml::ChangeSet later = m_Journal.take();
        const QByteArray now = m_Doc.toBytes();
        if (!m_Steps.empty() && m_Steps.back().joinStep(later, {QStringLiteral("Datum")})) {
            m_Log << QStringLiteral("   (joined)");
            if (m_Steps.back().isEmpty()) {
                // Nothing of the joined steps is left: the bytes must be those before them.
                m_Steps.pop_back();
                m_States.pop_back();
                if (now != m_States.back())
                    return QStringLiteral("joined steps that leave nothing changed the bytes");
            } else {
                m_States.back() = now;
            }
        } else {
            m_Steps.push_back(std::move(later));
            m_States.push_back(now);
        }
        m_nDone = m_Steps.size();
        return QString();
    }

    QString check(std::size_t state, const char *what)
    {
        if (m_Journal.hasChanges())
            return QStringLiteral("%1 was recorded").arg(QLatin1String(what));
        if (m_Doc.toBytes() != m_States[state])
            return QStringLiteral("%1 to state %2 of %3 gives other bytes:\n%4\nexpected:\n%5")
                .arg(QLatin1String(what)).arg(state).arg(m_States.size() - 1)
                .arg(QString::fromLatin1(m_Doc.toBytes()), QString::fromLatin1(m_States[state]));
        return QString();
    }

    QString undoTo(std::size_t target)
    {
        while (m_nDone > target) {
            m_Steps[--m_nDone].undo();
            if (QString why = check(m_nDone, "undo"); !why.isEmpty())
                return why;
        }
        return QString();
    }

    QString redoTo(std::size_t target)
    {
        while (m_nDone < target) {
            m_Steps[m_nDone++].redo();
            if (QString why = check(m_nDone, "redo"); !why.isEmpty())
                return why;
        }
        return QString();
    }

    QString undoRedoAll()
    {
        if (QString why = undoTo(0); !why.isEmpty())
            return why;
        return redoTo(m_Steps.size());
    }

    // --- choosing nodes and values ---

    template <typename T> T any(const std::vector<T> &from) { return from.empty() ? T() : from[m_C.pick(unsigned(from.size()))]; }

    std::vector<xml::Node> treeNodes() const
    {
        std::vector<xml::Node> out;
        for (const xml::Node &n : m_Doc.selectNodes(QStringLiteral("//node()")))
            out.push_back(n);
        return out;
    }

    xml::Element anyElement()
    {
        std::vector<xml::Element> pool;
        for (const xml::Element &e : m_Doc.selectNodes(QStringLiteral("//*")).elements())
            pool.push_back(e);
        for (const xml::Node &n : m_Detached)
            if (n.isElement())
                pool.push_back(xml::Element(n));
        return any(pool);
    }

    // Any node: in the tree, detached, or now and then an attribute (which no change may take
    // as a child).
    xml::Node anyNode()
    {
        const unsigned where = m_C.pick(10);
        if (where < 6)
            return any(treeNodes());
        if (where < 9)
            return any(m_Detached);
        std::vector<xml::Node> attributes;
        for (const xml::Node &n : m_Doc.selectNodes(QStringLiteral("//@*")))
            attributes.push_back(n);
        return any(attributes);
    }

    QString anyName()
    {
        static const char *const names[] = {"ID", "Medium", "Labor", "Datum", "Messwert", "Neu", "frei:wert",
                                            "xml:lang", "n:wert", "xmlns", "xmlns:m"};
        return QString::fromLatin1(names[m_C.pick(sizeof names / sizeof *names)]);
    }

    QString anyValue()
    {
        static const char *const values[] = {"", "1", "GW", "S\u00fcd", "\u20ac 5", "<&>\"'", " a  b ", "0,5"};
        return QString::fromUtf8(values[m_C.pick(sizeof values / sizeof *values)]);
    }

    xml::Node anyChildOf(const xml::Element &parent)
    {
        if (parent.isNull())
            return xml::Node();
        const xml::NodeList children = parent.childNodes();
        const unsigned i = m_C.pick(unsigned(children.size()) + 1);
        return children.node(int(i)); // null now and then: at the end
    }

    void keepDetached(const xml::Node &n)
    {
        if (!n.isNull())
            m_Detached.push_back(n);
    }

    // One edit through the services. An edit they refuse must leave the bytes as they were.
    QString edit()
    {
        const QByteArray before = m_Doc.toBytes();
        const unsigned kind = m_C.pick(13);
        try {
            doEdit(kind);
        } catch (const xml::Error &e) {
            m_Log << QStringLiteral("   refused: ") + e.description();
            if (m_Doc.toBytes() != before)
                return QStringLiteral("a refused edit changed the bytes");
        }
        return QString();
    }

    void doEdit(unsigned kind)
    {
        switch (kind) {
        case 0:
        case 1: {
            xml::Element e = anyElement();
            const QString name = anyName(), value = anyValue();
            m_Log << QStringLiteral("%1: setAttribute %2=\"%3\"").arg(e.nodeName(), name, value);
            e.setAttribute(name, value);
            break;
        }
        case 2: {
            xml::Element e = anyElement();
            const QString name = anyName();
            m_Log << QStringLiteral("%1: removeAttribute %2").arg(e.nodeName(), name);
            e.removeAttribute(name);
            break;
        }
        case 3: { // a new row: an element with an ID and empty values, put somewhere or kept aside
            static const char *const tags[] = {"P", "W", "X"};
            xml::Element e = m_Doc.createElement(QString::fromLatin1(tags[m_C.pick(3)]));
            keepDetached(e);
            m_Made.push_back(e);
            e.setAttribute(QStringLiteral("ID"), QString::number(100 + m_Made.size()));
            if (m_C.pick(2))
                e.setAttribute(QStringLiteral("Messwert"), m_C.pick(2) ? QString() : anyValue());
            xml::Element parent = anyElement();
            m_Log << QStringLiteral("new %1 into %2").arg(e.nodeName(), parent.nodeName());
            if (m_C.pick(4))
                parent.insertBefore(e, anyChildOf(parent));
            break;
        }
        case 4: {
            xml::Element parent = anyElement();
            const xml::Node n = anyNode();
            m_Log << QStringLiteral("%1: appendChild %2").arg(parent.nodeName(), n.nodeName());
            parent.appendChild(n);
            break;
        }
        case 5: {
            xml::Element parent = anyElement();
            const xml::Node n = anyNode();
            const xml::Node ref = anyChildOf(parent);
            m_Log << QStringLiteral("%1: insertBefore %2, %3").arg(parent.nodeName(), n.nodeName(), ref.nodeName());
            parent.insertBefore(n, ref);
            break;
        }
        case 6:
        case 7: { // a child taken out, or a row made by an edit dropped again
            xml::Node n = kind == 6 || m_Made.empty() ? anyNode() : xml::Node(any(m_Made));
            xml::Element parent(n.parentNode());
            if (m_C.pick(8) == 0)
                parent = anyElement();
            m_Log << QStringLiteral("%1: removeChild %2").arg(parent.nodeName(), n.nodeName());
            if (parent.isNull())
                break;
            keepDetached(parent.removeChild(n));
            break;
        }
        case 8: {
            xml::Element e = anyElement();
            xml::Element copy = e.cloneNode(m_C.pick(2) != 0);
            keepDetached(copy);
            xml::Element parent = anyElement();
            m_Log << QStringLiteral("copy of %1 into %2").arg(e.nodeName(), parent.nodeName());
            parent.insertBefore(copy, anyChildOf(parent));
            break;
        }
        case 9: {
            const QList<xml::Element> foreign = m_Other.selectNodes(QStringLiteral("//*")).elements();
            xml::Element copy = m_Doc.importNode(foreign.value(int(m_C.pick(unsigned(foreign.size())))));
            keepDetached(copy);
            xml::Element parent = anyElement();
            m_Log << QStringLiteral("imported %1 into %2").arg(copy.nodeName(), parent.nodeName());
            parent.appendChild(copy);
            break;
        }
        case 10: {
            xml::Node pi = m_Doc.createProcessingInstruction(QStringLiteral("pi"), anyValue().remove(QLatin1Char('?')));
            keepDetached(pi);
            if (m_C.pick(2)) {
                m_Log << QStringLiteral("new instruction beside the root");
                m_Doc.appendChild(pi);
            } else {
                xml::Element parent = anyElement();
                m_Log << QStringLiteral("new instruction into %1").arg(parent.nodeName());
                parent.appendChild(pi);
            }
            break;
        }
        case 11: {
            static const char *const encodings[] = {"ISO-8859-1", "UTF-8", "windows-1252"};
            const QString enc = QString::fromLatin1(encodings[m_C.pick(3)]);
            m_Log << QStringLiteral("declaration with ") + enc;
            m_Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='%1'").arg(enc));
            break;
        }
        default: {
            if (m_C.pick(3) == 0) {
                xml::Element root = anyElement();
                m_Log << QStringLiteral("setDocumentElement %1").arg(root.nodeName());
                m_Doc.setDocumentElement(root);
            } else {
                const xml::Node n = anyNode();
                m_Log << QStringLiteral("document: appendChild %1").arg(n.nodeName());
                m_Doc.appendChild(n);
            }
            break;
        }
        }
    }

    Choices &m_C;
    xml::Document m_Doc;
    xml::Document m_Other;
    xml::ChangeJournal m_Journal;
    std::vector<xml::ChangeSet> m_Steps;
    std::vector<QByteArray> m_States; // bytes before the first step and after each step
    std::size_t m_nDone = 0;          // steps made (the rest are undone)
    std::vector<xml::Node> m_Detached;
    std::vector<xml::Element> m_Made;
    QStringList m_Log;
};

} // namespace journalscenario
