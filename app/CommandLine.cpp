/*
 * Reduces the argument list to a file name, extra flags and one shell command, from which the
 * title used to find another copy's window is built.
 */
#include "app/CommandLine.h"

#include "document/Messages.h"

CCommandLineInfo CCommandLineInfo::Parse(const QStringList &arguments)
{
    CCommandLineInfo info;
    bool bPrint = false;
    bool bOtherFlag = false;
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("/p")) {
            bPrint = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            bOtherFlag = true;
            info.m_aOtherFlags << arg;
        } else if (info.m_strFileName.isEmpty()) {
            info.m_strFileName = arg;
        }
    }
    // The order ranks the findings: "/p" beats a "-" flag, which beats a file name. So "-x a.qd"
    // gives FileOther, and StartFile() stays empty although m_strFileName is "a.qd".
    if (bPrint)
        info.m_nShellCommand = FilePrint;
    else if (bOtherFlag)
        info.m_nShellCommand = FileOther;
    else if (!info.m_strFileName.isEmpty())
        info.m_nShellCommand = FileOpen;
    else
        info.m_nShellCommand = FileNew;
    return info;
}

QString CCommandLineInfo::InstanceWindowTitle() const
{
    if (m_strFileName.isEmpty())
        return QString();
    const QString head = IsPrintMode() ? LoadString(103) : ProgramTitle();
    return head + QStringLiteral(" - ") + m_strFileName;
}
