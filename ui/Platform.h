#pragma once
// Small platform functions the program relies on: the system directories that data files
// must not be kept in, and the text of a system error code. Tests may substitute the
// directories.

#include <QString>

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

} // namespace Platform
