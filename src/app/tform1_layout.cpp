// The controls and menus of the main window as the design places them.

#include "app/tform1.h"

#include "app/geometry.h"

#include "toolkit/clip_player.h"
#include "toolkit/look.h"
#include "toolkit/picture.h"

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

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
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
    palette.setColor(QPalette::Text, colourFromValue(-16777208));
    area->setPalette(palette);
    return area;
}

QLabel* makeCaptionStrip(QWidget* parent, const char* name, int y, const QString& caption) {
    auto* strip = make<QLabel>(parent, name, 10, y, 153, 18);
    strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    strip->setAlignment(Qt::AlignCenter);
    strip->setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13, true));
    setTextColour(strip, QPalette::WindowText, Qt::blue);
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

void makeCheckable(std::initializer_list<QAction*> items) {
    for (QAction* item : items)
        item->setCheckable(true);
}

}  // namespace

void TForm1::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13));
    client->resize(kDesignClient);
    setCentralWidget(client);

    // Bottom to top: a later control lies above an earlier one.
    Image1 = new Picture(QStringLiteral(":/assets/logo.jpg"), Picture::Centre, client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(3, 0, 168, 49);

    Animate1 = make<ClipPlayer>(client, "Animate1", 3, 0, 170, 49);

    Memo3 = makeTextArea(client, "Memo3", 169, 38, 610, 410);
    Memo3->setFocusPolicy(Qt::NoFocus);
    Memo3->hide();

    Memo1 = makeTextArea(client, "Memo1", 175, 52, 610, 484);
    Memo1->viewport()->setCursor(Qt::PointingHandCursor);
    Memo1->setCursor(Qt::PointingHandCursor);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setUndoRedoEnabled(false);

    GroupBox1 = make<QGroupBox>(client, "GroupBox1", 3, 46, 168, 214);
    // The caption's font and colour; every control inside sets its own font and colours.
    GroupBox1->setFont(fontWithHeight(QStringLiteral("Times New Roman"), 16, true));
    GroupBox1->setTitle(QStringLiteral(" Показать гороскоп  "));
    setTextColour(GroupBox1, QPalette::WindowText, Qt::red);
    // The box's top rows reach under the clip's last rows but draw nothing there; with the
    // player above it, a new frame repaints the player alone instead of the box's caption too.
    Animate1->raise();

    Panel1 = make<QFrame>(client, "Panel1", 176, 0, 609, 49);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    GroupBox2 = make<QGroupBox>(client, "GroupBox2", 184, 312, 225, 137);
    // Its caption is set once the window is drawn (afterFirstPaint): measuring it would load a
    // face that nothing shown at the start uses.
    GroupBox2->hide();

    Panel8 = make<QFrame>(client, "Panel8", 4, 262, 165, 120);
    Panel9 = makeCaptionStrip(client, "Panel9", 380, QStringLiteral("Стрелец"));
    Panel11 = make<QFrame>(client, "Panel11", 4, 414, 165, 125);
    Panel10 = makeCaptionStrip(client, "Panel10", 400, QStringLiteral("Коза (Овца)"));

    static const char* const kZodiacFiles[12] = {"capricorn", "aquarius", "pisces",  "aries",
                                                 "taurus",    "gemini",   "cancer",  "leo",
                                                 "virgo",     "libra",    "scorpio", "sagittarius"};
    static const char* const kAnimalFiles[12] = {"monkey", "rooster", "dog",   "boar",
                                                 "rat",    "ox",      "tiger", "rabbit",
                                                 "dragon", "snake",   "horse", "ram"};
    for (int i = 0; i < 12; ++i) {
        auto* zodiac = new Picture(
            QStringLiteral(":/assets/zodiac/%1.jpg").arg(QLatin1String(kZodiacFiles[i])),
            Picture::Stretch, Panel8);
        zodiac->setObjectName(QStringLiteral("Image%1").arg(2 + i));
        zodiac->setGeometry(6, 4, 153, 114);
        zodiac->hide();
        zodiacPictures[i] = zodiac;

        auto* animal = new Picture(
            QStringLiteral(":/assets/animals/%1.jpg").arg(QLatin1String(kAnimalFiles[i])),
            Picture::Stretch, Panel11);
        animal->setObjectName(QStringLiteral("Image%1").arg(14 + i));
        animal->setGeometry(6, 4, 153, 117);
        animal->setVisible(i < 10);  // the design shows Image14 to Image23
        animalPictures[i] = animal;
    }

    // The date line.
    Label3 = make<QLabel>(Panel1, "Label3", 39, 10, 164, 26);
    Label3->setText(QStringLiteral("Дата рождения"));
    Label3->setFont(fontWithHeight(QStringLiteral("Times New Roman"), 24, true));
    setTextColour(Label3, QPalette::WindowText, Qt::blue);

    DateTimePicker1 = makeWithFont<QDateEdit>(
        Panel1, "DateTimePicker1", fontWithHeight(QStringLiteral("Times New Roman"), 27, true), 244,
        4, 325, 39);
    DateTimePicker1->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    DateTimePicker1->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto* editor = DateTimePicker1->findChild<QLineEdit*>())
        editor->setContextMenuPolicy(Qt::NoContextMenu);  // the window's pop-up menu instead
    DateTimePicker1->setFocusPolicy(Qt::StrongFocus);

    // The show buttons, two faces of the same six commands, and the marks.
    static const char* const kCaptions[6] = {"Японский", "Китайский", "Зодиакальный",
                                             "Друидов",  "Цветочный", "Отмеченные"};
    static const int kRowTops[6] = {24, 56, 88, 120, 152, 184};
    static const char* const kGlyphNames[6] = {"SpeedButton1", "SpeedButton2", "SpeedButton3",
                                               "SpeedButton4", "SpeedButton5", "SpeedButton6"};
    static const char* const kCaptionNames[6] = {"SpeedButton8",  "SpeedButton9",  "SpeedButton10",
                                                 "SpeedButton11", "SpeedButton12", "SpeedButton13"};
    const QFont captionFont = fontWithHeight(QStringLiteral("Times New Roman"), 17, true);
    for (int row = 0; row < 6; ++row) {
        QToolButton* glyph = makeSpeedButton(GroupBox1, kGlyphNames[row], kRowTops[row]);
        glyph->setToolButtonStyle(Qt::ToolButtonIconOnly);
        glyph->setAutoRaise(true);
        glyphButtons_[row] = glyph;

        QToolButton* caption = makeSpeedButton(GroupBox1, kCaptionNames[row], kRowTops[row]);
        caption->setText(QString::fromUtf8(kCaptions[row]));
        caption->setFont(captionFont);
        caption->setToolButtonStyle(Qt::ToolButtonTextOnly);
        setTextColour(caption, QPalette::ButtonText, kNavy);
        caption->setAutoRaise(false);
        captionButtons_[row] = caption;
    }
    SpeedButton1 = glyphButtons_[0];
    SpeedButton2 = glyphButtons_[1];
    SpeedButton3 = glyphButtons_[2];
    SpeedButton4 = glyphButtons_[3];
    SpeedButton5 = glyphButtons_[4];
    SpeedButton6 = glyphButtons_[5];
    SpeedButton8 = captionButtons_[0];
    SpeedButton9 = captionButtons_[1];
    SpeedButton10 = captionButtons_[2];
    SpeedButton11 = captionButtons_[3];
    SpeedButton12 = captionButtons_[4];
    SpeedButton13 = captionButtons_[5];
    SpeedButton6->setToolTip(QStringLiteral("Показать отмеченные гороскопы"));
    SpeedButton13->setToolTip(QStringLiteral("Показать отмеченные гороскопы"));

    static const char* const kBoxNames[5] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                             "CheckBox5"};
    static const int kBoxTops[5] = {26, 58, 90, 122, 152};
    static const int kBoxWidths[5] = {13, 17, 17, 17, 17};
    static const char* const kBoxHints[5] = {
        "Добавить/удалить японский гороскоп", "Добавить/удалить китайский гороскоп",
        "Добавить/удалить зодиакальный гороскоп", "Добавить/удалить гороскоп друидов",
        "Добавить/удалить цветочный гороскоп"};
    QCheckBox* boxes[5];
    for (int s = 0; s < 5; ++s) {
        QCheckBox* box =
            make<QCheckBox>(GroupBox1, kBoxNames[s], 145, kBoxTops[s], kBoxWidths[s], 20);
        box->setFocusPolicy(Qt::NoFocus);
        box->setCursor(Qt::PointingHandCursor);
        box->setMouseTracking(true);
        box->setToolTip(QString::fromUtf8(kBoxHints[s]));
        boxes[s] = box;
    }
    CheckBox1 = boxes[0];
    CheckBox2 = boxes[1];
    CheckBox3 = boxes[2];
    CheckBox4 = boxes[3];
    CheckBox5 = boxes[4];

    SpeedButton7 = make<QToolButton>(GroupBox1, "SpeedButton7", 141, 186, 21, 20);
    QPixmap book(QStringLiteral(":/assets/faces/book.bmp"));
    book.setMask(book.createMaskFromColor(QColor(0xFF, 0x00, 0xFF)));  // the face's background
    QIcon bookIcon;
    bookIcon.addPixmap(book.copy(0, 0, 16, 16), QIcon::Normal);
    bookIcon.addPixmap(book.copy(16, 0, 16, 16), QIcon::Disabled);
    SpeedButton7->setIcon(bookIcon);
    SpeedButton7->setIconSize(QSize(16, 16));
    SpeedButton7->setAutoRaise(true);
    SpeedButton7->setCursor(Qt::PointingHandCursor);
    SpeedButton7->setFocusPolicy(Qt::NoFocus);
    SpeedButton7->setToolTip(QStringLiteral("Добавить все гороскопы"));

    Panel2 = make<QFrame>(GroupBox1, "Panel2", 135, 23, 2, 187);
    Panel2->setFrameStyle(QFrame::VLine | QFrame::Raised);
    static const char* const kSeparatorNames[5] = {"Panel3", "Panel4", "Panel5", "Panel6",
                                                   "Panel7"};
    static const int kSeparatorTops[5] = {51, 83, 115, 147, 179};
    for (int i = 0; i < 5; ++i) {
        QFrame* line = make<QFrame>(GroupBox1, kSeparatorNames[i], 4, kSeparatorTops[i], 161, 2);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        rowSeparators_[i] = line;
    }
    Panel3 = rowSeparators_[0];
    Panel4 = rowSeparators_[1];
    Panel5 = rowSeparators_[2];
    Panel6 = rowSeparators_[3];
    Panel7 = rowSeparators_[4];
    // The glyph buttons and check boxes lie above the separators, as in the design.
    for (QCheckBox* box : boxes)
        box->raise();
    SpeedButton7->raise();

    // The design state: glyph buttons shown and flat, caption buttons hidden and raised.
    for (QToolButton* caption : captionButtons_)
        caption->hide();

    // Tab order: the date picker first, then the horoscope view; the picker has the focus when
    // the window opens.
    setTabOrder(DateTimePicker1, Memo1);
    DateTimePicker1->setFocus();
}

void TForm1::styleCalendar() {
    // The drop-down calendar is built when it is first about to open: once built, every date
    // change also moves its selection.
    if (!DateTimePicker1->calendarPopup())
        return;
    QCalendarWidget* calendar = DateTimePicker1->calendarWidget();
    if (!calendar || calendar->objectName() == QLatin1String("DateTimePicker1Calendar"))
        return;
    calendar->setObjectName(QStringLiteral("DateTimePicker1Calendar"));
    calendar->setAccessibleName(QStringLiteral("Календарь"));
    calendar->setAccessibleDescription(QStringLiteral("Выбор даты рождения по календарю."));
    calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #800000; }"
        "QCalendarWidget QToolButton { color: white; background-color: #800000; }"
        "QCalendarWidget QAbstractItemView:enabled { background-color: #A0A0A4; color: blue;"
        " selection-background-color: #800000; selection-color: white; }"));
    QTextCharFormat header;
    header.setBackground(QColor(0xA0, 0xA0, 0xA4));
    header.setForeground(Qt::blue);
    calendar->setHeaderTextFormat(header);
}

void TForm1::createMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    N2 = makeSubmenu(MainMenu1, "N2", QStringLiteral("Файл"));
    N35 = makeItem(N2, "N35", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    N37 = makeItem(N2, "N37", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N36 = makeSeparator(N2, "N36");
    N1 = makeItem(N2, "N1", QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape));
    MainMenu1->addMenu(N2);

    N4 = makeSubmenu(MainMenu1, "N4", QStringLiteral("Установки"));
    N5 = makeSubmenu(N4, "N5", QStringLiteral("Вид календаря"));
    N6 = makeItem(N5, "N6", QStringLiteral("Список"));
    N7 = makeItem(N5, "N7", QStringLiteral("Счетчик"));
    N4->addMenu(N5);
    N41 = makeSubmenu(N4, "N41", QStringLiteral("Кнопоки"));
    N110 = makeItem(N41, "N110", QStringLiteral("Скрыть"));
    N210 = makeItem(N41, "N210", QStringLiteral("Показать"));
    N310 = makeItem(N41, "N310", QStringLiteral("3"));
    N42 = makeItem(N41, "N42", QStringLiteral("4"));
    N310->setVisible(false);
    N42->setVisible(false);
    N4->addMenu(N41);
    N43 = makeSubmenu(N4, "N43", QStringLiteral("Цвет"));
    N44 = makeItem(N43, "N44", QStringLiteral("Текста гороскопа"));
    N46 = makeItem(N43, "N46", QStringLiteral("Текстовой области"));
    N45 = makeItem(N43, "N45", QStringLiteral("Надписей кнопок"));
    N4->addMenu(N43);
    N47 = makeSubmenu(N4, "N47", QStringLiteral("Размер шрифта"));
    N121 = makeItem(N47, "N121", QStringLiteral("12"));
    N122 = makeItem(N47, "N122", QStringLiteral("13"));
    N141 = makeItem(N47, "N141", QStringLiteral("14"));
    N161 = makeItem(N47, "N161", QStringLiteral("16"));
    N181 = makeItem(N47, "N181", QStringLiteral("18"));
    N161->setVisible(false);
    N181->setVisible(false);
    N4->addMenu(N47);
    N47->menuAction()->setVisible(false);
    N48 = makeSubmenu(N4, "N48", QStringLiteral("Шрифт"));
    N49 = makeItem(N48, "N49", QStringLiteral("Текста гороскопа"));
    N50 = makeItem(N48, "N50", QStringLiteral("Надписей кнопок"));
    N4->addMenu(N48);
    N51 = makeSubmenu(N4, "N51", QStringLiteral("Анимация"));
    N52 = makeItem(N51, "N52", QStringLiteral("Показывать"));
    N53 = makeItem(N51, "N53", QStringLiteral("Не показывать"));
    N4->addMenu(N51);
    MainMenu1->addMenu(N4);

    N21 = makeSubmenu(MainMenu1, "N21", QStringLiteral("Справка"));
    N22 = makeItem(N21, "N22", QStringLiteral("О создателе"));
    MainMenu1->addMenu(N21);

    makeCheckable({N6, N7, N110, N210, N310, N42, N121, N122, N141, N161, N181, N52, N53});
    N6->setChecked(true);
    N110->setChecked(true);
    N141->setChecked(true);
    N52->setChecked(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N8 = makeSubmenu(PopupMenu1, "N8", QStringLiteral("Показать гороскоп"));
    N10 = makeItem(N8, "N10", QStringLiteral("Японский"), QKeySequence(Qt::Key_F1));
    N16 = makeSeparator(N8, "N16");
    N11 = makeItem(N8, "N11", QStringLiteral("Китайский"), QKeySequence(Qt::Key_F2));
    N17 = makeSeparator(N8, "N17");
    N12 = makeItem(N8, "N12", QStringLiteral("Зодиакальный"), QKeySequence(Qt::Key_F3));
    N18 = makeSeparator(N8, "N18");
    N13 = makeItem(N8, "N13", QStringLiteral("Друидов"), QKeySequence(Qt::Key_F4));
    N19 = makeSeparator(N8, "N19");
    N14 = makeItem(N8, "N14", QStringLiteral("Цветочный"), QKeySequence(Qt::Key_F5));
    N20 = makeSeparator(N8, "N20");
    N15 = makeItem(N8, "N15", QStringLiteral("Отмеченные"), QKeySequence(Qt::Key_F6));
    PopupMenu1->addMenu(N8);

    N23 = makeSubmenu(PopupMenu1, "N23", QStringLiteral("Добавить гороскоп"));
    N24 = makeItem(N23, "N24", QStringLiteral("Японский"), QKeySequence(Qt::Key_F7));
    N29 = makeSeparator(N23, "N29");
    N25 = makeItem(N23, "N25", QStringLiteral("Китайский"), QKeySequence(Qt::Key_F8));
    N30 = makeSeparator(N23, "N30");
    N26 = makeItem(N23, "N26", QStringLiteral("Зодиакальный"), QKeySequence(Qt::Key_F9));
    N31 = makeSeparator(N23, "N31");
    N27 = makeItem(N23, "N27", QStringLiteral("Друидов"), QKeySequence(Qt::Key_F10));
    N32 = makeSeparator(N23, "N32");
    N28 = makeItem(N23, "N28", QStringLiteral("Цветочный"), QKeySequence(Qt::Key_F11));
    N33 = makeSeparator(N23, "N33");
    N34 = makeItem(N23, "N34", QStringLiteral("Добавить все гороскопы"), QKeySequence(Qt::Key_F12));
    PopupMenu1->addMenu(N23);
    makeCheckable({N24, N25, N26, N27, N28});

    N40 = makeSeparator(PopupMenu1, "N40");
    N38 = makeItem(PopupMenu1, "N38", QStringLiteral("Копировать   Ctrl+C"));
    N39 = makeItem(PopupMenu1, "N39", QStringLiteral("Печать       Ctrl+P"));
    N9 = makeSeparator(PopupMenu1, "N9");
    N3 = makeItem(PopupMenu1, "N3", QStringLiteral("Выход             Esc"));

    // The pop-up items' keys work with the menu closed, whichever control has the focus.
    for (QAction* item : {N10, N11, N12, N13, N14, N15, N24, N25, N26, N27, N28, N34})
        addAction(item);
    for (QAction* item : {N35, N37, N1})
        addAction(item);
    for (QAction* item : actions()) {
        item->setShortcutContext(Qt::WindowShortcut);
        windowShortcuts_ << item->shortcut();
    }
}

// The glyph faces show only in the glyph button styles: most starts never decode them.
void TForm1::loadGlyphFaces() {
    if (glyphFacesLoaded_)
        return;
    glyphFacesLoaded_ = true;
    static const char* const kFaces[6] = {"japanese", "chinese", "zodiac",
                                          "druid",    "floral",  "marked"};
    for (int row = 0; row < 6; ++row) {
        const QPixmap face(QStringLiteral(":/assets/faces/%1.bmp").arg(QLatin1String(kFaces[row])));
        glyphButtons_[row]->setIcon(face);
        glyphButtons_[row]->setIconSize(face.size());
    }
}

}  // namespace lunoris
