/*
 * Turns message numbers into user texts and gives access to the service that shows them. A number
 * selects a pattern from a table loaded once from a resource, and FormatPattern fills in the
 * arguments. Outcome::text appends its suffix after the filling, so a percent sign in a system
 * reason stays untouched.
 */
#include "document/Messages.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QHash<int, QString> &stringTable()
{
    // Built at the first lookup and kept: if the resource cannot be opened, the table stays empty
    // and LoadString returns "" for the rest of the run.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/strings.json"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            const int id = it.key().toInt(&ok);
            if (ok)
                t.insert(id, it.value().toString());
        }
        return t;
    }();
    return table;
}

IMessageService *g_pMessageService = nullptr;

// Used until the program installs its own service: keeps messages from being lost silently.
class StderrMessageService : public IMessageService
{
public:
    MsgAnswer show(const QString &text, MsgButtons buttons, MsgIcon) override
    {
        fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (buttons == MsgButtons::Ok)
            return MsgAnswer::Ok;
        // Nobody can reply here, so a question gets the declining answer: No for YesNo, Cancel for
        // OkCancel and YesNoCancel.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
};

} // namespace

QString LoadString(int id)
{
    return stringTable().value(id);
}

QString FormatPattern(const QString &pattern, const QStringList &args)
{
    // One pass over the pattern, so that a fill-in that itself contains "%s" stays as given.
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar k = pattern.at(i + 1);
        if (k == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (k == QLatin1Char('s') || k == QLatin1Char('d') || k == QLatin1Char('u')) {
            // A placeholder without an argument yields nothing, and surplus arguments are ignored:
            // "%s/%d" with {"a"} gives "a/".
            if (next < args.size())
                out += args.at(next);
            ++next;
            ++i;
        } else {
            // Only the percent sign is copied; the next turn copies the character after it, so
            // "%x" stays "%x".
            out += c;
        }
    }
    return out;
}

QString FormatMessage(int id, const QStringList &args)
{
    return FormatPattern(LoadString(id), args);
}

QString ProgramVersion()
{
    return QStringLiteral(TIVOR_VERSION);
}

QString ProgramTitle()
{
    return FormatMessage(102, {ProgramVersion()});
}

QString Outcome::text() const
{
    if (nMessage == 0)
        return sError;
    return FormatMessage(nMessage, args) + sSuffix;
}

IMessageService &Messages()
{
    static StderrMessageService fallback;
    return g_pMessageService ? *g_pMessageService : fallback;
}

void SetMessageService(IMessageService *service)
{
    // The pointer is stored without taking ownership, so the service must outlive its use; nullptr
    // brings the stderr fallback back.
    g_pMessageService = service;
}
