#pragma once
// Images built into the program (resources/icons/).

#include <QIcon>
#include <QString>

// Icon 128, the program's icon (32 x 32 and 16 x 16): the main form's large and small icon
// and the picture of the about box.
QIcon ProgramIcon();

// Resource path of one state image of a bitmap button: the caption in capitals followed by
// U (normal), D (pressed), F (focused) or X (disabled), e.g. ":/icons/UPU.png".
QString ButtonImagePath(const QString &caption, QChar state);
