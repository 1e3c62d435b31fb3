#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace {

const char kLeaverProperty[] = "tivorLeavesListsByKeyboard";

QString StripMnemonics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

void NameAfterLabel(QLabel *label, QWidget *control)
{
    const QString spoken = SpokenLabelText(label->text());
    label->setAccessibleName(spoken);
    if (!control)
        return;
    control->setAccessibleName(spoken);
    // The edit field of a combo box takes the focus itself and must carry the name too.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(spoken);
}

bool IsInside(const QWidget *w, const QWidget *ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The list or grid that holds the focus widget (also through an editor laid over its cells).
QAbstractItemView *ListOf(QWidget *w, const QWidget *window)
{
    for (; w && w != window; w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    return nullptr;
}

bool TakesTabFocus(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())
        && !w->isHidden() && w->isVisible();
}

class ListLeaver : public QObject
{
public:
    explicit ListLeaver(QWidget *window) : QObject(window), m_pWindow(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_pWindow || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier))
            return false;
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        QAbstractItemView *list = ListOf(QApplication::focusWidget(), m_pWindow);
        if (!list)
            return false;
        const bool bBack = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        // Walk the focus chain from the list to the first control outside it that takes Tab.
        QWidget *w = list;
        for (int guard = 0; guard < 10000; ++guard) {
            w = bBack ? w->previousInFocusChain() : w->nextInFocusChain();
            if (!w || w == list)
                break;
            if (w->window() != m_pWindow || IsInside(w, list) || !TakesTabFocus(w))
                continue;
            // A child of another list counts as that list.
            if (QAbstractItemView *other = ListOf(w->parentWidget(), m_pWindow); other && other != w)
                w = other;
            w->setFocus(bBack ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            key->accept();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_pWindow;
};

double Channel(int c8)
{
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

QString MandatoryWord()
{
    return QStringLiteral("Pflichtfeld");
}

QString SpokenLabelText(const QString &labelText)
{
    QString text = StripMnemonics(labelText);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString joined;
    for (const QString &line : lines) {
        const QString part = line.trimmed();
        if (part.isEmpty())
            continue;
        if (!joined.isEmpty() && !joined.endsWith(QLatin1Char('/')))
            joined += QLatin1Char(' ');
        joined += part;
    }
    text = joined;
    if (text.endsWith(QLatin1String(" *")) || text == QLatin1String("*")) {
        text.chop(1);
        text = text.trimmed();
        text += text.isEmpty() ? MandatoryWord() : QStringLiteral(", ") + MandatoryWord();
    }
    return text;
}

void LabelControl(QLabel *label, QWidget *control)
{
    if (!label || !control)
        return;
    label->setBuddy(control);
    NameAfterLabel(label, control);
}

QLabel *LabelOf(const QWidget *control)
{
    if (!control || !control->parentWidget())
        return nullptr;
    const auto labels = control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *l : labels)
        if (l->buddy() == control)
            return l;
    return nullptr;
}

void SetLabelText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setText(text);
    QWidget *control = label->buddy();
    NameAfterLabel(label, control);
    if (control) {
        QAccessibleEvent event(control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void EnableLeavingListsByKeyboard(QWidget *window)
{
    if (!window || window->property(kLeaverProperty).toBool())
        return;
    window->setProperty(kLeaverProperty, true);
    window->installEventFilter(new ListLeaver(window));
}

void KeepSelectionVisibleWhenInactive(QAbstractItemView *view)
{
    if (!view)
        return;
    QPalette pal = view->palette();
    const QColor text = pal.color(QPalette::Active, QPalette::HighlightedText);
    QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    // The selected row's text keeps a contrast of 4.5 : 1: a light highlight text on a
    // highlight that is too light darkens the highlight (and a dark text lightens it).
    const bool darken = RelativeLuminance(text) > RelativeLuminance(highlight);
    for (int i = 0; i < 40 && ContrastRatio(text, highlight) < 4.5; ++i)
        highlight = darken ? highlight.darker(105) : highlight.lighter(105);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, highlight);
        pal.setColor(group, QPalette::HighlightedText, text);
    }
    view->setPalette(pal);
}

double RelativeLuminance(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
