#pragma once
// The registry of running copies of the program. Copies find each other's windows by their
// exact title (main form: program title, " - " and the path; view dialog: "Ansicht / Drucken",
// " - " and the file name) and ask the copy that owns a window to bring it to the front.
//
// Each copy listens on a local socket of its own in a directory that only the user can enter
// (below $XDG_RUNTIME_DIR). A copy answers with the titles of its own visible top-level
// windows, so a window's title counts from the moment it is set. Requests are accepted only
// from processes of the same user and only act on a window whose title they name exactly.

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

class CRunningCopies : public QObject
{
    Q_OBJECT
public:
    // A window found by its title: in this process (pLocal) or in another copy (sServer).
    struct Window
    {
        QPointer<QWidget> pLocal;
        QString sServer; // full socket path of the owning copy; empty for a window of this process
        QString sTitle;
        bool bFound = false;

        bool isNull() const { return !bFound; }
        bool IsOwnProcess() const { return bFound && sServer.isEmpty(); }
    };

    // directory empty: the per-user default (see DefaultDirectory()).
    explicit CRunningCopies(const QString &directory = QString(), QObject *parent = nullptr);
    ~CRunningCopies() override;

    // $XDG_RUNTIME_DIR (or Qt's per-user runtime directory) + "/ZEZURireradurez".
    static QString DefaultDirectory();
    QString Directory() const { return m_sDirectory; }

    // Starts answering other copies. False when the directory cannot be made private to the
    // user or the socket cannot be opened; the program then runs unseen by other copies.
    bool Announce();
    // Stops answering and removes this copy's socket.
    void Withdraw();
    bool IsAnnounced() const;
    QString ServerPath() const;

    // Looks for a window with exactly this title: first among this process's windows, then in
    // the other running copies.
    Window FindWindow(const QString &title);
    // Same, but only in other running copies.
    Window FindWindowOfOtherCopy(const QString &title);
    // Restores the window, raises and activates it. For a window of another copy this is a
    // request to that copy; true when it answered that it did so.
    bool BringToFront(const Window &window);

    // Brings a window of this process with exactly this title to the front; false when there
    // is none. This is what a copy does when another copy asks.
    static bool BringLocalWindowToFront(const QString &title);
    static QWidget *LocalWindow(const QString &title);

    // The title a window is found by: its window title as an unmodified window shows it, that
    // is without the place holder "[*]" where a modified window shows "*" ("[*][*]" stands for
    // a "[*]" of the text itself).
    static QString TitleOf(const QWidget *w);
    // A window title for `title` with the place holder of the modified mark at its end; a
    // "[*]" in `title` (a path may hold one) is kept as text.
    static QString TitleWithModifiedMark(const QString &title);

private slots:
    void onNewConnection();

private:
    bool EnsurePrivateDirectory() const;
    QStringList OtherServers() const;
    // Sends one request and returns the answer object's value for `key`.
    bool Ask(const QString &server, const QString &op, const QString &title, const char *key) const;
    void Answer(QLocalSocket *socket);

    QString m_sDirectory;
    QLocalServer *m_pServer = nullptr;
};

// The program's registry (one per process).
CRunningCopies &RunningCopies();
