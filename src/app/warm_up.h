#pragma once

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

private:
    std::thread thread_;
};

}  // namespace lunoris
