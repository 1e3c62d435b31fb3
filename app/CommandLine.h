#pragma once
// The program's command line: a file name (the shell's open verb) or "/p" and a file name
// (the "Ansicht/Drucken" verb, print mode).

#include <QString>
#include <QStringList>

class CCommandLineInfo
{
public:
    enum ShellCommand
    {
        FileNew,   // no argument: the main form with a new data set
        FileOpen,  // a file name only: the main form starts with that file
        FilePrint, // "/p", with or without a file name: only the view/print dialog
        FileOther  // another flag: the main form with a new data set
    };

    ShellCommand m_nShellCommand = FileNew;
    // The first argument that is not a flag, exactly as written (empty when there is none).
    QString m_strFileName;
    // The flags other than "/p", as written.
    QStringList m_aOtherFlags;

    // Parses the arguments (without the program's own name). "/p" selects print mode. On
    // this platform absolute paths begin with "/", so no other argument that begins with "/"
    // is taken for a flag; an argument that begins with "-" is another flag.
    static CCommandLineInfo Parse(const QStringList &arguments);

    bool IsPrintMode() const { return m_nShellCommand == FilePrint; }
    // The file the main form starts with: the file name in open mode, empty otherwise.
    QString StartFile() const { return m_nShellCommand == FileOpen ? m_strFileName : QString(); }
    // The title of the window that already shows this command line's file, or empty when no
    // file name was given: in print mode string 103, else the program title; then " - " and
    // the file name as written.
    QString InstanceWindowTitle() const;
};
