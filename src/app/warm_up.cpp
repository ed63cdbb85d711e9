#include "app/warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace lunoris {

WarmUp::WarmUp() {
    try {
        // The font database Qt builds later finds the configuration loaded and only lists it.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs a font.
    }
}

WarmUp::~WarmUp() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace lunoris
