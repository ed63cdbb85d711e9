// The controls and menus of the main window as the design places them.

#include "gui/main_window.h"

#include "core/horoscope_library.h"

#include "gui/geometry.h"
#include "gui/system_rows.h"

#include "gui/look.h"
#include "media/clip_player.h"
#include "media/picture.h"

#include <QBitmap>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QToolButton>

namespace lunoris {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);

template <typename Widget>
Widget* place(Widget* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

template <typename Widget>
Widget* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    return place(new Widget(parent), name, x, y, w, h);
}

// A control that lays its text out as it is built gets its own font before it joins its parent:
// built inside, it would first load the parent's face only to drop it.
template <typename Widget>
Widget* makeWithFont(QWidget* parent, const char* name, const QFont& font, int x, int y, int w,
                     int h) {
    auto* widget = new Widget;
    widget->setFont(font);
    widget->setParent(parent);
    return place(widget, name, x, y, w, h);
}

QPlainTextEdit* makeTextArea(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* area = makeWithFont<QPlainTextEdit>(
        parent, name, fontWithHeight(QStringLiteral("Times New Roman"), 19), x, y, w, h);
    area->setReadOnly(true);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, kSilver);
    palette.setColor(QPalette::Text, colourFromValue(kWindowTextColour));
    area->setPalette(palette);
    return area;
}

QLabel* makeCaptionStrip(QWidget* parent, const char* name, int y, const QString& caption) {
    auto* strip = make<QLabel>(parent, name, 10, y, 153, 18);
    strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    strip->setAlignment(Qt::AlignCenter);
    strip->setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13, true));
    setPaletteColour(strip, QPalette::WindowText, Qt::blue);
    strip->setText(caption);
    return strip;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, int top) {
    auto* button = make<QToolButton>(parent, name, 6, top, 124, 25);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMouseTracking(true);
    return button;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& key = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        item->setShortcut(key);
    return item;
}

QAction* makeSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

QMenu* makeSubmenu(QWidget* parentMenu, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parentMenu);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    return menu;
}

}  // namespace

void MainWindow::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13));
    client->resize(kDesignClient);
    setCentralWidget(client);

    // Bottom to top: a later control lies above an earlier one.
    logo_ = new Picture(QStringLiteral(":/assets/logo.jpg"), Picture::Centre, client);
    logo_->setObjectName(QStringLiteral("Image1"));
    logo_->setGeometry(3, 0, 168, 49);

    clipPlayer_ = make<ClipPlayer>(client, "Animate1", 3, 0, 170, 49);

    // The print area (Memo3) is no control: printing breaks the text in its font at its width.
    printFont_ = fontWithHeight(QStringLiteral("Times New Roman"), 19);

    horoscopeView_ = makeTextArea(client, "Memo1", 175, 52, 610, 484);
    horoscopeView_->viewport()->setCursor(Qt::PointingHandCursor);
    horoscopeView_->setCursor(Qt::PointingHandCursor);
    horoscopeView_->setContextMenuPolicy(Qt::CustomContextMenu);
    horoscopeView_->setUndoRedoEnabled(false);

    showGroup_ = make<QGroupBox>(client, "GroupBox1", 3, 46, 168, 214);
    // The caption's font and colour; every control inside sets its own font and colours.
    showGroup_->setFont(fontWithHeight(QStringLiteral("Times New Roman"), 16, true));
    showGroup_->setTitle(QStringLiteral(" Показать гороскоп  "));
    setPaletteColour(showGroup_, QPalette::WindowText, Qt::red);
    // The box's top rows reach under the clip's last rows but draw nothing there; with the
    // player above it, a new frame repaints the player alone instead of the box's caption too.
    clipPlayer_->raise();

    datePanel_ = make<QFrame>(client, "Panel1", 176, 0, 609, 49);
    // A raised outer bevel around a lowered inner one.
    datePanel_->setFrameStyle(QFrame::Box | QFrame::Raised);
    datePanel_->setLineWidth(1);
    datePanel_->setMidLineWidth(0);

    // The debug group (GroupBox2) is no control either: its captions are the session's, its
    // buttons the session's commands.

    auto* zodiacPanel = make<QFrame>(client, "Panel8", 4, 262, 165, 120);
    zodiacCaption_ = makeCaptionStrip(client, "Panel9", 380, QStringLiteral("Стрелец"));
    auto* animalPanel = make<QFrame>(client, "Panel11", 4, 414, 165, 125);
    animalCaption_ = makeCaptionStrip(client, "Panel10", 400, QStringLiteral("Коза (Овца)"));

    // The picture stacks follow the sign tables: the date characteristic shows picture i of
    // sign i.
    for (int i = 0; i < kZodiacCount; ++i) {
        auto* zodiac = new Picture(QString::fromLatin1(kZodiacSigns[i].picture), Picture::Stretch,
                                   zodiacPanel);
        zodiac->setObjectName(QStringLiteral("Image%1").arg(2 + i));
        zodiac->setGeometry(6, 4, 153, 114);
        zodiac->hide();
        zodiacPictures_[i] = zodiac;
    }
    for (int i = 0; i < kEasternCount; ++i) {
        auto* animal = new Picture(QString::fromLatin1(kEasternSigns[i].picture), Picture::Stretch,
                                   animalPanel);
        animal->setObjectName(QStringLiteral("Image%1").arg(14 + i));
        animal->setGeometry(6, 4, 153, 117);
        animal->setVisible(i < 10);  // the design shows Image14 to Image23
        animalPictures_[i] = animal;
    }

    // The date line.
    auto* dateLabel = make<QLabel>(datePanel_, "Label3", 39, 10, 164, 26);
    dateLabel->setText(QStringLiteral("Дата рождения"));
    dateLabel->setFont(fontWithHeight(QStringLiteral("Times New Roman"), 24, true));
    setPaletteColour(dateLabel, QPalette::WindowText, Qt::blue);

    datePicker_ = makeWithFont<QDateEdit>(
        datePanel_, "DateTimePicker1", fontWithHeight(QStringLiteral("Times New Roman"), 27, true),
        244, 4, 325, 39);
    datePicker_->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    datePicker_->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));
    datePicker_->setCalendarPopup(true);
    datePicker_->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto* editor = datePicker_->findChild<QLineEdit*>())
        editor->setContextMenuPolicy(Qt::NoContextMenu);  // the window's pop-up menu instead
    datePicker_->setFocusPolicy(Qt::StrongFocus);
    dateLabel->setBuddy(datePicker_);

    createShowGroup();

    // Tab order: the date picker first, then the horoscope view; the picker has the focus when
    // the window opens.
    setTabOrder(datePicker_, horoscopeView_);
    datePicker_->setFocus();
}

// The show group: a row of each horoscope system (two buttons and a check box), then the row of
// the marked horoscopes, the add-all button and the lines between the rows.
void MainWindow::createShowGroup() {
    const QFont captionFont = fontWithHeight(QStringLiteral("Times New Roman"), 17, true);
    const auto makeButtons = [&](int row, const char* glyphName, const char* captionName,
                                 const char* caption, int top) {
        QToolButton* glyph = makeSpeedButton(showGroup_, glyphName, top);
        glyph->setToolButtonStyle(Qt::ToolButtonIconOnly);
        glyph->setAutoRaise(true);
        glyphButtons_[row] = glyph;

        QToolButton* text = makeSpeedButton(showGroup_, captionName, top);
        text->setText(QString::fromUtf8(caption));
        text->setFont(captionFont);
        text->setToolButtonStyle(Qt::ToolButtonTextOnly);
        setPaletteColour(text, QPalette::ButtonText, kNavy);
        text->setAutoRaise(false);
        captionButtons_[row] = text;
    };
    for (const SystemRow& row : kSystemRows) {
        const int index = static_cast<int>(row.system);
        makeButtons(index, row.glyphButton, row.captionButton, row.caption, row.top);
        SystemControls& controls = systems_[index];
        controls.glyphButton = glyphButtons_[index];
        controls.captionButton = captionButtons_[index];

        QCheckBox* box =
            make<QCheckBox>(showGroup_, row.checkBox, 145, row.boxTop, row.boxWidth, 20);
        box->setFocusPolicy(Qt::NoFocus);
        box->setCursor(Qt::PointingHandCursor);
        box->setMouseTracking(true);
        box->setToolTip(QStringLiteral("Добавить/удалить ") + horoscopeName(row.system));
        controls.markBox = box;
    }
    makeButtons(5, kMarkedRow.glyphButton, kMarkedRow.captionButton, kMarkedRow.caption,
                kMarkedRow.top);
    for (QToolButton* marked : {glyphButtons_[5], captionButtons_[5]})
        marked->setToolTip(QStringLiteral("Показать отмеченные гороскопы"));

    addAllButton_ = make<QToolButton>(showGroup_, "SpeedButton7", 141, 186, 21, 20);
    QPixmap book(QStringLiteral(":/assets/faces/book.bmp"));
    book.setMask(book.createMaskFromColor(QColor(0xFF, 0x00, 0xFF)));  // the face's background
    QIcon bookIcon;
    bookIcon.addPixmap(book.copy(0, 0, 16, 16), QIcon::Normal);
    bookIcon.addPixmap(book.copy(16, 0, 16, 16), QIcon::Disabled);
    addAllButton_->setIcon(bookIcon);
    addAllButton_->setIconSize(QSize(16, 16));
    addAllButton_->setAutoRaise(true);
    addAllButton_->setCursor(Qt::PointingHandCursor);
    addAllButton_->setFocusPolicy(Qt::NoFocus);
    addAllButton_->setToolTip(QStringLiteral("Добавить все гороскопы"));

    auto* divider = make<QFrame>(showGroup_, "Panel2", 135, 23, 2, 187);
    divider->setFrameStyle(QFrame::VLine | QFrame::Raised);
    static const char* const kSeparatorNames[5] = {"Panel3", "Panel4", "Panel5", "Panel6",
                                                   "Panel7"};
    static const int kSeparatorTops[5] = {51, 83, 115, 147, 179};
    for (int i = 0; i < 5; ++i) {
        QFrame* line = make<QFrame>(showGroup_, kSeparatorNames[i], 4, kSeparatorTops[i], 161, 2);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        rowSeparators_[i] = line;
    }
    // The glyph buttons and check boxes lie above the separators, as in the design.
    for (const SystemControls& row : systems_)
        row.markBox->raise();
    addAllButton_->raise();

    // The design state: glyph buttons shown and flat, caption buttons hidden and raised.
    for (QToolButton* caption : captionButtons_)
        caption->hide();
}

void MainWindow::styleCalendar() {
    // The drop-down calendar is built when it is first about to open: once built, every date
    // change also moves its selection.
    if (!datePicker_->calendarPopup())
        return;
    QCalendarWidget* calendar = datePicker_->calendarWidget();
    if (!calendar || calendar->objectName() == QLatin1String("DateTimePicker1Calendar"))
        return;
    calendar->setObjectName(QStringLiteral("DateTimePicker1Calendar"));
    // No dates typed into the open calendar: Qt applies such a date 1.5 s after the last digit,
    // even once a day has been picked and the calendar has closed, and frees what the typing
    // allocated only then (a window closed sooner leaks it). Dates are typed into the picker.
    calendar->setDateEditEnabled(false);
    calendar->setAccessibleName(QStringLiteral("Календарь"));
    calendar->setAccessibleDescription(QStringLiteral("Выбор даты рождения по календарю."));
    calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #800000; }"
        "QCalendarWidget QToolButton { color: white; background-color: #800000; }"
        "QCalendarWidget QAbstractItemView:enabled { background-color: #A0A0A4; color: blue;"
        " selection-background-color: #800000; selection-color: white; }"));
    // A face of its own: the picker's large bold one would cut the day names short. The title's
    // month and year took a bold copy of the face the calendar was built with.
    const QFont face = fontWithHeight(QStringLiteral("MS Sans Serif"), 13);
    calendar->setFont(face);
    for (const char* title :
         {"qt_calendar_monthbutton", "qt_calendar_yearbutton", "qt_calendar_yearedit"}) {
        if (auto* part = calendar->findChild<QWidget*>(QLatin1String(title))) {
            QFont bold = face;
            bold.setBold(true);
            part->setFont(bold);
        }
    }
    QTextCharFormat days;
    days.setBackground(QColor(0xA0, 0xA0, 0xA4));
    days.setForeground(Qt::blue);
    calendar->setHeaderTextFormat(days);
    // Every day in the calendar's text colour: no red weekends.
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, days);
}

void MainWindow::createMenus() {
    auto* mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(mainMenu);

    QMenu* file = makeSubmenu(mainMenu, "N2", QStringLiteral("Файл"));
    QAction* copy =
        makeItem(file, "N35", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* print =
        makeItem(file, "N37", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    makeSeparator(file, "N36");
    QAction* exit = makeItem(file, "N1", QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape));
    mainMenu->addMenu(file);

    QMenu* settings = makeSubmenu(mainMenu, "N4", QStringLiteral("Установки"));
    QMenu* calendar = makeSubmenu(settings, "N5", QStringLiteral("Вид календаря"));
    calendarListItem_ = makeItem(calendar, "N6", QStringLiteral("Список"));
    calendarCounterItem_ = makeItem(calendar, "N7", QStringLiteral("Счетчик"));
    settings->addMenu(calendar);
    QMenu* buttons = makeSubmenu(settings, "N41", QStringLiteral("Кнопоки"));
    buttonStyleItems_ = {makeItem(buttons, "N110", QStringLiteral("Скрыть")),
                         makeItem(buttons, "N210", QStringLiteral("Показать")),
                         makeItem(buttons, "N310", QStringLiteral("3")),
                         makeItem(buttons, "N42", QStringLiteral("4"))};
    buttonStyleItems_[2]->setVisible(false);
    buttonStyleItems_[3]->setVisible(false);
    settings->addMenu(buttons);
    QMenu* colours = makeSubmenu(settings, "N43", QStringLiteral("Цвет"));
    makeItem(colours, "N44", QStringLiteral("Текста гороскопа"));
    makeItem(colours, "N46", QStringLiteral("Текстовой области"));
    makeItem(colours, "N45", QStringLiteral("Надписей кнопок"));
    settings->addMenu(colours);
    QMenu* fontSize = makeSubmenu(settings, "N47", QStringLiteral("Размер шрифта"));
    fontSizeItems_ = {makeItem(fontSize, "N121", QStringLiteral("12")),
                      makeItem(fontSize, "N122", QStringLiteral("13")),
                      makeItem(fontSize, "N141", QStringLiteral("14")),
                      makeItem(fontSize, "N161", QStringLiteral("16")),
                      makeItem(fontSize, "N181", QStringLiteral("18"))};
    fontSizeItems_[3]->setVisible(false);
    fontSizeItems_[4]->setVisible(false);
    settings->addMenu(fontSize);
    fontSize->menuAction()->setVisible(false);
    QMenu* fonts = makeSubmenu(settings, "N48", QStringLiteral("Шрифт"));
    makeItem(fonts, "N49", QStringLiteral("Текста гороскопа"));
    makeItem(fonts, "N50", QStringLiteral("Надписей кнопок"));
    settings->addMenu(fonts);
    animationMenu_ = makeSubmenu(settings, "N51", QStringLiteral("Анимация"));
    animationOnItem_ = makeItem(animationMenu_, "N52", QStringLiteral("Показывать"));
    animationOffItem_ = makeItem(animationMenu_, "N53", QStringLiteral("Не показывать"));
    settings->addMenu(animationMenu_);
    mainMenu->addMenu(settings);

    QMenu* help = makeSubmenu(mainMenu, "N21", QStringLiteral("Справка"));
    makeItem(help, "N22", QStringLiteral("О создателе"));
    mainMenu->addMenu(help);

    // The design's check marks, before start-up applies the preferences.
    for (QAction* item :
         {calendarListItem_, calendarCounterItem_, animationOnItem_, animationOffItem_})
        item->setCheckable(true);
    for (QAction* item : buttonStyleItems_)
        item->setCheckable(true);
    for (QAction* item : fontSizeItems_)
        item->setCheckable(true);
    calendarListItem_->setChecked(true);
    buttonStyleItems_[0]->setChecked(true);
    fontSizeItems_[2]->setChecked(true);
    animationOnItem_->setChecked(true);

    createContextMenu();

    // The pop-up items' keys work with the menu closed, whichever control has the focus.
    for (const SystemControls& row : systems_)
        addAction(row.showItem);
    addAction(markedItem_);
    for (const SystemControls& row : systems_)
        addAction(row.markItem);
    addAction(addAllItem_);
    for (QAction* item : {copy, print, exit})
        addAction(item);
    for (QAction* item : actions()) {
        item->setShortcutContext(Qt::WindowShortcut);
        windowShortcuts_ << item->shortcut();
    }
}

// The pop-up menu: the two submenus, show a horoscope and mark one for the report, with a
// separator between every two items; then copy, print and exit, whose keys belong to the main
// menu's items.
void MainWindow::createContextMenu() {
    static const char* const kShowSeparators[kSystemCount] = {"N16", "N17", "N18", "N19", "N20"};
    static const char* const kMarkSeparators[kSystemCount] = {"N29", "N30", "N31", "N32", "N33"};

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));

    QMenu* show = makeSubmenu(popupMenu_, "N8", QStringLiteral("Показать гороскоп"));
    for (const SystemRow& row : kSystemRows) {
        const int index = static_cast<int>(row.system);
        systems_[index].showItem =
            makeItem(show, row.showItem, QString::fromUtf8(row.caption), QKeySequence(row.showKey));
        makeSeparator(show, kShowSeparators[index]);
    }
    markedItem_ = makeItem(show, kMarkedRow.showItem, QString::fromUtf8(kMarkedRow.caption),
                           QKeySequence(kMarkedRow.showKey));
    popupMenu_->addMenu(show);

    QMenu* mark = makeSubmenu(popupMenu_, "N23", QStringLiteral("Добавить гороскоп"));
    for (const SystemRow& row : kSystemRows) {
        const int index = static_cast<int>(row.system);
        QAction* item =
            makeItem(mark, row.markItem, QString::fromUtf8(row.caption), QKeySequence(row.markKey));
        item->setCheckable(true);
        systems_[index].markItem = item;
        makeSeparator(mark, kMarkSeparators[index]);
    }
    addAllItem_ =
        makeItem(mark, "N34", QStringLiteral("Добавить все гороскопы"), QKeySequence(Qt::Key_F12));
    popupMenu_->addMenu(mark);

    makeSeparator(popupMenu_, "N40");
    makeItem(popupMenu_, "N38", QStringLiteral("Копировать   Ctrl+C"));
    makeItem(popupMenu_, "N39", QStringLiteral("Печать       Ctrl+P"));
    makeSeparator(popupMenu_, "N9");
    makeItem(popupMenu_, "N3", QStringLiteral("Выход             Esc"));
}

// The glyph faces show only in the glyph button styles: most starts never decode them.
void MainWindow::loadGlyphFaces() {
    if (glyphFacesLoaded_)
        return;
    glyphFacesLoaded_ = true;
    const auto showFace = [](QToolButton* button, const char* asset) {
        const QPixmap face(QString::fromLatin1(asset));
        button->setIcon(face);
        button->setIconSize(face.size());
    };
    for (const SystemRow& row : kSystemRows)
        showFace(controls(row.system).glyphButton, row.face);
    showFace(glyphButtons_[5], kMarkedRow.face);
}

}  // namespace lunoris
