#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

// Measures a program's start-up: from the process start to the end of the main window's first
// paint pass, and the peak resident memory at that moment. Prints one line and ends the process.
//
// With BENCH_HOLD_MS set it measures the whole start as a user pays for it instead: the start
// goes on until the frame worth waiting for has been painted (the first frame of the title clip,
// or for a program without one its first paint), the window then stays open that many
// milliseconds and is closed, and the program ends as it would for the user. The driver takes
// the process's CPU time and peak memory from outside; the probe prints its own times.
namespace bench {

// CLOCK_MONOTONIC in nanoseconds; the driver stamps BENCH_SPAWN_NS with the same clock.
std::int64_t monotonicNs();

class StartupProbe : public QObject {
public:
    // mainNs: monotonicNs() taken as the first statement of main().
    StartupProbe(const char* program, std::int64_t mainNs);

    // The window whose first paint ends the measurement (any of its widgets counts).
    void watch(QWidget* window);
    // In the hold mode, the start ends with the first paint of widget after which painted()
    // holds, rather than with the window's first paint (unless widget is hidden by then).
    void waitForPaint(QWidget* widget, std::function<bool()> painted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void firstPaintDone();
    void ready();
    void endHold();
    double startupMs(std::int64_t atNs) const;

    const char* program_;
    std::int64_t mainNs_;
    std::int64_t firstPaintNs_ = 0;
    std::int64_t firstPaintedNs_ = 0;
    std::int64_t readyNs_ = 0;
    long firstPaintRssKb_ = 0;
    double readyCpuMs_ = 0;
    int holdMs_ = -1;
    QWidget* window_ = nullptr;
    QWidget* awaited_ = nullptr;
    std::function<bool()> painted_;
    bool readyQueued_ = false;
};

}  // namespace bench
