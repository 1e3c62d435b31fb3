// bench_import_memory: the peak memory of importing a large exchange file and saving the data
// set (what `qdtool import` does), against the peak of `xmllint --noout` reading the saved data
// set. Each side runs as a process of its own, started by this program while it is still
// small, and its peak resident size is what the system reports for it when it ends.
//
//   bench_import_memory [--samplings N] [--values N] [--keep]
//
// Without --samplings, two files are measured: about 7 MB (80,000 samplings) and about 50 MB
// (610,000 samplings) of exchange text. Prints figures and ratios; asserts nothing.

#include "document/ExchangeDocument.h"
#include "exchange/ExchangeImport.h"

#include "BenchData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kProgram[] = "bench_import_memory";

// Runs the program and waits for it; the peak resident size of the process in KiB, or -1.
long PeakOfRun(const std::vector<QByteArray> &args)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The child's part: import the file and save the data set, as `qdtool import` does.
int ImportAndSave(const QString &source, const QString &target)
{
    xml::Document doc;
    const Outcome o = ExchangeImport::ImportExchangeFile(doc, source);
    if (!o.ok()) {
        std::fprintf(stderr, "%s: import: %s\n", kProgram, qPrintable(o.text()));
        return 1;
    }
    try {
        ExchangeDocument::WriteFile(doc, target);
    } catch (const xml::Error &e) {
        std::fprintf(stderr, "%s: save: %s\n", kProgram, qPrintable(e.description()));
        return 1;
    }
    return 0;
}

double MiB(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // The measured child: `bench_import_memory --import-child SOURCE TARGET`.
    if (argc == 4 && std::strcmp(argv[1], "--import-child") == 0) {
        QCoreApplication app(argc, argv);
        return ImportAndSave(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    QCoreApplication app(argc, argv);
    bench::Settings s(1);
    s.nSamplings = 0;
    s.nValues = 1;
    if (!bench::readOptions(app.arguments(), kProgram, s))
        return 2;
    std::vector<int> sizes = s.nSamplings > 0 ? std::vector<int>{s.nSamplings} : std::vector<int>{80000, 610000};

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "%s: no temporary folder\n", kProgram);
        return 1;
    }
    dir.setAutoRemove(!s.bKeep);
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();

    std::printf("%s: peak resident size of the import (read, build, save) against xmllint --noout on the saved data set\n",
                kProgram);
    std::printf("%12s %10s %10s %12s %14s %8s\n", "samplings", "exchange", "data set", "import peak", "xmllint peak",
                "ratio");
    for (const int nSamplings : sizes) {
        const QString source = dir.filePath(QStringLiteral("bench-%1.dpn").arg(nSamplings));
        const QString target = dir.filePath(QStringLiteral("bench-%1.qd").arg(nSamplings));
        if (!bench::writeExchangeFile(source, nSamplings, s.nValues)) {
            std::fprintf(stderr, "%s: cannot write %s\n", kProgram, qPrintable(source));
            return 1;
        }
        const long nImport = PeakOfRun({self, "--import-child", source.toLocal8Bit(), target.toLocal8Bit()});
        const long nXmllint = PeakOfRun({"xmllint", "--noout", target.toLocal8Bit()});
        if (nImport < 0 || nXmllint < 0) {
            std::fprintf(stderr, "%s: a measured run failed (import %ld, xmllint %ld)\n", kProgram, nImport, nXmllint);
            return 1;
        }
        std::printf("%12d %8.1f MB %8.1f MB %9.1f MiB %11.1f MiB %7.2fx\n", nSamplings,
                    double(QFileInfo(source).size()) / 1e6, double(QFileInfo(target).size()) / 1e6,
                    MiB(qint64(nImport) * 1024), MiB(qint64(nXmllint) * 1024), double(nImport) / double(nXmllint));
        std::fflush(stdout);
        if (!s.bKeep) {
            QFile::remove(target);
            QFile::remove(source);
        }
    }
    if (s.bKeep)
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    return 0;
}
