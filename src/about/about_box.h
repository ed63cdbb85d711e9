#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextEdit;

// The about box: the program's title, the credit and a notice that the program is free.
namespace lunoris {

class Picture;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // The seventeen lines of the text.
    static QStringList textLines();

    void Button1Click();

    QTextEdit* Memo1;
    Picture* Image1;
    QPushButton* Button1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lunoris
