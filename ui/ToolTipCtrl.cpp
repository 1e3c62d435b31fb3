/*
 * Keeps one text per widget and shows it through Qt's application-wide QToolTip. ShowTipFor finds
 * the tool that answers for a widget, wraps its text to the maximum width, escapes it if it looks
 * like markup and shows it. The map is keyed by plain widget pointers, so AddTool ties each entry
 * to the widget's destroyed signal. The control starts inactive and shows no tip until
 * Activate(true).
 */
#include "ui/ToolTipCtrl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

CToolTipCtrl::CToolTipCtrl(QWidget *owner) : QObject(owner) {}

CToolTipCtrl::~CToolTipCtrl() = default;

void CToolTipCtrl::Activate(bool bActivate)
{
    m_bActive = bActivate;
    if (!bActivate)
        Pop();
}

void CToolTipCtrl::AddTool(QWidget *w, const QString &text)
{
    if (!w)
        return;
    // Connected only for a new widget, or each change of text would add another connection. When
    // destroyed is emitted the widget part is already gone, so the pointer serves only as a key.
    if (!m_Tools.contains(w))
        connect(w, &QObject::destroyed, this, [this](QObject *o) { m_Tools.remove(static_cast<QWidget *>(o)); });
    m_Tools.insert(w, text);
}

void CToolTipCtrl::DelTool(QWidget *w)
{
    if (!w || !m_Tools.contains(w))
        return;
    // Without this, adding the widget again later would leave two connections.
    disconnect(w, &QObject::destroyed, this, nullptr);
    m_Tools.remove(w);
}

bool CToolTipCtrl::HasTool(const QWidget *w) const
{
    return m_Tools.contains(w);
}

QString CToolTipCtrl::GetText(const QWidget *w) const
{
    return m_Tools.value(w);
}

int CToolTipCtrl::GetToolCount() const
{
    return int(m_Tools.size());
}

void CToolTipCtrl::Pop()
{
    if (!QToolTip::isVisible())
        return;
    QToolTip::hideText();
    // The platform lets a tip fade out after a short delay; a tip whose text is out of date
    // goes at once.
    const QWidgetList tops = QApplication::topLevelWidgets();
    // QTipLabel is a private class of Qt, so the tip window can only be recognised by its class
    // name.
    for (QWidget *w : tops)
        if (w->inherits("QTipLabel") && w->isVisible())
            w->hide();
}

QWidget *CToolTipCtrl::ToolFor(QWidget *w) const
{
    if (!w)
        return nullptr;
    if (m_Tools.contains(w))
        return w;
    // The viewport of a list or text area answers for its area.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
        return m_Tools.contains(area) ? area : nullptr;
    return nullptr;
}

bool CToolTipCtrl::ShowTipFor(QWidget *w, const QPoint &globalPos, const QRect &rect)
{
    QWidget *tool = ToolFor(w);
    if (!tool)
        return false;
    const QString text = m_Tools.value(tool);
    if (!m_bActive || text.isEmpty()) {
        Pop();
        // The tool has answered even though it shows nothing, so the caller need not look for
        // another tip.
        return true;
    }
    // Wrapped before escaping, because the widths must be measured on the visible characters:
    // "<b>" is three of them but becomes "&lt;b&gt;".
    QString shown = WrapText(text);
    if (Qt::mightBeRichText(shown)) {
        // Show contents literally, even when they look like markup.
        shown = QStringLiteral("<p style='white-space:pre'>")
                + shown.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
                + QStringLiteral("</p>");
    }
    // The tip belongs to w and not to the tool found, since rect is in w's coordinates and w may
    // be a viewport.
    QToolTip::showText(globalPos, shown, w, rect.isValid() ? rect : w->rect());
    return true;
}

QString CToolTipCtrl::WrapText(const QString &text) const
{
    return WrapText(text, QFontMetrics(QToolTip::font()), m_nMaxTipWidth);
}

QString CToolTipCtrl::WrapText(const QString &text, const QFontMetrics &fm, int maxWidth)
{
    if (maxWidth <= 0)
        return text;
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (fm.horizontalAdvance(para) <= maxWidth) {
            out.append(para);
            continue;
        }
        // Words are added while they fit. With characters 10 pixels wide and a maximum of 50, "ab
        // cd efghijk" gives "ab cd", "efghi" and "jk".
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out.append(line);
            line.clear();
            // A word wider than the tip is broken between characters.
            QString rest = word;
            while (fm.horizontalAdvance(rest) > maxWidth) {
                // At least one character is taken each round; otherwise a character wider than the
                // maximum would keep the loop running forever.
                int n = 1;
                while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= maxWidth)
                    ++n;
                out.append(rest.left(n));
                rest = rest.mid(n);
            }
            line = rest;
        }
        out.append(line);
    }
    return out.join(QLatin1Char('\n'));
}
