#pragma once

#include <QString>

#include <thread>

// Work the first paint will need that does not depend on the window, done as the process starts:
// the heap is set up to grow in huge pages, and the font configuration and the font cache (which
// take longer to read than anything else before the window can be drawn) are read on a second core.
namespace lunoris {

class WarmUp {
public:
    WarmUp();
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // The installed family fontconfig draws its generic sans-serif face with; empty if unknown.
    QString sansSerifFamily();

private:
    std::thread thread_;
    QString sansSerifFamily_;
};

}  // namespace lunoris
