#include "gui/about_box.h"
#include "media/picture.h"
#include "support/test_support.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

using namespace lunoris;
using namespace lunoris::test;

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setUpApplication(); }

    void content() {
        AboutBox box;
        const auto* credit = control<QTextEdit>(box, "Memo1");
        auto* picture = control<Picture>(box, "Image1");
        const auto* closeButton = control<QPushButton>(box, "Button1");
        QCOMPARE(box.windowTitle(), QStringLiteral("О создателе"));
        QCOMPARE(box.size(), QSize(563, 290));
        QCOMPARE(credit->geometry(), QRect(1, 0, 440, 289));
        QCOMPARE(picture->geometry(), QRect(440, 0, 122, 169));
        QCOMPARE(closeButton->geometry(), QRect(444, 261, 119, 28));
        QCOMPARE(closeButton->text(), QStringLiteral("Закрыть"));
        QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(box.windowFlags() & Qt::WindowSystemMenuHint));
        // No title bar asked for: a window manager that draws one draws its buttons on it.
        QVERIFY(box.windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(!(box.windowFlags() & (Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint)));
        QVERIFY(credit->isReadOnly());
        QCOMPARE(credit->focusPolicy(), Qt::NoFocus);
        QCOMPARE(credit->palette().color(QPalette::Base), QColor(0x80, 0, 0));
        QCOMPARE(credit->palette().color(QPalette::Text), QColor(0, 0xFF, 0));
        QVERIFY(credit->font().bold());

        const QStringList lines = AboutBox::textLines();
        QCOMPARE(lines.size(), 17);
        QCOMPARE(credit->toPlainText(), lines.join(QLatin1Char('\n')));
        QVERIFY(lines[0].isEmpty());
        QCOMPARE(lines[2], QString(66, QLatin1Char('-')));
        QCOMPARE(lines[3], QStringLiteral("\"ЛУНОРИС\""));
        QVERIFY(lines[4].startsWith(QStringLiteral("версия от ")));
        QCOMPARE(lines[5], QString(66, QLatin1Char('-')));
        QCOMPARE(lines[6], QStringLiteral("автор программы"));
        QCOMPARE(lines[7], lines[7].toUpper());
        QVERIFY(lines[8].startsWith(QStringLiteral("email: ")));
        QCOMPARE(lines[9], QString(50, QLatin1Char('-')));
        QVERIFY(lines[10].contains(QStringLiteral("  ")));
        QVERIFY(lines[11].endsWith(QLatin1Char(' ')));
        QCOMPARE(lines[12], QStringLiteral("каих бы то нибыло проблем в результате ее "));
        QCOMPARE(lines[13], QStringLiteral("использования"));
        QVERIFY(lines[14].isEmpty());
        QVERIFY(lines[15].endsWith(QLatin1Char(' ')));
        for (QTextBlock block = credit->document()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(!picture->image().isNull());
    }

    // The box opens modally from the help menu; Enter or Space closes it, Esc does not.
    void opensAndCloses_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void opensAndCloses() {
        QFETCH(int, key);
        TempCurrentDir cwd;
        QVERIFY(fillDataFolder(cwd.path()));
        auto started = startWindow();
        MainWindow& f = *started->form;
        AboutBox box(&f);
        auto* closeButton = control<QPushButton>(box, "Button1");
        f.setAboutBox(&box);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.move(f.pos() + QPoint(-37, 23));         // the box follows the window wherever it stands
        for (int round = 0; round < 2; ++round) {  // a second opening shows the same
            bool escKept = false;
            bool focused = false;
            bool active = false;
            QPoint offCentre;
            QTimer::singleShot(0, &box, [&] {
                active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; });
                // Centred over the main window, every time.
                offCentre = box.frameGeometry().center() - f.frameGeometry().center();
                focused = closeButton->hasFocus();
                QTest::keyClick(&box, Qt::Key_Escape);
                escKept = box.isVisible();
                // While the box is open, the main window's keys do nothing.
                QTest::keyClick(&box, Qt::Key_F7);
                QTest::keyClick(closeButton, static_cast<Qt::Key>(key));
            });
            // A key that goes astray leaves the box open: it is closed after a while, and the
            // test fails at once instead of waiting for its time limit.
            bool stuck = false;
            QTimer watchdog;
            watchdog.setSingleShot(true);
            connect(&watchdog, &QTimer::timeout, &box, [&] {
                stuck = true;
                box.reject();
            });
            watchdog.start(10000);
            action(f, "N22")->trigger();
            watchdog.stop();
            QVERIFY2(!stuck, "the box did not close");
            QVERIFY(active);
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
            QVERIFY(escKept);
            QVERIFY(focused);
            QVERIFY(!box.isVisible());
            QCOMPARE(f.session().marks()[0], 0);
            QCOMPARE(control<QTextEdit>(box, "Memo1")->toPlainText(),
                     AboutBox::textLines().join(QLatin1Char('\n')));
        }
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
