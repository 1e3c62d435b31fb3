// Benchmark of the desktop program's start-up against a bare Qt Widgets dialog of the same size
// (10 labelled fields, two tables, nine buttons), the floor any widget program of this kind
// stands on. In rounds, each side once per round:
//   - the yardstick: this program started again with --bare, which shows the bare dialog and
//     says so on its output once the window is exposed;
//   - the program: started without a file; it counts as up when the registry of running copies
//     lists its main form as a visible window.
// At that moment the child's processor time (all its threads, from the scheduler's account) is
// read and the child ended. Prints the medians, the median of the rounds' ratios, and which of
// the view/print part's libraries (web engine, Qt PDF, print support, CUPS, qpdf) and of the
// OpenGL driver's the program had mapped when its main form was up (on a display with OpenGL;
// the off-screen platform loads no driver). Asserts nothing: the figures depend on the machine.
// The children run with a runtime and data directory of their own; the display is the
// caller's (QT_QPA_PLATFORM or DISPLAY).
//
//   bench_startup [--program PATH] [--runs N]
//   bench_startup --bare

#include "document/Messages.h"
#include "ui/RunningCopies.h"

#include "Spawn.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kProgram[] = "bench_startup";
constexpr double kTarget = 1.5;
// The main form's template (511 x 342 dialog units) in pixels at its 8 pt font.
constexpr int kWidth = 766;
constexpr int kHeight = 556;
// How often the registry is asked whether the main form is up; each answer costs the program a
// little processor time, so not too often.
constexpr unsigned long kPollMs = 20;
// The libraries of the view/print part.
const char *const kViewLibraries[] = {"libQt6WebEngine", "libQt6Pdf", "libQt6PrintSupport", "libcups", "libqpdf"};
// The OpenGL driver the engine's shared context loads (a vendor's GLX library, a DRI driver and
// what it brings); the main form draws without it.
const char *const kGlDriverLibraries[] = {"libGLX_", "_dri.so", "libLLVM", "libgallium"};

// The bare dialog: shows itself, says so once it is exposed, and waits to be ended.
int RunBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *grid = new QGridLayout(&dialog);
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Feld %1:").arg(i + 1)), i / 2, (i % 2) * 2);
        grid->addWidget(new QLineEdit, i / 2, (i % 2) * 2 + 1);
    }
    for (int t = 0; t < 2; ++t) {
        auto *table = new QTableWidget(20, 8);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 8; ++c)
                table->setItem(r, c, new QTableWidgetItem(QString::number(r * 8 + c)));
        grid->addWidget(table, 5 + t, 0, 1, 4);
    }
    auto *buttons = new QHBoxLayout;
    for (int b = 0; b < 9; ++b)
        buttons->addWidget(new QPushButton(QStringLiteral("Knopf %1").arg(b + 1)));
    grid->addLayout(buttons, 7, 0, 1, 4);
    dialog.resize(kWidth, kHeight);
    dialog.show();
    while (!dialog.windowHandle() || !dialog.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Painted once more, then up.
    QCoreApplication::processEvents();
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// The processor time of every thread of the process, in milliseconds.
double ProcessCpuMs(pid_t pid)
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

template <std::size_t N>
QStringList MappedLibraries(pid_t pid, const char *const (&names)[N])
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps not readable)")};
    const QByteArray text = maps.readAll();
    for (const char *lib : names)
        if (text.contains(lib))
            found << QString::fromLatin1(lib);
    return found;
}

void End(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The bare dialog's processor time until it is up; negative on failure.
double MeasureBare(const QString &self)
{
    int out = -1;
    const pid_t pid = bench::Spawn({self, QStringLiteral("--bare")}, &out);
    if (pid < 0)
        return -1;
    char line[16] = {};
    const ssize_t n = ::read(out, line, sizeof line - 1);
    const double ms = n > 0 && std::strncmp(line, "shown", 5) == 0 ? ProcessCpuMs(pid) : -1;
    ::close(out);
    End(pid);
    return ms;
}

// The program's processor time until its main form is up; negative on failure. *mapped: the
// view/print libraries it had mapped then, *glMapped: the OpenGL driver's.
double MeasureProgram(const QString &program, CRunningCopies &registry, QStringList *mapped, QStringList *glMapped)
{
    const pid_t pid = bench::Spawn({program});
    if (pid < 0)
        return -1;
    const QString title = ProgramTitle();
    double ms = -1;
    for (int i = 0; i < 3000; ++i) {
        QThread::msleep(kPollMs);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return -1;
        if (!registry.FindWindowOfOtherCopy(title).isNull()) {
            ms = ProcessCpuMs(pid);
            *mapped = MappedLibraries(pid, kViewLibraries);
            *glMapped = MappedLibraries(pid, kGlDriverLibraries);
            break;
        }
    }
    End(pid);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return RunBare(argc, argv);

    QCoreApplication app(argc, argv);
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/" TIVOR_EXE_NAME);
    int runs = 7;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--program") && i + 1 < args.size())
            program = args.at(++i);
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
    }

    // A runtime and data directory of the bench's own: no other copy answers, and the desktop
    // entries are written once, in the warm-up round.
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    CRunningCopies registry;

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> bare, prog, ratios;
    QStringList mapped, glMapped;
    for (int round = 0; round <= runs; ++round) {
        const double b = MeasureBare(self);
        const double p = MeasureProgram(program, registry, &mapped, &glMapped);
        if (b <= 0 || p <= 0) {
            std::fprintf(stderr, "%s: round %d failed (bare %.1f, program %.1f)\n", kProgram, round, b, p);
            return 1;
        }
        if (round == 0)
            continue; // warm-up: caches, desktop entries
        bare.push_back(b);
        prog.push_back(p);
        ratios.push_back(p / b);
    }
    std::printf("%s: start-up to a visible window, processor time, median of %d rounds\n", kProgram, runs);
    std::printf("  %-44s %8.1f ms\n", "bare Qt Widgets dialog (yardstick)", Median(bare));
    std::printf("  %-44s %8.1f ms\n", "main form of the program", Median(prog));
    std::printf("  %-44s %8.2f x   (goal <= %.1f x)\n", "ratio (median of the rounds' ratios)", Median(ratios), kTarget);
    std::printf("  view/print libraries mapped at start-up: %s\n",
                mapped.isEmpty() ? "none" : qPrintable(mapped.join(QStringLiteral(", "))));
    std::printf("  OpenGL driver libraries mapped at start-up: %s\n",
                glMapped.isEmpty() ? "none" : qPrintable(glMapped.join(QStringLiteral(", "))));
    return 0;
}
