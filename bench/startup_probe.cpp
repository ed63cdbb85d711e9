#include "startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

namespace {

std::int64_t clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// The time from the process start to now by the kernel's own record: field 22 of
// /proc/self/stat counts clock ticks since boot, so it is only good to one tick (10 ms).
double procStatAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold blanks: count the fields after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();  // field 22 overall
    const double startNs = startTicks / double(sysconf(_SC_CLK_TCK)) * 1e9;
    return (double(clockNs(CLOCK_BOOTTIME)) - startNs) / 1e6;
}

}  // namespace

std::int64_t monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

namespace {

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A start whose awaited frame never comes is a failed run, not a slow one.
constexpr int kReadyTimeoutMs = 15000;

}  // namespace

StartupProbe::StartupProbe(const char* program, std::int64_t mainNs)
    : program_(program), mainNs_(mainNs) {
    if (const char* hold = std::getenv("BENCH_HOLD_MS"))
        holdMs_ = std::atoi(hold);
}

void StartupProbe::watch(QWidget* window) {
    window_ = window;
    QCoreApplication::instance()->installEventFilter(this);
    if (holdMs_ >= 0) {
        QTimer::singleShot(kReadyTimeoutMs, this, [this] {
            if (readyNs_ != 0)
                return;
            std::fprintf(stderr, "%s: the awaited frame was not painted within %d ms\n", program_,
                         kReadyTimeoutMs);
            _exit(3);
        });
    }
}

void StartupProbe::waitForPaint(QWidget* widget, std::function<bool()> painted) {
    awaited_ = widget;
    painted_ = std::move(painted);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    if (firstPaintNs_ == 0 && static_cast<QWidget*>(watched)->window() == window_) {
        firstPaintNs_ = monotonicNs();
        // The rest of the window paints in the same pass and is flushed after it: a queued call
        // runs once that pass has ended.
        QMetaObject::invokeMethod(
            this, [this] { firstPaintDone(); }, Qt::QueuedConnection);
    }
    if (holdMs_ >= 0 && awaited_ && !readyQueued_ && watched == awaited_ && painted_()) {
        readyQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { ready(); }, Qt::QueuedConnection);
    }
    return false;
}

double StartupProbe::startupMs(std::int64_t atNs) const {
    // The driver's stamp taken just before it started the process; without it the kernel's
    // coarse start time stands in for the time before main().
    if (const char* spawn = std::getenv("BENCH_SPAWN_NS"))
        return double(atNs - std::strtoll(spawn, nullptr, 10)) / 1e6;
    const double sinceMainMs = double(monotonicNs() - mainNs_) / 1e6;
    return procStatAgeMs() - sinceMainMs + double(atNs - mainNs_) / 1e6;
}

void StartupProbe::firstPaintDone() {
    if (holdMs_ >= 0) {
        firstPaintedNs_ = monotonicNs();
        firstPaintRssKb_ = maxRssKb();
        // Without a widget to wait for, or with the clip turned off (its player hidden), the
        // start ends with the first paint.
        if (!awaited_ || !awaited_->isVisible())
            ready();
        return;
    }

    const std::int64_t paintedNs = monotonicNs();
    const double statAgeMs = procStatAgeMs();
    const long rssKb = maxRssKb();

    double beforeMainMs = -1;
    if (const char* spawn = std::getenv("BENCH_SPAWN_NS"))
        beforeMainMs = double(mainNs_ - std::strtoll(spawn, nullptr, 10)) / 1e6;
    const double mainToPaintMs = double(paintedNs - mainNs_) / 1e6;
    const double statBeforeMainMs = statAgeMs - mainToPaintMs;
    const double startupMs = (beforeMainMs >= 0 ? beforeMainMs : statBeforeMainMs) + mainToPaintMs;

    std::printf(
        "{\"program\":\"%s\",\"startup_ms\":%.3f,\"before_main_ms\":%.3f,"
        "\"stat_before_main_ms\":%.3f,\"main_to_first_paint_ms\":%.3f,"
        "\"main_to_painted_ms\":%.3f,\"maxrss_kb\":%ld,\"cpu_ms\":%.3f}\n",
        program_, startupMs, beforeMainMs, statBeforeMainMs, double(firstPaintNs_ - mainNs_) / 1e6,
        mainToPaintMs, rssKb, cpuMs());
    std::fflush(stdout);
    // For finding where the memory goes: the mappings as they stand at the first paint.
    if (const char* smaps = std::getenv("BENCH_SMAPS")) {
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(QString::fromLocal8Bit(smaps));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }
    // Nothing after the first paint is measured: leave without the shutdown (and without
    // saving the settings, which a close would do).
    _exit(0);
}

void StartupProbe::ready() {
    readyNs_ = monotonicNs();
    readyCpuMs_ = cpuMs();
    QTimer::singleShot(holdMs_, this, [this] { endHold(); });
}

void StartupProbe::endHold() {
    const std::int64_t endNs = monotonicNs();
    std::printf(
        "{\"program\":\"%s\",\"startup_ms\":%.3f,\"ready_ms\":%.3f,\"hold_ms\":%.3f,"
        "\"ready_cpu_ms\":%.3f,\"hold_cpu_ms\":%.3f,\"first_paint_rss_kb\":%ld,"
        "\"held_rss_kb\":%ld}\n",
        program_, startupMs(firstPaintedNs_), startupMs(readyNs_), double(endNs - readyNs_) / 1e6,
        readyCpuMs_, cpuMs() - readyCpuMs_, firstPaintRssKb_, maxRssKb());
    std::fflush(stdout);
    // Closed as the user closes it: the program shuts down and ends by itself.
    window_->close();
}

}  // namespace bench
