#pragma once

#include "core/horoscope_library.h"
#include "core/settings_file.h"
#include "core/signs.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// One run of the program as its commands see it: the chosen date and what it gives, the marks
// for the combined report with their check boxes, menu ticks and guards, the text the horoscope
// view shows, and the appearance preferences. The window is a view of it: every command calls
// the session, then the window renders the session's state. Every rule lives here, so it is
// tested without widgets.
//
// Commands that fail throw (InOutError, CannotOpenError, CapacityError); what a command did
// before the failure stays done, as the user sees it.
namespace lunoris {

class HoroscopeSession {
public:
    using Flags = std::array<std::int32_t, kSystemCount>;

    // The date characteristic: decodes the date, sets the captions, the attributes and the
    // pictures, then shows the combined report.
    void setDate(const QDate& date);

    // The show command: the system's horoscope for the date, in the view.
    void showHoroscope(HoroscopeSystem system);
    // The system's horoscope for the date as the view shows it.
    QString horoscopeText(HoroscopeSystem system) const;

    // The combined report, in the view.
    void showCombinedReport();
    // The combined report's text, built through the report file "horoscope.Dat": made new (what
    // had the name is removed, never written through), written, read back and deleted; the
    // guards are cleared at its end. A report that fails part-way leaves
    // the file with the blocks written before the failure, and the guards as they were.
    QString combinedReport();

    // A change of a system's check box, by the user or by the program: when its state changes,
    // the system's mark flips and the report runs, unless the box's guard is up.
    void setBoxTicked(HoroscopeSystem system, bool ticked);
    // The system's item of the pop-up menu: acts as a click on its check box.
    void chooseMarkItem(HoroscopeSystem system);
    // Marks every system, or unmarks every one when all are marked; runs the report once.
    void toggleAllMarks();

    const BirthDate& birthDate() const { return birthDate_; }
    const SignCaptions& signCaptions() const { return captions_; }
    const ZodiacAttributes& zodiacAttributes() const { return attributes_; }
    // The picture to show in each stack: the row of the Eastern table and the zodiac sign; -1
    // before the first date.
    int animalPicture() const { return animalPicture_; }
    int zodiacPicture() const { return zodiacPicture_; }

    const Flags& marks() const { return marks_; }
    const Flags& guards() const { return guards_; }
    bool boxTicked(HoroscopeSystem system) const { return boxes_[index(system)]; }
    bool itemTicked(HoroscopeSystem system) const { return items_[index(system)]; }
    // "Добавить все гороскопы" or "Удалить все гороскопы": the add-all button's hint and the
    // caption of its menu item.
    QString addAllText() const;

    // The hints recomputed as the pointer moves over a control.
    QString boxHint(HoroscopeSystem system) const;
    QString showHint(HoroscopeSystem system) const;
    QString markedHint() const;

    // The text of the horoscope view, and a number that changes whenever a command sets it.
    const QString& viewText() const { return viewText_; }
    int viewRevision() const { return viewRevision_; }
    // The last horoscope loaded for the report, as Windows-1251 bytes.
    const QByteArray& scratchText() const { return scratch_; }

    // The appearance preferences: read at start-up (the settings file is created with the
    // defaults when it cannot be opened), written when the window closes.
    const Preferences& preferences() const { return preferences_; }
    void loadPreferences();
    void savePreferences() const;
    // Start-up's normalisation: the font names lose their leading spaces.
    void trimFontNames();
    void setCalendarStyle(std::int32_t style) { preferences_.CalendarStyle = style; }
    void setButtonStyle(std::int32_t style) { preferences_.ButtonStyle = style; }
    void setAnimationOff(bool off) { preferences_.AnimationOff = off ? 1 : 0; }
    // The horoscope text's colour also colours the printout, until the program ends.
    void setTextColour(std::int32_t colour);
    void setTextAreaColour(std::int32_t colour) { preferences_.TextAreaColour = colour; }
    void setButtonCaptionColour(std::int32_t colour) { preferences_.ButtonCaptionColour = colour; }
    // A font as the settings file keeps it: style 0 to 3, or -1 for a style it cannot name,
    // which leaves the stored style as it was.
    void setTextFont(std::int32_t size, const QString& name, int style);
    void setButtonFont(std::int32_t size, const QString& name, int style);

    // The colour the printout uses: the window-text colour until the text colour is chosen.
    std::int32_t printColour() const { return printColour_; }

private:
    static int index(HoroscopeSystem system) { return static_cast<int>(system); }
    void setView(const QString& text);
    void loadScratch(HoroscopeSystem system);
    void toggleMark(HoroscopeSystem system);
    bool allMarked() const;

    BirthDate birthDate_;
    SignCaptions captions_;
    ZodiacAttributes attributes_;
    int animalPicture_ = -1;
    int zodiacPicture_ = -1;

    Flags marks_{};
    Flags guards_{};
    std::array<bool, kSystemCount> boxes_{};
    std::array<bool, kSystemCount> items_{};
    bool addAllRemoves_ = false;

    QString viewText_;
    int viewRevision_ = 0;
    QByteArray scratch_;

    Preferences preferences_;
    std::int32_t printColour_ = kWindowTextColour;
};

}  // namespace lunoris
