// The date characteristic, the horoscopes, the combined report, the marks, copy and print.

#include "app/tform1.h"

#include "reports/printing.h"
#include "reports/report_text.h"
#include "toolkit/cp1251.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <unistd.h>

namespace lunoris {

namespace {

const QString kReportFile = QStringLiteral("horoscope.Dat");

void showOnly(const std::array<Picture*, 12>& stack, int index) {
    for (int i = 0; i < 12; ++i)
        stack[i]->setVisible(i == index);
}

}  // namespace

void TForm1::Button6Click() {
    const QDate date = DateTimePicker1->date();
    birthDate = {static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
                 static_cast<std::uint16_t>(date.day())};

    const int row = easternRow(birthDate.Year);
    signCaptions.YearAnimalGenitive = text(kEasternSigns[row].genitive);
    signCaptions.YearAnimalNominative = text(kEasternSigns[row].nominative);
    Panel10->setText(signCaptions.YearAnimalNominative);
    showOnly(animalPictures, row);

    const int sign = zodiacIndex(birthDate.Month, birthDate.Day);
    if (sign >= 0) {
        const ZodiacSignInfo& zodiac = kZodiacSigns[sign];
        signCaptions.ZodiacSign = text(zodiac.name);
        zodiacAttributes = {text(zodiac.planet), text(zodiac.stones), text(zodiac.luckyNumbers),
                            text(zodiac.colours), text(zodiac.metal)};
        showOnly(zodiacPictures, sign);
    }
    Panel9->setText(signCaptions.ZodiacSign);

    if (const int tree = treeIndex(birthDate.Month, birthDate.Day); tree >= 0)
        signCaptions.DruidTree = text(kTrees[tree].name);
    if (const int flower = flowerIndex(birthDate.Month, birthDate.Day); flower >= 0)
        signCaptions.Flower = text(kFlowers[flower].name);

    Button1Click();
}

void TForm1::LoadHoroscope(HoroscopeSystem system, LoadTarget target) {
    // On the dates two druid tests share, the report loads both files and keeps the later one.
    for (const QString& file : horoscopeFiles(system, birthDate, target)) {
        const QByteArray bytes = readTextFile(file);
        if (target == LoadTarget::View)
            Memo1->setPlainText(decodeText(bytes));
        else
            Memo2 = textAsCp1251(bytes);  // the report is written in Windows-1251
    }
}

void TForm1::Button1Click() {
    // The report file is the program's own: it is written under exactly this name. Each block
    // is written as soon as it is ready, so a report that stops leaves the blocks before it.
    OutputFile report(kReportFile);
    report.write(characteristicBlock(birthDate, signCaptions, zodiacAttributes));
    for (int s = 0; s < kSystemCount; ++s) {
        if (HoroscopeMarks[s] != 1)
            continue;
        scratchLoad(s);
        report.write(horoscopeBlock(Memo2));
    }
    report.close();

    Memo1->setPlainText(fromCp1251(readTextFile(kReportFile)));  // ours, so Windows-1251
    ::unlink(QFile::encodeName(kReportFile).constData());        // a file that stays harms nobody
    MarkGuards.fill(0);
}

void TForm1::scratchLoad(int system) {
    switch (system) {
        case 0:
            Button2Click();
            break;
        case 1:
            Button3Click();
            break;
        case 2:
            Button4Click();
            break;
        case 3:
            Button5Click();
            break;
        default:
            Button7Click();
            break;
    }
}

void TForm1::showCommand(int row) {
    switch (row) {
        case 0:
            SpeedButton1Click();
            break;
        case 1:
            SpeedButton2Click();
            break;
        case 2:
            SpeedButton3Click();
            break;
        case 3:
            SpeedButton4Click();
            break;
        case 4:
            SpeedButton5Click();
            break;
        default:
            Button1Click();
            break;
    }
}

// Marks.

void TForm1::setBoxChecked(int system, bool checked) {
    QCheckBox* box = checkBox(system);
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
    CheckBoxClick(system);  // a change made by the program counts as a click
}

QString TForm1::addAllText() const {
    return N34->text();
}

namespace {

void setAddAll(QAction* item, QToolButton* button, bool allMarked) {
    const QString text = allMarked ? QStringLiteral("Удалить все гороскопы")
                                   : QStringLiteral("Добавить все гороскопы");
    item->setText(text);
    button->setToolTip(text);
}

bool allMarked(const std::array<std::int32_t, kSystemCount>& marks) {
    return std::all_of(marks.begin(), marks.end(), [](std::int32_t m) { return m == 1; });
}

}  // namespace

void TForm1::CheckBoxClick(int system) {
    if (MarkGuards[system] == 1)
        return;
    HoroscopeMarks[system] = HoroscopeMarks[system] == 1 ? 0 : 1;
    Button1Click();
    markItem(system)->setChecked(HoroscopeMarks[system] == 1);
    setAddAll(N34, SpeedButton7, allMarked(HoroscopeMarks));
}

void TForm1::MarkItemClick(int system) {
    const bool tick = !checkBox(system)->isChecked();
    setBoxChecked(system, tick);
    markItem(system)->setChecked(tick);
}

void TForm1::SpeedButton7Click() {
    const bool add = !allMarked(HoroscopeMarks);
    HoroscopeMarks.fill(add ? 1 : 0);
    MarkGuards.fill(1);  // the boxes changed below must not toggle their marks again
    for (int s = 0; s < kSystemCount; ++s)
        setBoxChecked(s, add);
    for (int s = 0; s < kSystemCount; ++s)
        markItem(s)->setChecked(add);
    Button1Click();
    setAddAll(N34, SpeedButton7, add);
}

void TForm1::CheckBoxMouseMove(int system) {
    static const char* const kNames[kSystemCount] = {"японский гороскоп", "китайский гороскоп",
                                                     "зодиакальный гороскоп", "гороскоп друидов",
                                                     "цветочный гороскоп"};
    QCheckBox* box = checkBox(system);
    const QString verb =
        box->isChecked() ? QStringLiteral("Удалить ") : QStringLiteral("Добавить ");
    box->setToolTip(verb + QString::fromUtf8(kNames[system]));
}

void TForm1::ShowButtonMouseMove(int row) {
    QString hint;
    switch (row) {
        case 0:
        case 1:
            hint = QStringLiteral("Год: ") + signCaptions.YearAnimalGenitive;
            break;
        case 2:
            hint = QStringLiteral("Созвездие: ") + signCaptions.ZodiacSign;
            break;
        case 3:
            hint = QStringLiteral("Дерево: ") + signCaptions.DruidTree;
            break;
        case 4:
            hint = QStringLiteral("Цветок: ") + signCaptions.Flower;
            break;
        default: {
            bool anyTicked = false;
            for (int s = 0; s < kSystemCount; ++s)
                anyTicked = anyTicked || checkBox(s)->isChecked();
            hint = anyTicked ? QStringLiteral("Показать отмеченные гороскопы")
                             : QStringLiteral("Показать характеристику даты");
            break;
        }
    }
    glyphButtons_[row]->setToolTip(hint);
    captionButtons_[row]->setToolTip(hint);
}

void TForm1::CheckBoxMouseUp() {
    DateTimePicker1->setFocus(Qt::MouseFocusReason);
}

// Copy and print.

void TForm1::N35Click() {
    Memo1->selectAll();
    copyPlainText(wholeText(Memo1));
    DateTimePicker1->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::N37Click() {
    printHoroscope(dialogs_, this, Memo3, wholeText(Memo1));
}

}  // namespace lunoris
