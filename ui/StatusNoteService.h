#pragma once
// Short notes for the main form's status line from the windows it opens: a command that wrote a
// file posts what was written where, and the main form shows it at its bottom, without a box to
// click away. With no main form listening (print mode) a note goes nowhere.

#include <QObject>
#include <QString>

class CStatusNotes : public QObject
{
    Q_OBJECT
public:
    // The process's one hub of notes.
    static CStatusNotes &Instance();

    // The note that message `nMessage` ("%s … %s") makes of the time of day and the full path of
    // the file written.
    static QString WrittenNote(int nMessage, const QString &path);
    // Posts WrittenNote(nMessage, path).
    static void PostWritten(int nMessage, const QString &path);

signals:
    void Posted(const QString &note);

private:
    CStatusNotes() = default;
};
