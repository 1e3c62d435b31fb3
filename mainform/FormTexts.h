#pragma once
// White-space trimming of the texts the main form shows and proposes (header list entries,
// the proposed file name). Unlike QString::trimmed these cut one side only.

#include <QString>

namespace FormTexts {

inline QString TrimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

inline QString TrimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace FormTexts
