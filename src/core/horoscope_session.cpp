#include "core/horoscope_session.h"

#include "core/cp1251.h"
#include "core/files.h"
#include "core/report_text.h"

#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace lunoris {

namespace {

const QString kReportFile = QStringLiteral("horoscope.Dat");

}  // namespace

void HoroscopeSession::setDate(const QDate& date) {
    birthDate_ = {static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
                  static_cast<std::uint16_t>(date.day())};

    const int row = easternRow(birthDate_.Year);
    captions_.YearAnimalGenitive = text(kEasternSigns[row].genitive);
    captions_.YearAnimalNominative = text(kEasternSigns[row].nominative);
    animalPicture_ = row;

    // Every table covers every day; a test that matched nothing would leave the last date's.
    if (const int sign = zodiacIndex(birthDate_.Month, birthDate_.Day); sign >= 0) {
        const ZodiacSignInfo& zodiac = kZodiacSigns[sign];
        captions_.ZodiacSign = text(zodiac.name);
        attributes_ = {text(zodiac.planet), text(zodiac.stones), text(zodiac.luckyNumbers),
                       text(zodiac.colours), text(zodiac.metal)};
        zodiacPicture_ = sign;
    }
    if (const int tree = treeIndex(birthDate_.Month, birthDate_.Day); tree >= 0)
        captions_.DruidTree = text(kTrees[tree].name);
    if (const int flower = flowerIndex(birthDate_.Month, birthDate_.Day); flower >= 0)
        captions_.Flower = text(kFlowers[flower].name);

    showCombinedReport();
}

QString HoroscopeSession::horoscopeText(HoroscopeSystem system) const {
    // The show command's tree tests match one file on every date.
    QString shown;
    for (const QString& file : horoscopeFiles(system, birthDate_, LoadTarget::View))
        shown = decodeText(readTextFile(file));
    return shown;
}

void HoroscopeSession::showHoroscope(HoroscopeSystem system) {
    setView(horoscopeText(system));
}

void HoroscopeSession::loadScratch(HoroscopeSystem system) {
    // On the dates two druid tests share, both files are read and the later one stays; a first
    // file that cannot be read ends the load there.
    for (const QString& file : horoscopeFiles(system, birthDate_, LoadTarget::Scratch))
        scratch_ = textAsCp1251(readTextFile(file));  // the report is written in Windows-1251
}

QString HoroscopeSession::combinedReport() {
    // Each block is written as soon as it is ready, so a report that stops leaves the blocks
    // before it in the file.
    OutputFile report(kReportFile);
    report.write(characteristicBlock(birthDate_, captions_, attributes_));
    for (HoroscopeSystem system : kSystems) {
        if (marks_[index(system)] != 1)
            continue;
        loadScratch(system);
        report.write(horoscopeBlock(scratch_));
    }
    report.close();

    // The file just written and no other, so Windows-1251.
    const FileIdentity written = report.identity();
    const QString text = fromCp1251(readTextFile(kReportFile, &written));
    ::unlink(QFile::encodeName(kReportFile).constData());  // a file that stays harms nobody
    guards_.fill(0);
    return text;
}

void HoroscopeSession::showCombinedReport() {
    setView(combinedReport());
}

void HoroscopeSession::setView(const QString& text) {
    viewText_ = text;
    ++viewRevision_;
}

// Marks.

void HoroscopeSession::setBoxTicked(HoroscopeSystem system, bool ticked) {
    if (boxes_[index(system)] == ticked)
        return;
    boxes_[index(system)] = ticked;
    toggleMark(system);
}

void HoroscopeSession::toggleMark(HoroscopeSystem system) {
    const int s = index(system);
    if (guards_[s] == 1)
        return;
    marks_[s] = marks_[s] == 1 ? 0 : 1;
    showCombinedReport();
    items_[s] = marks_[s] == 1;
    addAllRemoves_ = allMarked();
}

void HoroscopeSession::chooseMarkItem(HoroscopeSystem system) {
    const bool tick = !boxes_[index(system)];
    setBoxTicked(system, tick);
    items_[index(system)] = tick;
}

void HoroscopeSession::toggleAllMarks() {
    const bool add = !allMarked();
    marks_.fill(add ? 1 : 0);
    guards_.fill(1);  // the boxes changed below must not flip their marks again
    for (HoroscopeSystem system : kSystems)
        setBoxTicked(system, add);
    items_.fill(add);
    showCombinedReport();
    addAllRemoves_ = add;
}

bool HoroscopeSession::allMarked() const {
    return std::all_of(marks_.begin(), marks_.end(), [](std::int32_t m) { return m == 1; });
}

QString HoroscopeSession::addAllText() const {
    return addAllRemoves_ ? QStringLiteral("Удалить все гороскопы")
                          : QStringLiteral("Добавить все гороскопы");
}

QString HoroscopeSession::boxHint(HoroscopeSystem system) const {
    const QString verb =
        boxTicked(system) ? QStringLiteral("Удалить ") : QStringLiteral("Добавить ");
    return verb + horoscopeName(system);
}

QString HoroscopeSession::showHint(HoroscopeSystem system) const {
    switch (system) {
        case HoroscopeSystem::Japanese:
        case HoroscopeSystem::Chinese:
            return QStringLiteral("Год: ") + captions_.YearAnimalGenitive;
        case HoroscopeSystem::Zodiac:
            return QStringLiteral("Созвездие: ") + captions_.ZodiacSign;
        case HoroscopeSystem::Druid:
            return QStringLiteral("Дерево: ") + captions_.DruidTree;
        case HoroscopeSystem::Floral:
            return QStringLiteral("Цветок: ") + captions_.Flower;
    }
    return {};
}

QString HoroscopeSession::markedHint() const {
    // The hint reads the boxes, not the marks: they differ while the add-all guards are up.
    const bool anyTicked = std::any_of(boxes_.begin(), boxes_.end(), [](bool b) { return b; });
    return anyTicked ? QStringLiteral("Показать отмеченные гороскопы")
                     : QStringLiteral("Показать характеристику даты");
}

// Preferences.

void HoroscopeSession::loadPreferences() {
    LoadSettings(preferences_);
}

void HoroscopeSession::savePreferences() const {
    SaveSettings(preferences_);
}

void HoroscopeSession::trimFontNames() {
    for (QString* name : {&preferences_.TextFontName, &preferences_.ButtonFontName}) {
        while (name->startsWith(QLatin1Char(' ')))
            name->remove(0, 1);
    }
}

void HoroscopeSession::setTextColour(std::int32_t colour) {
    preferences_.TextColour = colour;
    printColour_ = colour;
}

void HoroscopeSession::setTextFont(std::int32_t size, const QString& name, int style) {
    preferences_.TextFontSize = size;
    preferences_.TextFontName = name;
    if (style >= 0)
        preferences_.TextFontStyle = style;
}

void HoroscopeSession::setButtonFont(std::int32_t size, const QString& name, int style) {
    preferences_.ButtonFontSize = size;
    preferences_.ButtonFontName = name;
    if (style >= 0)
        preferences_.ButtonFontStyle = style;
}

}  // namespace lunoris
