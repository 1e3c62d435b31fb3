/*
 * Keeps three files per run that share a base name and differ in their extension. Write secures
 * the directory, takes the lock if none is held yet, then stores path and data; Remove, which the
 * destructor also calls, deletes them. FindLeftBehind scans the directory for data files whose
 * lock is free, and Discard takes one of its entries. A substituted directory must be set before
 * an object is constructed, because the base name is fixed there.
 */
#include "ui/RecoveryFile.h"

#include "document/FileWriter.h"
#include "document/xml/Xml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>

namespace {

QString g_sDirectoryOverride;

const QString kPrefix = QStringLiteral("sicherung-");
const QString kDataExt = QStringLiteral(".qd");
const QString kPathExt = QStringLiteral(".pfad");
const QString kLockExt = QStringLiteral(".lock");

QString DataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored and the default below the home directory used.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The recovery copies hold the user's data: only the user may enter the directory.
bool EnsurePrivateDirectory(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    // Also applied to a directory that existed before, so wider permissions are narrowed at each
    // Write.
    return QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString BaseOf(const QString &dataPath)
{
    // Cuts the extension's length without checking: the path must end in ".qd", as
    // "sicherung-12-34.qd" does.
    return dataPath.left(dataPath.size() - kDataExt.size());
}

} // namespace

CRecoveryFile::CRecoveryFile()
{
    // The start time keeps names apart when the system reuses a process id.
    m_sBase = Directory() + QLatin1Char('/') + kPrefix + QString::number(QCoreApplication::applicationPid())
              + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
}

CRecoveryFile::~CRecoveryFile()
{
    Remove();
}

QString CRecoveryFile::Directory()
{
    if (!g_sDirectoryOverride.isEmpty())
        return g_sDirectoryOverride;
    return DataHome() + QStringLiteral("/" TIVOR_EXE_NAME "/Wiederherstellung");
}

void CRecoveryFile::OverrideDirectory(const QString &directory)
{
    g_sDirectoryOverride = directory;
}

QString CRecoveryFile::DataPath() const
{
    return m_sBase + kDataExt;
}

bool CRecoveryFile::Exists() const
{
    return QFileInfo::exists(DataPath());
}

bool CRecoveryFile::Write(const xml::Document &doc, const QString &originalFile)
{
    if (!EnsurePrivateDirectory(QFileInfo(m_sBase).path()))
        return false;
    // The lock tells later starts that this program still runs.
    if (!m_pLock) {
        auto lock = std::make_unique<QLockFile>(m_sBase + kLockExt);
        lock->setStaleLockTime(0); // stale only when its program no longer runs
        if (!lock->tryLock(0))
            return false;
        // Stored only once it is held, so a failed attempt is repeated at the next Write.
        m_pLock = std::move(lock);
    }

    // Written before the data: FindLeftBehind searches for ".qd" files, so a new copy becomes
    // visible only when its lock and path are in place.
    if (!FileWriter::WriteWholeFile(m_sBase + kPathExt, originalFile.toUtf8()).ok())
        return false;

    try {
        doc.save(DataPath()); // atomically: a crash while writing keeps the previous copy
    } catch (const xml::Error &) {
        return false;
    }
    return true;
}

void CRecoveryFile::Remove()
{
    // Files that do not exist are no problem here. The lock goes last, otherwise another start
    // could take it and list a copy that is just being deleted.
    QFile::remove(DataPath());
    QFile::remove(m_sBase + kPathExt);
    if (m_pLock) {
        m_pLock->unlock(); // removes the lock file
        m_pLock.reset();
    }
}

QList<CRecoveryFile::LeftBehind> CRecoveryFile::FindLeftBehind()
{
    QList<LeftBehind> found;
    const QDir dir(Directory());
    if (!dir.exists())
        return found;
    const QFileInfoList files = dir.entryInfoList({kPrefix + QLatin1Char('*') + kDataExt}, QDir::Files);
    for (const QFileInfo &fi : files) {
        const QString base = BaseOf(fi.absoluteFilePath());
        // A lock that can be taken belongs to no running program (QLockFile looks whether the
        // process that wrote it still runs).
        QLockFile lock(base + kLockExt);
        lock.setStaleLockTime(0);
        // This run's own copy is skipped too, since its lock is held.
        if (!lock.tryLock(0))
            continue;
        // Taking the lock was only the test; the entry returned is not locked.
        lock.unlock();

        LeftBehind copy;
        copy.sDataPath = fi.absoluteFilePath();
        QFile path(base + kPathExt);
        // If the path file cannot be opened, the name stays empty and the copy counts as a data
        // set never saved.
        if (path.open(QIODevice::ReadOnly))
            copy.sOriginalFile = QString::fromUtf8(path.readAll());
        copy.written = fi.lastModified();
        found.append(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind &a, const LeftBehind &b) { return a.written > b.written; });
    return found;
}

void CRecoveryFile::Discard(const LeftBehind &copy)
{
    const QString base = BaseOf(copy.sDataPath);
    QFile::remove(copy.sDataPath);
    QFile::remove(base + kPathExt);
    QFile::remove(base + kLockExt);
}
