#include "app/warm_up.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace lunoris {

namespace {

QString matchedFamily(const char* name) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern)
        return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8* matched = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(matched));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

}  // namespace

WarmUp::WarmUp() {
    try {
        // The font database Qt builds later finds the configuration loaded and only lists it.
        thread_ = std::thread([this] {
            FcInit();
            sansSerifFamily_ = matchedFamily("sans-serif");
        });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs a font.
    }
}

WarmUp::~WarmUp() {
    if (thread_.joinable())
        thread_.join();
}

QString WarmUp::sansSerifFamily() {
    if (thread_.joinable())
        thread_.join();
    return sansSerifFamily_;
}

}  // namespace lunoris
