#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextEdit;

// The about box: the program's title, the credit and a notice that the program is free.
namespace lunoris {

class Picture;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The seventeen lines of the text.
    static QStringList textLines();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTextEdit* creditText_;
    Picture* picture_;
    QPushButton* closeButton_;
};

}  // namespace lunoris
