#pragma once

#include <QString>

#include <thread>

// The start-up's tuning: tricks that change the whole process to show the window sooner, each in
// one place and each measured in bench/README.md. The environment variable LUNORIS_STARTUP_TUNING
// turns them off ("off"), or keeps only those it names ("heap,fonts"), so that bench/run can
// compare; unset, all are on.
namespace lunoris {

enum class StartupTrick {
    // The heap grows once by a large step, marked for huge pages from the next 2 MiB boundary
    // on, so the window's allocations fault a page or two instead of several hundred (here).
    Heap,
    // The font configuration is read on a second core while Qt starts (here), and the default
    // font asks for the face fontconfig names for "sans-serif" rather than letting Qt sort every
    // installed font as its fallbacks (Program).
    Fonts,
    // The controls ask for the installed face of a font named by its Windows name, sparing Qt a
    // search for fallbacks of the missing name (installedFamily, look.h).
    Faces,
    // The pictures the window opens with decode on another core while it is shown
    // (Picture::prepare, called by TForm1).
    Pictures,
};

// Whether a trick is on in this process.
bool tuned(StartupTrick trick);

// The tricks that act as the process starts: the first object main() makes, before Qt.
class StartupTuning {
public:
    StartupTuning();
    ~StartupTuning();
    StartupTuning(const StartupTuning&) = delete;
    StartupTuning& operator=(const StartupTuning&) = delete;

    // The installed family fontconfig draws its generic sans-serif face with; empty if unknown or
    // when the fonts trick is off.
    QString sansSerifFamily();

private:
    std::thread thread_;
    QString sansSerifFamily_;
};

}  // namespace lunoris
