// The rules of a horoscope session, without a window: the date characteristic, the combined
// report through its file, the marks with their boxes, menu ticks and guards, what a report that
// fails part-way leaves, the hints and the preferences.

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/horoscope_session.h"
#include "core/report_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lunoris;

namespace {

constexpr auto J = HoroscopeSystem::Japanese;
constexpr auto C = HoroscopeSystem::Chinese;
constexpr auto Z = HoroscopeSystem::Zodiac;
constexpr auto D = HoroscopeSystem::Druid;
constexpr auto F = HoroscopeSystem::Floral;

using Flags = HoroscopeSession::Flags;

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The view's text as Windows-1251 bytes; its line ends are CR LF, as the file held them.
QByteArray viewBytes(const HoroscopeSession& session) {
    return toCp1251(session.viewText());
}

QByteArray block(const char* text) {
    return horoscopeBlock(QByteArray(text));
}

}  // namespace

class TestSession : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString previous_;

    // A data folder whose 94 files each hold "<folder>/<name>" and CR LF.
    bool fill() {
        for (const QString& file : allHoroscopeFiles()) {
            if (!write(file, file.mid(5).toLatin1() + "\r\n"))
                return false;
        }
        return true;
    }
    static bool reportFileExists() { return QFileInfo::exists(QStringLiteral("horoscope.Dat")); }

private slots:
    void init() {
        previous_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(dir_->path());
        QVERIFY(fill());
    }
    void cleanup() {
        QDir::setCurrent(previous_);
        dir_.reset();
    }

    void dateCharacteristic() {
        HoroscopeSession session;
        QCOMPARE(session.animalPicture(), -1);  // nothing before the first date
        session.setDate(QDate(2003, 9, 27));
        const SignCaptions& c = session.signCaptions();
        QCOMPARE(c.YearAnimalGenitive, QStringLiteral("КОЗЫ (ОВЦЫ)"));
        QCOMPARE(c.YearAnimalNominative, QStringLiteral("КОЗА (ОВЦА)"));
        QCOMPARE(c.ZodiacSign, QStringLiteral("ВЕСЫ"));
        QCOMPARE(c.DruidTree, QStringLiteral("ОРЕШНИК"));
        QCOMPARE(c.Flower, QStringLiteral("ВЕРЕСК"));
        QCOMPARE(session.animalPicture(), 11);  // the ram
        QCOMPARE(session.zodiacPicture(), 9);   // Libra
        QCOMPARE(session.birthDate().Day, 27);
        QVERIFY(session.viewText().startsWith(QString(68, QLatin1Char('-'))));
        QVERIFY(session.viewText().contains(QStringLiteral("(27 сентября 2003 г.)")));
    }

    void workedExample() {
        QVERIFY(write(QStringLiteral("horoscope.Dat"), "left over from before"));
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 15));
        const QByteArray characteristic = characteristicBlock(
            session.birthDate(), session.signCaptions(), session.zodiacAttributes());
        QCOMPARE(viewBytes(session), characteristic);
        QVERIFY(characteristic.contains(toCp1251(QStringLiteral("правящая планета :  Нептун"))));
        QVERIFY(!reportFileExists());  // overwritten, read back and deleted

        QVERIFY(write(QStringLiteral("basa/japan/monkey.txt"), "monkey\r\nsecond line\r\n"));
        QVERIFY(write(QStringLiteral("basa/Druid/linden.txt"), "linden"));
        session.setBoxTicked(J, true);
        session.chooseMarkItem(D);
        QCOMPARE(viewBytes(session),
                 characteristic + block("monkey\r\nsecond line\r\n") + block("linden"));
        QCOMPARE(session.scratchText(), QByteArray("linden"));
        QVERIFY(!reportFileExists());
    }

    // Whatever has the report file's name is never written through: a link goes and its target
    // stays as it was; a folder or a FIFO is not ours to replace, and the report says it cannot
    // make its file.
    void reportFileIsAlwaysANewFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("symbolic link to a file") << "symlink" << QString();
        QTest::newRow("hard link to a text") << "hardlink" << QString();
        QTest::newRow("dangling link") << "dangling" << QString();
        QTest::newRow("link to a folder") << "linkToFolder" << QString();
        QTest::newRow("folder") << "folder"
                                << "File access denied";
        QTest::newRow("fifo") << "fifo"
                              << "File access denied";
    }
    void reportFileIsAlwaysANewFile() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QVERIFY(write(QStringLiteral("outside/precious.txt"), "precious\r\n"));
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 14));
        session.setBoxTicked(J, true);
        const QByteArray text = read(QStringLiteral("basa/japan/monkey.txt"));
        if (kind == QLatin1String("symlink"))
            QCOMPARE(::symlink("outside/precious.txt", "horoscope.Dat"), 0);
        else if (kind == QLatin1String("hardlink"))
            QCOMPARE(::link("basa/japan/monkey.txt", "horoscope.Dat"), 0);
        else if (kind == QLatin1String("dangling"))
            QCOMPARE(::symlink("outside/made.txt", "horoscope.Dat"), 0);
        else if (kind == QLatin1String("linkToFolder"))
            QCOMPARE(::symlink("outside", "horoscope.Dat"), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(QStringLiteral("horoscope.Dat")));
        else
            QCOMPARE(::mkfifo("horoscope.Dat", 0644), 0);

        QString message;
        try {
            session.setDate(QDate(1980, 3, 15));
        } catch (const InOutError& e) {
            message = e.message();
        }
        QCOMPARE(message, error);
        if (error.isEmpty()) {
            QVERIFY(viewBytes(session).endsWith(block("japan/monkey.txt\r\n")));
            QVERIFY(!QFileInfo(QStringLiteral("horoscope.Dat")).isSymLink());
            QVERIFY(!reportFileExists());
        } else {
            QVERIFY(QFileInfo::exists(QStringLiteral("horoscope.Dat")));  // left as it was
        }
        QCOMPARE(read(QStringLiteral("outside/precious.txt")), QByteArray("precious\r\n"));
        QCOMPARE(read(QStringLiteral("basa/japan/monkey.txt")), text);
        QCOMPARE(
            QDir(QStringLiteral("outside"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("precious.txt")});
    }

    // The report follows the marks in the systems' order, whatever order they were marked in;
    // a date change keeps the marks.
    void marksInTheSystemsOrder() {
        HoroscopeSession session;
        session.setDate(QDate(2024, 2, 29));
        for (HoroscopeSystem s : {F, Z, C})
            session.setBoxTicked(s, true);
        session.setDate(QDate(2024, 2, 29));
        QCOMPARE(session.marks(), (Flags{0, 1, 1, 0, 1}));
        QCOMPARE(viewBytes(session),
                 characteristicBlock(session.birthDate(), session.signCaptions(),
                                     session.zodiacAttributes()) +
                     block("China/dragon.txt\r\n") + block("Zodiac/Pisces.txt\r\n") +
                     block("Floral/mimosa.txt\r\n"));
    }

    // Ticking a box flips its mark, runs the report, ticks the menu item and sets the add-all
    // text; the menu item acts exactly as a click on the box; a box set to the state it has
    // changes nothing.
    void boxesItemsAndTheAddAllText() {
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 15));
        int reports = session.viewRevision();
        session.setBoxTicked(J, true);
        QCOMPARE(session.viewRevision(), ++reports);
        QVERIFY(session.boxTicked(J) && session.itemTicked(J));
        QCOMPARE(session.marks(), (Flags{1, 0, 0, 0, 0}));
        session.setBoxTicked(J, true);
        QCOMPARE(session.viewRevision(), reports);

        session.chooseMarkItem(J);
        QVERIFY(!session.boxTicked(J) && !session.itemTicked(J));
        QCOMPARE(session.marks()[0], 0);

        for (HoroscopeSystem s : {J, C, Z, D})
            session.chooseMarkItem(s);
        QCOMPARE(session.addAllText(), QStringLiteral("Добавить все гороскопы"));
        session.setBoxTicked(F, true);  // the fifth of five
        QCOMPARE(session.addAllText(), QStringLiteral("Удалить все гороскопы"));
        session.setBoxTicked(C, false);
        QCOMPARE(session.addAllText(), QStringLiteral("Добавить все гороскопы"));
    }

    // Add-all marks every system and runs the report once; again, it unmarks every one.
    void addAllRunsTheReportOnce() {
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 15));
        session.setBoxTicked(Z, true);  // some marked: add-all still marks all five
        const int before = session.viewRevision();
        session.toggleAllMarks();
        QCOMPARE(session.viewRevision(), before + 1);
        QCOMPARE(session.marks(), (Flags{1, 1, 1, 1, 1}));
        QCOMPARE(session.guards(), (Flags{0, 0, 0, 0, 0}));
        for (HoroscopeSystem s : kSystems)
            QVERIFY(session.boxTicked(s) && session.itemTicked(s));
        QCOMPARE(session.addAllText(), QStringLiteral("Удалить все гороскопы"));
        QCOMPARE(viewBytes(session).count(kSeparatorLine), 12);

        session.toggleAllMarks();
        QCOMPARE(session.viewRevision(), before + 2);
        QCOMPARE(session.marks(), (Flags{0, 0, 0, 0, 0}));
        for (HoroscopeSystem s : kSystems)
            QVERIFY(!session.boxTicked(s) && !session.itemTicked(s));
        QCOMPARE(session.addAllText(), QStringLiteral("Добавить все гороскопы"));
        QCOMPARE(viewBytes(session),
                 characteristicBlock(session.birthDate(), session.signCaptions(),
                                     session.zodiacAttributes()));
    }

    // A report that stops on a missing file: the new date's signs stay, the view keeps its
    // text, the file keeps the blocks written before, the scratch text its last load.
    void missingFileMidReport() {
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 14));
        session.setBoxTicked(J, true);
        session.setBoxTicked(Z, true);
        const QString before = session.viewText();
        QVERIFY(QFile::remove(QStringLiteral("basa/Zodiac/Pisces.txt")));
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, session.setDate(QDate(1980, 3, 15)));
        QCOMPARE(session.signCaptions().ZodiacSign, QStringLiteral("РЫБЫ"));
        QCOMPARE(session.birthDate().Day, 15);
        QCOMPARE(session.viewText(), before);
        QCOMPARE(read(QStringLiteral("horoscope.Dat")),
                 characteristicBlock(session.birthDate(), session.signCaptions(),
                                     session.zodiacAttributes()) +
                     block("japan/monkey.txt\r\n"));
        QCOMPARE(session.scratchText(), QByteArray("japan/monkey.txt\r\n"));
        QString message;
        try {
            session.setDate(QDate(1980, 3, 15));
        } catch (const CannotOpenError& error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Cannot open file \"%1/basa/Zodiac/Pisces.txt\". %2")
                              .arg(QDir::currentPath(), systemErrorText(ENOENT)));
    }

    // A toggle whose report fails keeps the flipped mark and the box, but not the menu tick
    // and the add-all text; an add-all whose report fails keeps its guards up, so a click on a
    // box changes the box alone, until a report runs to its end.
    void failingReportsKeepWhatWasDone() {
        HoroscopeSession session;
        session.setDate(QDate(1980, 3, 15));
        QVERIFY(QFile::remove(QStringLiteral("basa/Floral/lily.txt")));
        for (HoroscopeSystem s : {J, C, Z, D})
            session.setBoxTicked(s, true);
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, session.setBoxTicked(F, true));
        QCOMPARE(session.marks(), (Flags{1, 1, 1, 1, 1}));
        QVERIFY(session.boxTicked(F));
        QVERIFY(!session.itemTicked(F));
        QCOMPARE(session.addAllText(), QStringLiteral("Добавить все гороскопы"));

        session.setBoxTicked(F, false);  // unmarks Floral, and the report runs to its end
        QCOMPARE(session.marks(), (Flags{1, 1, 1, 1, 0}));
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, session.toggleAllMarks());
        QCOMPARE(session.marks(), (Flags{1, 1, 1, 1, 1}));
        QCOMPARE(session.guards(), (Flags{1, 1, 1, 1, 1}));
        QVERIFY(session.itemTicked(F));
        QCOMPARE(session.addAllText(), QStringLiteral("Добавить все гороскопы"));

        const int reports = session.viewRevision();
        session.setBoxTicked(C, false);
        QVERIFY(!session.boxTicked(C));
        QCOMPARE(session.marks()[1], 1);
        QCOMPARE(session.viewRevision(), reports);
        // Once the guards fall, the box's state and its mark differ until the next click.
        session.setBoxTicked(F, false);  // guarded too
        QVERIFY(write(QStringLiteral("basa/Floral/lily.txt"), "lily\r\n"));
        session.setDate(QDate(1980, 3, 16));
        QCOMPARE(session.guards(), (Flags{0, 0, 0, 0, 0}));
        QCOMPARE(session.markedHint(), QStringLiteral("Показать отмеченные гороскопы"));
    }

    // On 23 September the report reads linden.txt, then olive.txt, and keeps the olive; the
    // show command reads olive.txt alone. A missing linden.txt stops the report there.
    void druidDoubleDates() {
        HoroscopeSession session;
        session.setDate(QDate(2001, 9, 23));
        session.setBoxTicked(D, true);
        QVERIFY(viewBytes(session).contains(block("Druid/olive.txt\r\n")));
        QCOMPARE(session.scratchText(), QByteArray("Druid/olive.txt\r\n"));

        QVERIFY(QFile::remove(QStringLiteral("basa/Druid/linden.txt")));
        session.showHoroscope(D);
        QCOMPARE(viewBytes(session), QByteArray("Druid/olive.txt\r\n"));
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, session.showCombinedReport());
        QCOMPARE(viewBytes(session), QByteArray("Druid/olive.txt\r\n"));
        QVERIFY(reportFileExists());
    }

    void hints() {
        HoroscopeSession session;
        session.setDate(QDate(2016, 4, 1));
        QCOMPARE(session.showHint(J), QStringLiteral("Год: ОБЕЗЬЯНЫ"));
        QCOMPARE(session.showHint(C), QStringLiteral("Год: ОБЕЗЬЯНЫ"));
        QCOMPARE(session.showHint(Z), QStringLiteral("Созвездие: ОВЕН"));
        QCOMPARE(session.showHint(D),
                 QStringLiteral("Дерево: ") + session.signCaptions().DruidTree);
        QCOMPARE(session.showHint(F), QStringLiteral("Цветок: ") + session.signCaptions().Flower);
        QCOMPARE(session.boxHint(D), QStringLiteral("Добавить гороскоп друидов"));
        QCOMPARE(session.markedHint(), QStringLiteral("Показать характеристику даты"));
        session.setBoxTicked(D, true);
        QCOMPARE(session.boxHint(D), QStringLiteral("Удалить гороскоп друидов"));
        QCOMPARE(session.boxHint(J), QStringLiteral("Добавить японский гороскоп"));
        QCOMPARE(session.markedHint(), QStringLiteral("Показать отмеченные гороскопы"));
    }

    void preferences() {
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"),
                      "0 1 255 0 0 14 0 14 0     Arial\r\n1  Times New Roman\r\n"));
        HoroscopeSession session;
        session.loadPreferences();
        QCOMPARE(session.preferences().TextFontName,
                 QStringLiteral("     Arial"));  // and the blank
        session.trimFontNames();
        QCOMPARE(session.preferences().TextFontName, QStringLiteral("Arial"));
        QCOMPARE(session.preferences().ButtonFontName, QStringLiteral("Times New Roman"));
        // The stored text colour colours the view, not the printout, until it is chosen.
        QCOMPARE(session.printColour(), kWindowTextColour);
        session.setTextColour(16711680);
        QCOMPARE(session.printColour(), 16711680);
        session.setTextFont(12, QStringLiteral("DejaVu Serif"), 3);
        session.setButtonFont(9, QStringLiteral("DejaVu Sans"), -1);  // a style it cannot name
        session.setButtonStyle(7);
        session.savePreferences();
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")),
                 QByteArray("0 1 16711680 0 0 12 3 9 0 DejaVu Serif\r\n7 DejaVu Sans\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
