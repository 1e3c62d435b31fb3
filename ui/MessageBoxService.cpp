/*
 * Turns a message request into a modal QMessageBox and the user's click back into a MsgAnswer.
 * InstallMessageBoxService registers one static service; AskQuestion reaches it through Messages()
 * and passes on the wanted default button, while a plain show() ends in the same showWithDefault.
 * The call returns after the box has closed.
 */
#include "ui/MessageBoxService.h"

#include "document/Messages.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

MsgAnswer AskQuestion(const QString &text, MsgButtons buttons, MsgIcon icon, MsgAnswer defaultAnswer)
{
    IMessageService &service = Messages();
    if (auto *withDefault = dynamic_cast<IMessageServiceWithDefault *>(&service))
        return withDefault->showWithDefault(text, buttons, icon, defaultAnswer);
    return service.show(text, buttons, icon);
}

QWidget *CMessageBoxService::boxParent()
{
    // A box opened from a modal dialog must belong to that dialog, so it is tried before the
    // active window; the result may be null.
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

MsgAnswer CMessageBoxService::showWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon,
                                              MsgAnswer defaultAnswer)
{
    QMessageBox box(boxParent());
    box.setWindowTitle(ProgramTitle());
    box.setText(text);
    // Without this Qt guesses the format, and a text containing something like "<b>" would be
    // rendered as markup.
    box.setTextFormat(Qt::PlainText);
    // A screen reader reads the box's title and its message as the description.
    box.setAccessibleName(ProgramTitle());
    box.setAccessibleDescription(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }

    // Buttons that are not added stay null; the shortcuts, the default button and the evaluation
    // of the click below rely on that.
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        // Escape and the window's close button answer with the escape button, here the only one.
        box.setEscapeButton(ok);
        break;
    case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(LoadString(9696), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(LoadString(9694), QMessageBox::YesRole);
        no = box.addButton(LoadString(9695), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton(LoadString(9694), QMessageBox::YesRole);
        no = box.addButton(LoadString(9695), QMessageBox::NoRole);
        cancel = box.addButton(LoadString(9696), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    // The buttons answer to their first letter as well: J(a), N(ein), A(bbrechen).
    if (yes)
        yes->setShortcut(QKeySequence(Qt::Key_J));
    if (no)
        no->setShortcut(QKeySequence(Qt::Key_N));
    if (cancel)
        cancel->setShortcut(QKeySequence(Qt::Key_A));
    QPushButton *def = nullptr;
    switch (defaultAnswer) {
    case MsgAnswer::Ok: def = ok; break;
    case MsgAnswer::Cancel: def = cancel; break;
    case MsgAnswer::Yes: def = yes; break;
    case MsgAnswer::No: def = no; break;
    }
    // A default that the box does not have falls back to the first button: Cancel asked for with
    // YesNo leaves def and ok null, so yes is taken.
    box.setDefaultButton(def ? def : (ok ? ok : yes));

    // A wait cursor of a running operation does not cover the box.
    const bool waiting = CWaitCursor::ActiveCount() > 0;
    // The arrow is pushed onto Qt's stack of override cursors. The flag is read once before exec()
    // so that push and restore stay paired, even if the count changes meanwhile.
    if (waiting)
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();

    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return MsgAnswer::Yes;
    if (clicked && clicked == no)
        return MsgAnswer::No;
    if (clicked && clicked == cancel)
        return MsgAnswer::Cancel;
    // Reached when no click matched above; the answer is then the one that declines, never Yes.
    if (buttons == MsgButtons::YesNo)
        return MsgAnswer::No;
    if (buttons == MsgButtons::YesNoCancel)
        return MsgAnswer::Cancel; // closed without an answer: nothing happens
    if (buttons == MsgButtons::OkCancel && clicked != ok)
        return MsgAnswer::Cancel;
    // A box with only OK answers Ok however it was closed.
    return MsgAnswer::Ok;
}

void InstallMessageBoxService()
{
    // Lives until the program ends, so the registered pointer stays valid; a repeated call
    // registers the same object.
    static CMessageBoxService service;
    SetMessageService(&service);
}
