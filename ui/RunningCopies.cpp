/*
 * Lets processes of one user find and raise each other's windows over local sockets kept in one
 * private directory. Announce checks the directory and listens on a socket whose name carries the
 * process id. The searching side lists that directory, leaves out its own socket and puts one line
 * of JSON to each server in turn through Ask, which blocks the caller. On the answering side the
 * event loop calls onNewConnection, and Answer reads one line, looks among this process's own
 * windows and replies with one line. Both sides check the peer's user before they read or write.
 */
#include "ui/RunningCopies.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char kSubDirectory[] = "ZEZURireradurez";
const char kServerPrefix[] = "copy-";
// A request or an answer is one line of JSON; anything longer is refused.
constexpr qint64 kMaxLine = 64 * 1024;
// Both are milliseconds. The reply timeout starts anew with each wait in Ask, so an answer that
// arrives in pieces may take longer in total.
constexpr int kConnectTimeout = 2000;
constexpr int kReplyTimeout = 5000;

// True when the process at the other end of the connected socket runs as this user.
bool PeerIsSameUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    struct ucred cred;
    socklen_t len = sizeof(cred);
    // The kernel supplies these credentials, so the peer's user does not depend on anything the
    // peer writes into its request.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
}

// The process id in a server name "copy-<pid>-<tag>", or 0.
pid_t ServerPid(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!name.startsWith(QLatin1String(kServerPrefix)))
        return 0;
    // sizeof counts the terminating null, hence the -1. "copy-4711-1a2b" leaves "4711-1a2b", whose
    // first part gives 4711; "copy-x" fails the conversion and gives 0.
    const QStringList parts = name.mid(int(sizeof(kServerPrefix)) - 1).split(QLatin1Char('-'));
    bool ok = false;
    const qlonglong pid = parts.value(0).toLongLong(&ok);
    return ok && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

QByteArray RequestLine(const QString &op, const QString &title)
{
    QJsonObject o;
    o.insert(QStringLiteral("op"), op);
    o.insert(QStringLiteral("title"), title);
    // Compact JSON has no line breaks and a line break inside the title is escaped, so the
    // appended one is the only one and marks the end of the request.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

CRunningCopies::CRunningCopies(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_sDirectory(directory.isEmpty() ? DefaultDirectory() : directory)
{
}

CRunningCopies::~CRunningCopies()
{
    Withdraw();
}

QString CRunningCopies::DefaultDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With an empty directory Announce fails and OtherServers lists nothing, so this copy deals
    // with its own windows only.
    if (runtime.isEmpty())
        return QString();
    return runtime + QLatin1Char('/') + QLatin1String(kSubDirectory);
}

bool CRunningCopies::EnsurePrivateDirectory() const
{
    if (m_sDirectory.isEmpty())
        return false;
    // The parent (the user's runtime directory) must be the user's and closed to others, or
    // someone else could replace the registry directory.
    const QByteArray parent = QFile::encodeName(QFileInfo(m_sDirectory).absolutePath());
    struct stat pst;
    // 022 are the write bits of group and others: a parent with mode 0755 passes, one with 0775
    // leaves 020 and is refused.
    if (::stat(parent.constData(), &pst) != 0 || !S_ISDIR(pst.st_mode) || pst.st_uid != ::geteuid()
        || (pst.st_mode & 022) != 0)
        return false;
    const QByteArray native = QFile::encodeName(m_sDirectory);
    // An entry that exists already is no failure here; the checks below decide whether it can be
    // used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link in place of the directory fails the S_ISDIR
    // test even when it points to a directory.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool CRunningCopies::Announce()
{
    if (IsAnnounced())
        return true;
    if (!EnsurePrivateDirectory())
        return false;
    auto *server = new QLocalServer(this);
    // Must be set before listen, which applies it when it creates the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Each attempt draws a new random tag, so a name that is already taken does not block the next
    // one.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString path = m_sDirectory + QLatin1Char('/') + QLatin1String(kServerPrefix)
            + QString::number(::getpid()) + QLatin1Char('-')
            + QString::number(QRandomGenerator::global()->generate(), 16);
        if (server->listen(path)) {
            // Stored only once it listens; a failed Announce leaves the member as it was and may
            // be tried again.
            m_pServer = server;
            connect(server, &QLocalServer::newConnection, this, &CRunningCopies::onNewConnection);
            return true;
        }
    }
    delete server;
    return false;
}

void CRunningCopies::Withdraw()
{
    if (!m_pServer)
        return;
    m_pServer->close();
    delete m_pServer;
    // The null pointer lets the destructor call this again after an explicit Withdraw.
    m_pServer = nullptr;
}

bool CRunningCopies::IsAnnounced() const
{
    return m_pServer && m_pServer->isListening();
}

QString CRunningCopies::ServerPath() const
{
    return m_pServer ? m_pServer->fullServerName() : QString();
}

QWidget *CRunningCopies::LocalWindow(const QString &title)
{
    // Without a QApplication there are no widgets to search.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // Hidden windows do not count, minimised ones do. When several windows share the title, the
    // first in Qt's list is taken.
    for (QWidget *w : widgets) {
        if (w->isWindow() && w->isVisible() && TitleOf(w) == title)
            return w;
    }
    return nullptr;
}

QString CRunningCopies::TitleOf(const QWidget *w)
{
    // As Qt shows the title of an unmodified window: in every run of place holders of odd
    // length the last one goes; then each pair stands for one "[*]" of the text.
    const QString placeHolder = QStringLiteral("[*]");
    QString cap = w ? w->windowTitle() : QString();
    // "a.txt[*]" is a run of one and becomes "a.txt"; "a[*][*][*]" is a run of three, loses its
    // last and ends as "a[*]". A null widget gives an empty title.
    int index = cap.indexOf(placeHolder);
    while (index != -1) {
        index += placeHolder.size();
        int count = 1;
        while (cap.indexOf(placeHolder, index) == index) {
            ++count;
            index += placeHolder.size();
        }
        if (count % 2) {
            const int last = cap.lastIndexOf(placeHolder, index - 1);
            cap.remove(last, placeHolder.size());
            // The text has become shorter by one place holder, so the next search must start that
            // much earlier to stay just behind this run.
            index -= placeHolder.size();
        }
        index = cap.indexOf(placeHolder, index);
    }
    // Pairs are joined only after the odd place holders are gone; joined earlier, they could no
    // longer be told from a modified mark.
    cap.replace(QStringLiteral("[*][*]"), placeHolder);
    return cap;
}

QString CRunningCopies::TitleWithModifiedMark(const QString &title)
{
    QString escaped = title;
    // "a[*].txt" becomes "a[*][*].txt[*]", which TitleOf turns back into "a[*].txt".
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return escaped + QStringLiteral("[*]");
}

bool CRunningCopies::BringLocalWindowToFront(const QString &title)
{
    QWidget *w = LocalWindow(title);
    if (!w)
        return false;
    w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
}

QStringList CRunningCopies::OtherServers() const
{
    if (m_sDirectory.isEmpty())
        return {};
    QDir dir(m_sDirectory);
    // Sockets are not regular files, so QDir::System is needed to list them. Sorting by name fixes
    // the order in which the copies are asked.
    const QStringList names = dir.entryList({QLatin1String(kServerPrefix) + QLatin1Char('*')},
                                            QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    // This copy must not ask itself: Ask would block the very thread that has to answer and run
    // into its timeout. While not announced, the path is empty and no entry is left out.
    const QString own = ServerPath();
    QStringList servers;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (path != own)
            servers << path;
    }
    return servers;
}

// False means a "no" as well as a failed connection, a timeout or an unreadable answer; callers
// cannot tell them apart.
bool CRunningCopies::Ask(const QString &server, const QString &op, const QString &title, const char *key) const
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(kConnectTimeout)) {
        // A socket nobody listens on, left by a copy that did not end normally.
        const pid_t pid = ServerPid(server);
        // The file is removed only if the connection was refused, the name holds a process id and
        // signal 0, which merely tests for existence, finds no such process. A copy that is just
        // slow keeps its socket.
        if (socket.error() == QLocalSocket::ConnectionRefusedError && pid > 0 && ::kill(pid, 0) != 0
            && errno == ESRCH)
            QFile::remove(server);
        return false;
    }
    // Checked before writing, so that the title does not go to another user's process.
    if (!PeerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(RequestLine(op, title));
    if (!socket.waitForBytesWritten(kReplyTimeout))
        return false;
    QByteArray buffer;
    while (!buffer.contains('\n')) {
        if (!socket.waitForReadyRead(kReplyTimeout))
            return false;
        buffer += socket.readAll();
        if (buffer.size() > kMaxLine)
            return false;
    }
    socket.disconnectFromServer();
    // Malformed JSON gives an empty object, and a missing or non-boolean value then counts as
    // false.
    const QJsonObject answer = QJsonDocument::fromJson(buffer.left(buffer.indexOf('\n'))).object();
    return answer.value(QLatin1String(key)).toBool(false);
}

CRunningCopies::Window CRunningCopies::FindWindowOfOtherCopy(const QString &title)
{
    Window found;
    if (title.isEmpty())
        return found;
    // The first copy that has the title wins. A copy that does not answer holds up the search
    // until its timeout ends.
    for (const QString &server : OtherServers()) {
        if (Ask(server, QStringLiteral("find"), title, "found")) {
            found.sServer = server;
            found.sTitle = title;
            found.bFound = true;
            return found;
        }
    }
    return found;
}

CRunningCopies::Window CRunningCopies::FindWindow(const QString &title)
{
    if (QWidget *w = LocalWindow(title)) {
        Window found;
        // sServer stays empty, which is what marks the window as one of this process.
        found.pLocal = w;
        found.sTitle = title;
        found.bFound = true;
        return found;
    }
    return FindWindowOfOtherCopy(title);
}

bool CRunningCopies::BringToFront(const Window &window)
{
    if (window.isNull())
        return false;
    // pLocal is null once the found window has been destroyed, and nothing is raised then.
    // Otherwise the window is looked up afresh by its title.
    if (window.IsOwnProcess())
        return window.pLocal && BringLocalWindowToFront(window.sTitle);
    return Ask(window.sServer, QStringLiteral("raise"), window.sTitle, "raised");
}

void CRunningCopies::onNewConnection()
{
    while (QLocalSocket *socket = m_pServer ? m_pServer->nextPendingConnection() : nullptr) {
        // The socket deletes itself once the connection ends, whichever side closes it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
        // Data that came in before the connect above may raise no further readyRead, so it is
        // handled at once.
        if (socket->bytesAvailable() > 0)
            Answer(socket);
    }
}

void CRunningCopies::Answer(QLocalSocket *socket)
{
    // readyRead can fire again after the reply; the property keeps it to one answer per
    // connection.
    if (socket->property("answered").toBool())
        return;
    // An incomplete line stays in the socket's buffer until the next readyRead, unless it has
    // already outgrown the limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxLine);
    socket->setProperty("answered", true);
    const QJsonObject request = QJsonDocument::fromJson(line.trimmed()).object();
    const QString op = request.value(QLatin1String("op")).toString();
    const QString title = request.value(QLatin1String("title")).toString();
    QJsonObject answer;
    // Any other op leaves the answer an empty object, which Ask reads as false.
    if (op == QLatin1String("find"))
        answer.insert(QStringLiteral("found"), !title.isEmpty() && LocalWindow(title) != nullptr);
    else if (op == QLatin1String("raise"))
        answer.insert(QStringLiteral("raised"), !title.isEmpty() && BringLocalWindowToFront(title));
    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    // Closes only after the pending reply has been written; the disconnected signal then frees the
    // socket.
    socket->disconnectFromServer();
}

CRunningCopies &RunningCopies()
{
    // Created on first use and not deleted at exit, so its destructor does not run; closing the
    // socket takes a call of Withdraw.
    static CRunningCopies *registry = new CRunningCopies();
    return *registry;
}
