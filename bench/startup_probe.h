#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

// Measures a program's start-up: from the process start to the end of the main window's first
// paint pass, and the peak resident memory at that moment. Prints one line and ends the process.
namespace bench {

// CLOCK_MONOTONIC in nanoseconds; the driver stamps BENCH_SPAWN_NS with the same clock.
std::int64_t monotonicNs();

class StartupProbe : public QObject {
public:
    // mainNs: monotonicNs() taken as the first statement of main().
    StartupProbe(const char* program, std::int64_t mainNs);

    // The window whose first paint ends the measurement (any of its widgets counts).
    void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    const char* program_;
    std::int64_t mainNs_;
    std::int64_t firstPaintNs_ = 0;
    QWidget* window_ = nullptr;
};

}  // namespace bench
