// Every file the program writes is whole: the writer helper, the data set's save, the export and
// the batch tool's outputs, on a nearly full file system (a small tmpfs; the tests that need it
// are skipped where mounting is not allowed) and on a device that fails every write.
#include "TestSupport.h"
#include "document/ExchangeDocument.h"
#include "document/FileWriter.h"
#include "exchange/Export.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected reason comes from strerror() and not from a fixed English text, so the comparisons
// also hold where the C library reports errors in another language.
QString SystemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A 64 KB tmpfs in a temporary folder, unmounted again at the end.
class SmallDisk
{
public:
    // Mounting usually needs special rights. A refusal only leaves m_bMounted false, so a test
    // must ask mounted() before fill(), which would otherwise write to the file system holding the
    // temporary folder until that one is full.
    SmallDisk()
    {
        if (m_Dir.isValid())
            m_bMounted = ::mount("tmpfs", QFile::encodeName(m_Dir.path()).constData(), "tmpfs", 0,
                                 "size=64k,mode=0755")
                      == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open. This body
        // runs before m_Dir is destroyed, so QTemporaryDir then removes an ordinary folder.
        if (m_bMounted)
            ::umount2(QFile::encodeName(m_Dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_bMounted; }
    QString path(const QString &name) const { return m_Dir.filePath(name); }
    // Hidden files are listed too, so that a leftover temporary file whose name begins with a dot
    // is noticed.
    QStringList files() const { return QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    // Fills the disk until not one byte more fits, then gives `freeBytes` back.
    bool fill(qint64 freeBytes)
    {
        const QByteArray name = QFile::encodeName(path(QStringLiteral("fueller")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        qint64 size = 0;
        for (;;) {
            // A write near the limit may store only part of the block, so the loop adds up what
            // was really written and goes on until a call stores nothing.
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        // errno still holds the reason of the last write and has to be read before another system
        // call. Only ENOSPC proves that the disk is full. Shortening the file by freeBytes then
        // gives back that much room, for instance 4096 bytes off its end.
        const bool ok = errno == ENOSPC && (freeBytes == 0 || ::ftruncate(fd, size - freeBytes) == 0);
        ::close(fd);
        return ok;
    }

private:
    QTemporaryDir m_Dir;
    bool m_bMounted = false;
};

struct Run
{
    // -1 stays in place when the tool could not be started or crashed, so neither is mistaken for
    // an exit code of its own.
    int nExit = -1;
    QString out;
};

Run RunTool(const QStringList &args)
{
    Run r;
    QProcess p;
    // TIVOR_BIN_DIR must be defined by the build as a quoted string, since it is joined to
    // "/qdtool" as adjacent literals.
    p.start(QStringLiteral(TIVOR_BIN_DIR "/qdtool"), args);
    if (!p.waitForStarted(-1))
        return r;
    p.waitForFinished(-1);
    if (p.exitStatus() == QProcess::NormalExit)
        r.nExit = p.exitCode();
    // Both streams are joined, so a test finds a message whichever stream it went to. Standard
    // output comes first, so the order is not that of writing.
    r.out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QByteArray kOld = "ALTER INHALT, DER BLEIBEN MUSS";

} // namespace

// Failing writes are provoked in two ways: by descriptors that refuse each write, and by a tmpfs
// that has been filled up. Every time the reason must be the system's own. Where a file existed
// before, it must end up either completely replaced or exactly as it was, with no other file
// beside it.
class TestFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void failingDeviceGivesTheSystemsReason_data();
    void failingDeviceGivesTheSystemsReason();
    void writesWholeAndReplaces();
    void accessOfTheWrittenFile_data();
    void accessOfTheWrittenFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
};

void TestFileWriter::failingDeviceGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("err");
    // /dev/full takes no byte: every write() fails with ENOSPC, like a full disk.
    QTest::newRow("full device") << "/dev/full" << int(O_WRONLY) << int(ENOSPC);
    // /dev/null itself would accept the data; it is the read-only descriptor that gives EBADF.
    // This second error shows that the reason follows errno and is not always a full disk.
    QTest::newRow("descriptor not open for writing") << "/dev/null" << int(O_RDONLY) << int(EBADF);
}

void TestFileWriter::failingDeviceGivesTheSystemsReason()
{
    QFETCH(QString, device);
    QFETCH(int, flags);
    QFETCH(int, err);
    // The test opens the descriptor and closes it again before the checks, because a failing
    // QVERIFY returns at once and would leave it open.
    const int fd = ::open(QFile::encodeName(device).constData(), flags);
    if (fd < 0)
        QSKIP("the device is not available here");
    const FileWriter::Result r = FileWriter::WriteAllToDescriptor(fd, QByteArray(100, 'a'));
    ::close(fd);
    QVERIFY(!r.ok());
    QCOMPARE(r.nErrno, err);
    QCOMPARE(r.sReason, SystemText(err));
}

void TestFileWriter::writesWholeAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(path, kOld));
    // 300000 bytes go well beyond a 16 KB buffer, and the differing first byte reveals a lost or
    // shifted beginning.
    QByteArray big(300000, 'z');
    big[0] = 'A';
    QVERIFY(FileWriter::WriteWholeFile(path, big).ok());
    QCOMPARE(readAll(path), big);
    // The folder "fehlt" does not exist. The writer must report ENOENT and not create the folder.
    const FileWriter::Result r = FileWriter::WriteWholeFile(dir.filePath(QStringLiteral("fehlt/a.txt")), big);
    QVERIFY(!r.ok());
    QCOMPARE(r.sReason, SystemText(ENOENT));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    const FileWriter::Result folder = FileWriter::WriteWholeFile(dir.filePath(QStringLiteral("ordner")), big);
    QCOMPARE(folder.nErrno, int(EISDIR));
    QCOMPARE(folder.sReason, SystemText(EISDIR));
    // rmdir() succeeds only on an empty folder, so this also shows that the refused write neither
    // replaced the folder nor left a file in it.
    QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("ordner")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.txt"});
}

void TestFileWriter::accessOfTheWrittenFile_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("earlierMode"); // -1: no file before
    QTest::addColumn<int>("umaskBits");
    QTest::addColumn<int>("expectedMode");
    const int shared = int(FileWriter::Access::Shared);
    const int owner = int(FileWriter::Access::OwnerOnly);
    // A new file starts from 0666 and the umask takes bits away: 0666 without 022 is 0644. For
    // OwnerOnly the result is 0600 whatever the umask or the earlier mode.
    QTest::newRow("shared, new file: the umask decides") << shared << -1 << 022 << 0644;
    QTest::newRow("shared, a file before keeps its mode") << shared << 0640 << 022 << 0640;
    QTest::newRow("owner only, new file") << owner << -1 << 022 << 0600;
    QTest::newRow("owner only, open umask") << owner << -1 << 0 << 0600;
    QTest::newRow("owner only, a readable file before") << owner << 0644 << 022 << 0600;
}

void TestFileWriter::accessOfTheWrittenFile()
{
    QFETCH(int, access);
    QFETCH(int, earlierMode);
    QFETCH(int, umaskBits);
    QFETCH(int, expectedMode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray name = QFile::encodeName(path);
    if (earlierMode >= 0) {
        QVERIFY(writeAll(path, kOld));
        // The mode is set with chmod() because, unlike the mode given at creation, it is not
        // reduced by the umask.
        QCOMPARE(::chmod(name.constData(), mode_t(earlierMode)), 0);
    }
    // The umask belongs to the whole process. It is put back before the first check that could
    // leave the function, or later tests would create files with the wrong mode.
    const mode_t before = ::umask(mode_t(umaskBits));
    const FileWriter::Result r = FileWriter::WriteWholeFile(path, QByteArray(5000, 'n'), FileWriter::Access(access));
    ::umask(before);
    QVERIFY2(r.ok(), qPrintable(r.sReason));
    struct stat st;
    QCOMPARE(::stat(name.constData(), &st), 0);
    // The mask removes the file type bits from st_mode and keeps the permissions together with the
    // set-ID and sticky bits.
    QCOMPARE(int(st.st_mode & 07777), expectedMode);
    QCOMPARE(readAll(path), QByteArray(5000, 'n'));
}

// Each writer on a disk that has no room (0 bytes free) or room for only a part of the content
// (4 KB free): the old file stays as it was, the failure names "No space left on device", and
// no temporary file is left behind.
void TestFileWriter::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<qint64>("freeBytes");
    for (const char *writer : {"helper", "document save", "export", "qdtool import", "qdtool export",
                               "qdtool report"})
        QTest::addRow("%s, full", writer) << QString::fromLatin1(writer) << qint64(0);
    // The content (over 4 KB) is larger than the room left and smaller than Qt's 16 KB buffer.
    for (const char *writer : {"helper", "document save", "qdtool report"})
        QTest::addRow("%s, 4 KB free", writer) << QString::fromLatin1(writer) << qint64(4096);
}

void TestFileWriter::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, writer);
    QFETCH(qint64, freeBytes);
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("mounting a tmpfs is not allowed here");
    const QString target = disk.path(QStringLiteral("ziel"));
    // The old file has to be written before fill(), as there is no room for it afterwards.
    QVERIFY(writeAll(target, kOld));
    QVERIFY(disk.fill(freeBytes));

    const QString keyData = testDataPath(QStringLiteral("keydata-small.dat"));
    const QString noSpace = SystemText(ENOSPC);
    QString failure;
    bool bFailed = false;
    if (writer == QLatin1String("helper")) {
        const FileWriter::Result r = FileWriter::WriteWholeFile(target, QByteArray(12000, 'n'));
        bFailed = !r.ok();
        failure = r.sReason;
    } else if (writer == QLatin1String("document save")) {
        xml::Document doc;
        ExchangeDocument::NewDataSet(doc);
        // About 10 KB: more than the free room, less than Qt's 16 KB write buffer.
        doc.documentElement().firstChildElement(QStringLiteral("Kopf"))
            .setAttribute(QStringLiteral("Bezeichnung"), QString(10000, QLatin1Char('b')));
        // save() reports a failure by throwing. If it returns normally, bFailed stays false and
        // the check after the branches fails.
        try {
            doc.save(target);
        } catch (const xml::Error &e) {
            bFailed = true;
            failure = e.description();
        }
    } else if (writer == QLatin1String("export")) {
        xml::Document doc;
        QVERIFY(doc.load(testDataPath(QStringLiteral("export_small.qd"))));
        const Outcome o = Export::WriteExportFile(doc, target, xml::Element());
        bFailed = !o.ok();
        failure = o.sError;
    } else {
        Run r;
        if (writer == QLatin1String("qdtool import"))
            r = RunTool({"--keydata", keyData, "import", testDataPath(QStringLiteral("exchange_full.mng")), target});
        else if (writer == QLatin1String("qdtool export"))
            r = RunTool({"--keydata", keyData, "export", testDataPath(QStringLiteral("plausibility.qd")), target});
        else
            r = RunTool({"--keydata", keyData, "report", testDataPath(QStringLiteral("report_small.qd")), target});
        bFailed = r.nExit != 0;
        // A tool that crashed or never started gives -1 and would also count as failed, so the
        // exact exit code is required.
        QCOMPARE(r.nExit, 2);
        failure = r.out;
    }
    QVERIFY2(bFailed, qPrintable(writer));
    QVERIFY2(failure.contains(noSpace), qPrintable(failure));
    QCOMPARE(readAll(target), kOld);
    // entryList() sorts by name, so the filler comes before the target. A temporary file left
    // behind would appear as a third entry.
    QCOMPARE(disk.files(), (QStringList{"fueller", "ziel"}));
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
