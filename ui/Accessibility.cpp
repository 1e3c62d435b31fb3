#include "ui/Accessibility.h"

#include "document/Messages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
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

// Gives the focus to the first control after (or before) `list` in the focus chain that lies
// outside it and takes Tab; false when there is none.
bool FocusBesideList(QAbstractItemView *list, bool bBack)
{
    QWidget *window = list->window();
    QWidget *w = list;
    for (int guard = 0; guard < 10000; ++guard) {
        w = bBack ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == list)
            break;
        if (w->window() != window || IsInside(w, list) || !TakesTabFocus(w))
            continue;
        // A child of another list counts as that list.
        if (QAbstractItemView *other = ListOf(w->parentWidget(), window); other && other != w)
            w = other;
        w->setFocus(bBack ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    return false;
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
        if (!FocusBesideList(list, bBack))
            return false;
        key->accept();
        return true;
    }

private:
    QPointer<QWidget> m_pWindow;
};

// A table that moves between its cells with Tab: Ctrl+Tab and Ctrl+Shift+Tab leave it before
// its own key handling takes them, and so do Tab on its last cell and Shift+Tab on its first,
// where the table would wrap around.
class TableLeaver : public QObject
{
public:
    explicit TableLeaver(QAbstractItemView *view) : QObject(view), m_pView(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_pView || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || (mods & Qt::AltModifier))
            return false;
        const bool bBack = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (!(mods & Qt::ControlModifier) && !AtEnd(bBack))
            return false; // the table moves to its next or previous cell
        if (!FocusBesideList(m_pView, bBack))
            return false;
        key->accept();
        return true;
    }

private:
    // Whether the current cell is the last one (or, going back, the first) that Tab reaches.
    bool AtEnd(bool bBack) const
    {
        const QAbstractItemModel *model = m_pView->model();
        const QModelIndex current = m_pView->currentIndex();
        if (!model || !current.isValid())
            return true;
        const int rows = model->rowCount(current.parent());
        const int cols = model->columnCount(current.parent());
        if (bBack)
            return current.row() <= 0 && current.column() <= 0;
        return current.row() >= rows - 1 && current.column() >= cols - 1;
    }

    QPointer<QAbstractItemView> m_pView;
};

// A combo box speaks as the field it is: its name is its label (the accessible name the
// dialog gave it), its value the chosen or typed text. (The toolkit's own interface names a
// combo box after its current text on this platform, and a screen reader then reads the value
// as the name and no label.) The children are those of the toolkit's interface: the list,
// then the edit field of an editable box.
class ComboAccessible : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            QString name = combo()->accessibleName();
            if (name.isEmpty())
                if (QLabel *label = LabelOf(combo()))
                    name = SpokenLabelText(label->text());
            return name;
        }
        case QAccessible::Value:
            return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (combo()->isEditable() && combo()->lineEdit() && combo()->lineEdit()->hasFocus())
            return child(1);
        return nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    // actions: open the list
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override
    {
        return {QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText)};
    }
};

QAccessibleInterface *ComboFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QComboBox"))
        if (auto *combo = qobject_cast<QComboBox *>(object))
            return new ComboAccessible(combo);
    return nullptr;
}

double Channel(int c8)
{
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

QString MandatoryWord()
{
    return LoadString(9690);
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

void InstallComboBoxAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ComboFactory);
}

void LeaveTableAtItsEnds(QAbstractItemView *view)
{
    if (!view || view->property(kLeaverProperty).toBool())
        return;
    view->setProperty(kLeaverProperty, true);
    view->installEventFilter(new TableLeaver(view));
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
