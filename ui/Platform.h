#pragma once
// Small platform functions the program relies on: the system directories that data files
// must not be kept in, the text of a system error code and the application's main window.
// Tests may substitute the directories.

#include <QString>

class QWidget;

namespace Platform {

// The directory of the installed system ("/usr"), without trailing separator.
QString WindowsDirectory();
// The directory for temporary files, with trailing separator.
QString TempDirectory();

// Substitutes a directory for tests; an empty text restores the system's value.
void OverrideWindowsDirectory(const QString &directory);
void OverrideTempDirectory(const QString &directory);

// The system's text for an error code (errno value).
QString SystemErrorText(int code);

// The application's main window (the main form while it runs; none in print mode). The
// start-up sets it; dialogs place themselves by it.
QWidget *MainWindow();
void SetMainWindow(QWidget *window);

} // namespace Platform
