/*
 * Resolves built-in images: an icon carrying two sizes, and button paths, where " up " and 'd'
 * give ":/icons/UPD.png".
 */
#include "ui/Icons.h"

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tivor.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/tivor16.png"), QSize(16, 16));
    return icon;
}

QString ButtonImagePath(const QString &caption, QChar state)
{
    return QStringLiteral(":/icons/%1%2.png").arg(caption.trimmed().toUpper(), QString(state.toUpper()));
}
