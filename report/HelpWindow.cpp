/*
 * Shows a help page in one top-level window and tells the caller why a page cannot be opened.
 * ShowHelpPage tests the file first, then keeps, replaces or creates the window in g_pHelpWindow
 * and passes the path to its Show(). The window deletes itself when closed; the QPointer then
 * turns null, and the next call builds a new one.
 */
#include "report/HelpWindow.h"

#include "document/Messages.h"
#include "report/ReportView.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int IDS_HILFE_TITEL = 9252; // "Hilfe – <program title>"

class CHelpWindow : public QWidget
{
public:
    explicit CHelpWindow(QWidget *parent)
        : QWidget(parent, Qt::Window)
    {
        setObjectName(QStringLiteral("helpWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(FormatMessage(IDS_HILFE_TITEL, {ProgramTitle()}));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pBrowser = new ReportView(this);
        m_pBrowser->setObjectName(QStringLiteral("helpBrowser"));
        layout->addWidget(m_pBrowser);
        // Escape closes the help as it closes a dialog.
        auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(close, &QShortcut::activated, this, &QWidget::close);

        QSize size(820, 680);
        // At most nine tenths of the free screen area: 800 x 600 gives 720 x 540.
        if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
        if (parent)
            move(parent->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }

    void Show(const QString &path)
    {
        m_pBrowser->Navigate(path);
        show();
        // Clears only the minimized state, so a maximized window stays maximized.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }

private:
    ReportView *m_pBrowser = nullptr;
};

QPointer<CHelpWindow> g_pHelpWindow;

} // namespace

bool ShowHelpPage(const QString &path, QWidget *parent, int *pError)
{
    // The page must be readable: the browser would show an empty window for a missing file.
    int error = 0;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        // Opening a directory read-only would succeed, so it is refused here.
        error = EISDIR;
    } else {
        // stat() succeeds without read permission on the file; only opening it shows that.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
        else
            ::close(fd);
    }
    if (pError)
        *pError = error;
    if (error != 0)
        return false;

    if (g_pHelpWindow && g_pHelpWindow->parentWidget() != parent) {
        // It belongs to another window than the caller (a form that has closed meanwhile).
        g_pHelpWindow->close();
        // Deletion on close is deferred, so the pointer would still be set below and the closing
        // window would be used again.
        g_pHelpWindow = nullptr;
    }
    if (!g_pHelpWindow)
        g_pHelpWindow = new CHelpWindow(parent);
    g_pHelpWindow->Show(path);
    return true;
}
