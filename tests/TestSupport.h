#pragma once
// Small helpers shared by the test suites: fixture paths and temporary files.
#include <QDir>
#include <QFile>
#include <QString>

inline QString testDataPath(const QString &name)
{
    return QStringLiteral(TIVOR_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

inline QString keyDataPath()
{
    return QStringLiteral(TIVOR_KEYDATA_FILE);
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}
