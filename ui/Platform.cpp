/*
 * Holds two directory overrides and the main window in file-local variables, which the getters
 * read anew on each call.
 */
#include "ui/Platform.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace {

QString g_sWindowsDirectory;
QString g_sTempDirectory;
// Becomes null by itself when the window is destroyed, so MainWindow() returns no dangling
// pointer.
QPointer<QWidget> g_pMainWindow;

} // namespace

namespace Platform {

QString WindowsDirectory()
{
    if (!g_sWindowsDirectory.isEmpty())
        return g_sWindowsDirectory;
    return QStringLiteral("/usr");
}

QString TempDirectory()
{
    QString dir = g_sTempDirectory.isEmpty() ? QDir::tempPath() : g_sTempDirectory;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void OverrideWindowsDirectory(const QString &directory)
{
    QString dir = directory;
    // "/a//" becomes "/a", while the root "/" is kept.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    g_sWindowsDirectory = dir;
}

void OverrideTempDirectory(const QString &directory)
{
    g_sTempDirectory = directory;
}

QString SystemErrorText(int code)
{
    // Converted at once, since strerror may reuse its buffer.
    return QString::fromLocal8Bit(std::strerror(code));
}

QWidget *MainWindow()
{
    return g_pMainWindow.data();
}

void SetMainWindow(QWidget *window)
{
    g_pMainWindow = window;
}

} // namespace Platform
