#pragma once
// The commands of qdtool, one file each. Each runs on the loaded key data and returns the exit
// status (see Output.h).

#include "tools/qdtool/CommandLine.h"

namespace qdtool {

// check: reads every file (a data set, or an exchange file as the import does) and runs the
// check on it, or the full check with --all; text or JSON output.
int RunCheck(const Options &opt);
// Reads and accepts a data set as the Open command does, then runs both check stages on the
// header as the main form would show it. Prints what the check has to say, but not message 500.
// Returns the exit code for this file.
int OpenAndCheck(const QString &path, const Options &opt);

// import: an exchange file becomes a data set.
int RunImport(const Options &opt);
// export: a data set that passes the check becomes an exchange file.
int RunExport(const Options &opt);
// report: one of the two reports as an HTML or PDF file.
int RunReport(const Options &opt);

} // namespace qdtool
