#include "gui/about_box.h"

#include "gui/dialogs.h"
#include "gui/look.h"
#include "gui/window_place.h"
#include "media/picture.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace lunoris {

QStringList AboutBox::textLines() {
    const QString wide(66, QLatin1Char('-'));
    return {
        QString(),
        QStringLiteral("Новосибирск, 15 декабря 2026 г."),
        wide,
        QStringLiteral("\"ЛУНОРИС\""),
        QStringLiteral("версия от 15.12.2026"),
        wide,
        QStringLiteral("автор программы"),
        QStringLiteral("КОМАНДА «ЛУНОРИС»"),
        QStringLiteral("email: komanda@lunoris.example"),
        QString(50, QLatin1Char('-')),
        QStringLiteral("Программа распространяется  бесплатно"),
        QStringLiteral("Авторы не несут ответственности за возникновение "),
        QStringLiteral("каих бы то нибыло проблем в результате ее "),
        QStringLiteral("использования"),
        QString(),
        QStringLiteral("Пусть звёзды будут к вам благосклонны "),
        QStringLiteral("и каждый день приносит радость!"),
    };
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("О создателе"));
    // No system menu, no close, minimise or maximise box. A window manager that draws a title
    // bar draws its buttons too (openbox does), so the box asks for no decorations at all.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setFixedSize(563, 290);
    if (parent)
        openCentred(this, [parent] { return frameOnScreen(parent->window()); });
    setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13));

    creditText_ = new QTextEdit(this);
    creditText_->setObjectName(QStringLiteral("Memo1"));
    creditText_->setGeometry(1, 0, 440, 289);
    creditText_->setReadOnly(true);
    creditText_->setFocusPolicy(Qt::NoFocus);
    creditText_->setTextInteractionFlags(Qt::NoTextInteraction);
    creditText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    creditText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    creditText_->setLineWrapMode(QTextEdit::WidgetWidth);
    creditText_->setFont(fontWithHeight(QStringLiteral("Arial"), 13, true));
    QPalette palette = creditText_->palette();
    palette.setColor(QPalette::Base, QColor(0x80, 0x00, 0x00));
    palette.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    creditText_->setPalette(palette);
    creditText_->setPlainText(textLines().join(QLatin1Char('\n')));
    QTextCursor cursor(creditText_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    picture_ = new Picture(QStringLiteral(":/assets/about.jpg"), Picture::Fit, this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(440, 0, 122, 169);

    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("Button1"));
    closeButton_->setGeometry(444, 261, 119, 28);
    closeButton_->setFont(fontWithHeight(QStringLiteral("MS Sans Serif"), 13, true));
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setDefault(true);
    closeButton_->setFocus();
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);  // Button1Click
}

void AboutBox::paintEvent(QPaintEvent*) {
    // With no frame from the window manager, the box draws its own edge.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // No cancel button and no system menu: Esc does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lunoris
