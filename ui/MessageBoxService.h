#pragma once
// The desktop program's message service: every message is a modal message box captioned with
// the program title, with the buttons and icon the caller asks for.

#include "document/Messages.h"

class QWidget;

// A message service that can also make another button than the first the default one
// (Enter answers with it). AskQuestion uses it when the installed service offers it.
class IMessageServiceWithDefault : public IMessageService
{
public:
    virtual MsgAnswer showWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon,
                                      MsgAnswer defaultAnswer) = 0;
    MsgAnswer show(const QString &text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) override
    {
        return showWithDefault(text, buttons, icon, firstAnswer(buttons));
    }
    static MsgAnswer firstAnswer(MsgButtons buttons)
    {
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
};

// Asks through the installed message service with `defaultAnswer` as the default button
// (services without that ability use their own default).
MsgAnswer AskQuestion(const QString &text, MsgButtons buttons, MsgIcon icon, MsgAnswer defaultAnswer);

class CMessageBoxService : public IMessageServiceWithDefault
{
public:
    MsgAnswer showWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon,
                              MsgAnswer defaultAnswer) override;

    // Boxes are owned by the active window; before a window exists by none.
    static QWidget *boxParent();
};

// Makes a process-wide CMessageBoxService the message service of the program.
void InstallMessageBoxService();
