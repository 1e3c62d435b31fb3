/*
 * Builds a note from the current time and the absolute path of a written file, and emits it from
 * one shared hub object that the first call of Instance creates.
 */
#include "ui/StatusNoteService.h"

#include "document/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

CStatusNotes &CStatusNotes::Instance()
{
    static CStatusNotes hub;
    return hub;
}

QString CStatusNotes::WrittenNote(int nMessage, const QString &path)
{
    return FormatMessage(nMessage, {QTime::currentTime().toString(QStringLiteral("HH:mm")),
                                    QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())});
}

void CStatusNotes::PostWritten(int nMessage, const QString &path)
{
    emit Instance().Posted(WrittenNote(nMessage, path));
}
