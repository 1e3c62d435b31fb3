#pragma once
// Numbered user texts and the outcome that core operations return instead of showing
// a message themselves. The GUI (or the batch tool) turns an outcome into a message box.

#include <QString>
#include <QStringList>

// The text of string-table entry `id`, "" when there is none.
QString LoadString(int id);
// The text of entry `id` filled printf-style (%s, %d, %u, %%) with the arguments in order.
QString FormatMessage(int id, const QStringList &args = {});
// Fills a printf-style pattern with the arguments in order.
QString FormatPattern(const QString &pattern, const QStringList &args);

// The program version from the build ("2.0.0") and the program title (string 102 filled with it).
QString ProgramVersion();
QString ProgramTitle();

// What a core operation has to say to the user. Either nothing (ok), a numbered message with
// its arguments, or the description of an error of the XML services (shown in the standard
// error box), optionally followed by extra text (a system error text for message 224).
struct Outcome
{
    int nMessage = 0;          // string-table number; 0 when there is no numbered message
    QStringList args;          // printf-style fill-ins of the message
    QString sSuffix;           // appended to the filled message text (e.g. "\n\n" + system text)
    QString sError;            // description of an XML-services error, when that is the cause
    bool bFailed = false;      // true for every failure, also one that has nothing to show

    static Outcome success() { return {}; }
    // A failure that shows nothing (its message was shown already, or none is due).
    static Outcome silentFailure()
    {
        Outcome o;
        o.bFailed = true;
        return o;
    }
    static Outcome message(int id, const QStringList &a = {}, const QString &suffix = {})
    {
        Outcome o;
        o.nMessage = id;
        o.args = a;
        o.sSuffix = suffix;
        o.bFailed = true;
        return o;
    }
    static Outcome error(const QString &description)
    {
        Outcome o;
        o.sError = description;
        o.bFailed = true;
        return o;
    }

    bool ok() const { return !bFailed; }
    bool hasText() const { return nMessage != 0 || !sError.isEmpty(); }
    bool isError() const { return nMessage == 0 && !sError.isEmpty(); }
    // The full text the user sees.
    QString text() const;
};

// Answers a message box can give.
// YesNoCancel: Ja, Nein and Abbrechen (the question whether to save changes).
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Shows messages to the user. The desktop program shows modal boxes captioned with the
// program title; the batch tool prints; tests record and answer as told.
class IMessageService
{
public:
    virtual ~IMessageService() = default;
    virtual MsgAnswer show(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                           MsgIcon icon = MsgIcon::None) = 0;
    // The platform's standard error box for an error description of the XML services.
    virtual void showError(const QString &description) { show(description, MsgButtons::Ok, MsgIcon::Error); }

    MsgAnswer message(int id, const QStringList &args = {}, MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::None)
    {
        return show(FormatMessage(id, args), buttons, icon);
    }
    // Shows an outcome (nothing when it is ok).
    void report(const Outcome &o)
    {
        if (!o.hasText())
            return;
        if (o.isError())
            showError(o.sError);
        else
            show(o.text());
    }
};

// The process-wide message service; set by the desktop program, the batch tool or a test.
IMessageService &Messages();
void SetMessageService(IMessageService *service);
