#pragma once

#include <QString>

#include <thread>

// Work the first paint will need that does not depend on the window, started on a second core
// as the process starts: reading the font configuration and the font cache takes longer than
// anything else before the window can be drawn.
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
