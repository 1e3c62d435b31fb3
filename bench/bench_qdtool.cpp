// Benchmark of the batch tool's check of a small data set against `xmllint --noout` of the same
// file, the floor of any program that reads it. In rounds, the two run one after the other;
// each run's processor time (user and system, from the kernel's account of the ended child)
// counts. Prints the medians and the median of the rounds' ratios, and the libraries of the
// view/print part (web engine, Qt PDF, print support, CUPS, qpdf) the tool loaded for the check,
// as the dynamic linker lists them. Asserts nothing: the figures depend on the machine.
//
//   bench_qdtool [--qdtool PATH] [--file DATA.qd] [--runs N]

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "Spawn.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr char kProgram[] = "bench_qdtool";
constexpr double kTarget = 4.0;
const char *const kViewLibraries[] = {"libQt6WebEngine", "libQt6Pdf", "libQt6PrintSupport", "libcups", "libqpdf"};

// Runs the command with its output thrown away; its processor time in milliseconds, negative
// when it could not run.
double RunMs(const QStringList &args)
{
    const pid_t pid = bench::Spawn(args);
    if (pid < 0)
        return -1;
    int status = 0;
    struct rusage usage = {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return -1;
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString qdtool = QCoreApplication::applicationDirPath() + QStringLiteral("/qdtool");
    QString file = QStringLiteral(TIVOR_BENCH_SMALL_FILE);
    int runs = 15;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--qdtool"))
            qdtool = args.at(++i);
        else if (args.at(i) == QLatin1String("--file"))
            file = args.at(++i);
        else if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(++i).toInt());
    }
    const QString xmllint = QStringLiteral("/usr/bin/xmllint");

    std::vector<double> tool, lint, ratios;
    for (int round = 0; round <= runs; ++round) {
        const double t = RunMs({qdtool, QStringLiteral("check"), file});
        const double x = RunMs({xmllint, QStringLiteral("--noout"), file});
        if (t < 0 || x < 0) {
            std::fprintf(stderr, "%s: %s or %s could not run\n", kProgram, qPrintable(qdtool), qPrintable(xmllint));
            return 1;
        }
        if (round == 0)
            continue; // warm-up
        tool.push_back(t);
        lint.push_back(x);
        // A run shorter than the kernel's accounting tick counts as half a tick.
        ratios.push_back(t / std::max(x, 0.5));
    }

    // What the dynamic linker loads for a check.
    QProcess traced;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    traced.setProcessEnvironment(env);
    traced.start(qdtool, {QStringLiteral("check"), file});
    traced.waitForFinished(-1);
    const QByteArray loaded = traced.readAllStandardError();
    QStringList found;
    for (const char *lib : kViewLibraries)
        if (loaded.contains(QByteArray("file=") + lib))
            found << QString::fromLatin1(lib);

    std::printf("%s: processor time of one run on %s, median of %d rounds\n", kProgram, qPrintable(file), runs);
    std::printf("  %-40s %8.1f ms\n", "xmllint --noout (yardstick)", Median(lint));
    std::printf("  %-40s %8.1f ms\n", "qdtool check", Median(tool));
    std::printf("  %-40s %8.2f x   (goal <= %.1f x)\n", "ratio (median of the rounds' ratios)", Median(ratios), kTarget);
    std::printf("  view/print libraries loaded by the check: %s\n",
                found.isEmpty() ? "none" : qPrintable(found.join(QStringLiteral(", "))));
    return 0;
}
