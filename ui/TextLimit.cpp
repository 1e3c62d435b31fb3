#include "ui/TextLimit.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace {

const char *const kLimitProperty = "tivorUserTextLimit";

// The field's maximum length follows its text: the limit, or the length of a longer text
// the program put in. The cursor and selection stay where they are.
void FitMaxLength(QLineEdit *edit, int length)
{
    const int limit = TextLimit::UserLimit(edit);
    if (limit <= 0)
        return;
    const int wanted = std::max(limit, length);
    if (edit->maxLength() == wanted)
        return;
    const int cursor = edit->cursorPosition();
    const int selStart = edit->selectionStart();
    const int selLength = edit->selectedText().size();
    edit->setMaxLength(wanted);
    if (selStart >= 0 && selLength > 0)
        edit->setSelection(selStart, selLength);
    else
        edit->setCursorPosition(cursor);
}

} // namespace

namespace TextLimit {

int UserLimit(const QLineEdit *edit)
{
    return edit ? edit->property(kLimitProperty).toInt() : 0;
}

void KeepProgramTexts(QLineEdit *edit)
{
    if (!edit || edit->property(kLimitProperty).isValid())
        return;
    const int limit = edit->maxLength() < QLineEdit().maxLength() ? edit->maxLength() : 0;
    edit->setProperty(kLimitProperty, limit);
    if (limit <= 0)
        return;
    // What the user shortens cannot grow back beyond the limit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { FitMaxLength(edit, edit->text().size()); });
}

void SetTextWhole(QLineEdit *edit, const QString &text)
{
    if (!edit)
        return;
    if (UserLimit(edit) > 0 && text.size() > edit->maxLength())
        edit->setMaxLength(text.size());
    edit->setText(text);
    FitMaxLength(edit, text.size());
}

} // namespace TextLimit
