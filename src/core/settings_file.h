#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The appearance preferences and their file ".\BASA\Save.Bmp": two lines of plain text.
namespace lunoris {

// The colour value of the system's window-text colour: a system colour (0xFF in the highest
// byte) with index 8.
constexpr std::int32_t kWindowTextColour = static_cast<std::int32_t>(0xFF000008u);

struct Preferences {
    std::int32_t ButtonStyle = 0;
    std::int32_t CalendarStyle = 0;
    std::int32_t TextColour = 0;
    std::int32_t TextAreaColour = 0;
    std::int32_t ButtonCaptionColour = 0;
    std::int32_t TextFontSize = 0;
    std::int32_t ButtonFontSize = 0;
    QString TextFontName;
    QString ButtonFontName;
    std::int32_t TextFontStyle = 0;
    std::int32_t ButtonFontStyle = 0;
    std::int32_t AnimationOff = 0;

    static Preferences defaults();
    bool operator==(const Preferences&) const = default;
};

// The settings file, relative to the current directory.
extern const QString kSettingsPath;

// The largest settings file read, far above any real one (about 80 bytes); a larger file is
// damaged.
constexpr qint64 kSettingsCapacity = 64 * 1024;

QByteArray formatSettings(const Preferences& prefs);

// Reads the file's bytes into prefs. Returns the I/O code of the first damaged number that line 1
// or line 2 holds (106), or 0; fields read before and after a damaged number keep their values.
// Line 2 is read only when line 1 was whole, as the program's start-up does it.
int parseSettings(const QByteArray& bytes, Preferences& prefs);

// Reads the settings file into prefs; creates it with the defaults first when it cannot be opened.
// Anything but a file where it belongs cannot be opened; a file larger than kSettingsCapacity is
// damaged (InvalidNumericInput) and leaves prefs as they were. Throws InOutError.
void LoadSettings(Preferences& prefs);

// Replaces the settings file by one written from prefs. A failed save leaves the previous file
// whole. Throws InOutError.
void SaveSettings(const Preferences& prefs);

}  // namespace lunoris
