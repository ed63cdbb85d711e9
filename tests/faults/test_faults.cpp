// Faults made real: a full disk, files that cannot be read, a file where a folder should be,
// huge and strange files. For each: the message, nothing lost, the program still usable.

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/report_text.h"
#include "core/settings_file.h"
#include "support/test_support.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using namespace lunoris;
using namespace lunoris::test;

namespace {

const QByteArray kDefaultFile =
    "0 1 -16777208 12632256 8388608 14 0 14 0 Times New Roman\r\n1 Times New Roman\r\n";

// Fills every block left on the file system of the current directory.
bool fillDisk() {
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// A file's permission bits, or -1 when it cannot be looked at.
int modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<TempCurrentDir> cwd_;

    QString data(const QString& relative) const {
        return cwd_->file(QStringLiteral("basa/") + relative);
    }
    std::unique_ptr<Started> start() { return startActiveWindow(cwd_->path()); }

private slots:
    void initTestCase() { setUpApplication(); }
    void init() {
        if (qEnvironmentVariableIsEmpty("LUNORIS_FAULTS_DIR"))
            cwd_ = std::make_unique<TempCurrentDir>();
    }
    void cleanup() { cwd_.reset(); }

    void fileWhereAFolderShouldBe() {
        auto started = start();
        QVERIFY(started);
        MainWindow& f = *started->form;
        pickDate(f, QDate(2010, 12, 5));
        const QByteArray before = viewBytes(f);
        QDir(data(QStringLiteral("Druid"))).removeRecursively();
        QVERIFY(writeFile(data(QStringLiteral("Druid")), "a file, not a folder"));
        QTest::keyClick(&f, Qt::Key_F4);
        QCOMPARE(started->dialogs.errors,
                 QStringList{QStringLiteral("Cannot open file \"%1\". Not a directory.")
                                 .arg(data(QStringLiteral("Druid/hornbeam.txt")))});
        QCOMPARE(viewBytes(f), before);
        QTest::keyClick(&f, Qt::Key_F3);  // still usable
        QCOMPARE(viewBytes(f), QByteArray("Zodiac/the Archer.txt\r\n"));
    }

    void everyByte() {
        auto started = start();
        QVERIFY(started);
        MainWindow& f = *started->form;
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QVERIFY(writeFile(data(QStringLiteral("Zodiac/Leo.txt")), all));
        pickDate(f, QDate(2012, 8, 1));
        QTest::keyClick(&f, Qt::Key_F9);
        QVERIFY(started->dialogs.errors.isEmpty());
        const QByteArray shown = normaliseLineEnds(all);
        QCOMPARE(f.session().scratchText(), shown);  // the scratch text holds every byte
        QCOMPARE(viewBytes(f),
                 characteristicBlock(f.session().birthDate(), f.session().signCaptions(),
                                     f.session().zodiacAttributes()) +
                     horoscopeBlock(shown));
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(viewBytes(f), shown);
    }

    void hugeHoroscopeFile() {
        auto started = start();
        QVERIFY(started);
        MainWindow& f = *started->form;
        pickDate(f, QDate(2012, 8, 1));
        const QByteArray before = viewBytes(f);
        {
            QFile huge(data(QStringLiteral("Zodiac/Leo.txt")));
            QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(huge.resize(100LL * 1024 * 1024));  // sparse: takes no room on the disk
        }
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(started->dialogs.errors, QStringList{"Text exceeds memo capacity."});
        QCOMPARE(viewBytes(f), before);
        QTest::keyClick(&f, Qt::Key_F9);  // the report stops at the same place
        QCOMPARE(started->dialogs.errors.size(), 2);
        QCOMPARE(viewBytes(f), before);
        QCOMPARE(readFile(cwd_->file(QStringLiteral("horoscope.Dat"))), before);
        QTest::keyClick(&f, Qt::Key_F5);  // still usable
        QCOMPARE(viewBytes(f), QByteArray("Floral/dog rose.txt\r\n"));
    }

    void garbageSettingsFile() {
        QVERIFY(fillDataFolder(cwd_->path()));
        QByteArray garbage(1024 * 1024, '\0');
        QRandomGenerator random(7);
        for (char& c : garbage)
            c = static_cast<char>(random.bounded(256));
        QVERIFY(writeFile(data(QStringLiteral("Save.Bmp")), garbage));
        auto started = startWindow();
        MainWindow& f = *started->form;
        QCOMPARE(started->dialogs.errors, QStringList{"Invalid numeric input."});
        pickDate(f, QDate(2016, 5, 5));  // usable
        QVERIFY(viewBytes(f).contains(cp1251(QStringLiteral("(5 мая 2016 г.)"))));
        f.show();
        QVERIFY(f.close());
        // The close writes the two lines of what was read; nothing of the garbage stays beyond
        // them.
        const QByteArray saved = readFile(data(QStringLiteral("Save.Bmp")));
        QCOMPARE(saved.count("\r\n"), 2);
        QVERIFY(saved.endsWith("\r\n"));
        Preferences back;
        QCOMPARE(parseSettings(saved.left(saved.indexOf("\r\n") + 2) + "0 x\r\n", back), 0);
    }

    // The cases below run from the faults wrappers, in a folder they prepared.

    void fullDisk() {
        const QString dir = qEnvironmentVariable("LUNORIS_FAULTS_DIR");
        if (dir.isEmpty() || qEnvironmentVariable("LUNORIS_FAULTS_MODE") != QLatin1String("tmpfs"))
            QSKIP("run through the faults_full_disk test");
        QDir::setCurrent(dir);
        QVERIFY(makeDataFolder(dir));
        QVERIFY(writeFile(dir + QStringLiteral("/basa/Zodiac/Leo.txt"), "Leo\r\n"));
        QVERIFY(writeFile(dir + QStringLiteral("/basa/Save.Bmp"), kDefaultFile));
        ScriptedDialogs dialogs;
        MainWindow f(dialogs);
        QVERIFY(showAndSettle(f));
        QVERIFY(QTest::qWaitForWindowActive(&f));
        pickDate(f, QDate(2012, 8, 1));
        const QByteArray before = viewBytes(f);
        QVERIFY(fillDisk());

        pickDate(f, QDate(2012, 8, 2));
        QCOMPARE(dialogs.errors, QStringList{"Disk full."});
        QCOMPARE(viewBytes(f), before);
        QCOMPARE(f.session().signCaptions().ZodiacSign, QStringLiteral("ЛЕВ"));
        QTest::keyClick(&f, Qt::Key_F3);  // reading still works
        QCOMPARE(viewBytes(f), QByteArray("Leo\r\n"));

        QVERIFY(!f.close());  // the save fails, the question is answered No
        QCOMPARE(dialogs.errors.last(), QStringLiteral("Disk full."));
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(readFile(dir + QStringLiteral("/basa/Save.Bmp")), kDefaultFile);

        QVERIFY(QFile::remove(QStringLiteral("filler")));
        QVERIFY(f.close());
        // No clip in this folder: the animation was turned off.
        QCOMPARE(readFile(dir + QStringLiteral("/basa/Save.Bmp")),
                 QByteArray(kDefaultFile).replace("0 1 ", "1 1 "));
    }

    void unreadableFiles() {
        const QString dir = qEnvironmentVariable("LUNORIS_FAULTS_DIR");
        if (dir.isEmpty() || qEnvironmentVariable("LUNORIS_FAULTS_MODE") != QLatin1String("user"))
            QSKIP("run through the faults_unprivileged test");
        if (::geteuid() == 0)
            QFAIL("must run as an unprivileged user");
        QDir::setCurrent(dir);
        QVERIFY(fillDataFolder(dir));
        QVERIFY(writeFile(dir + QStringLiteral("/basa/Save.Bmp"),
                          "1 2 3 4 5 6 0 7 0 Unreadable\r\n2 X\r\n"));
        QFile::setPermissions(dir + QStringLiteral("/basa/Save.Bmp"), QFileDevice::WriteOwner);
        QFile::setPermissions(dir + QStringLiteral("/basa/Zodiac/Leo.txt"),
                              QFileDevice::WriteOwner);

        ScriptedDialogs dialogs;
        MainWindow f(dialogs);
        // An unreadable settings file is replaced by the defaults; its mode is the user's.
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(modeOf(dir + QStringLiteral("/basa/Save.Bmp")), 0200);
        QFile::setPermissions(dir + QStringLiteral("/basa/Save.Bmp"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readFile(dir + QStringLiteral("/basa/Save.Bmp")), kDefaultFile);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        pickDate(f, QDate(2012, 8, 1));
        const QByteArray before = viewBytes(f);
        QTest::keyClick(&f, Qt::Key_F3);
        QCOMPARE(dialogs.errors,
                 QStringList{QStringLiteral("Cannot open file \"%1/basa/Zodiac/Leo.txt\". "
                                            "Permission denied.")
                                 .arg(dir)});
        QCOMPARE(viewBytes(f), before);

        // A current directory without write access: the report file cannot be created.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        pickDate(f, QDate(2012, 8, 2));
        QCOMPARE(dialogs.errors.last(), QStringLiteral("File access denied."));
        QCOMPARE(viewBytes(f), before);
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        pickDate(f, QDate(2012, 8, 3));  // usable again
        QVERIFY(viewBytes(f).contains(cp1251(QStringLiteral("(3 августа 2012 г.)"))));
        QVERIFY(f.close());
    }

    // A shared installation: the data folder belongs to someone else, the settings file to the
    // user. The save writes the file in place; a file the user made read-only stays as it is.
    void settingsOfAnOrdinaryUser() {
        const QString dir = qEnvironmentVariable("LUNORIS_FAULTS_DIR");
        if (dir.isEmpty() || qEnvironmentVariable("LUNORIS_FAULTS_MODE") != QLatin1String("user"))
            QSKIP("run through the faults_settings_unprivileged test");
        if (::geteuid() == 0)
            QFAIL("must run as an unprivileged user");
        QDir::setCurrent(dir);
        const QString settings = dir + QStringLiteral("/basa/Save.Bmp");
        Preferences changed = Preferences::defaults();
        changed.TextFontSize = 20;

        QVERIFY(writeFile(settings, kDefaultFile));
        const QFileDevice::Permissions readOnlyFolder =
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
            QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(dir + QStringLiteral("/basa"), readOnlyFolder));
        SaveSettings(changed);
        QCOMPARE(readFile(settings), formatSettings(changed));
        // The folder took no new file, so nothing was left in it either.
        QCOMPARE(QDir(dir + QStringLiteral("/basa")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Save.Bmp")});

        QVERIFY(QFile::setPermissions(dir + QStringLiteral("/basa"),
                                      readOnlyFolder | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QString error;
        try {
            SaveSettings(Preferences::defaults());
        } catch (const LunorisError& e) {
            error = errorBoxText(e.message());
        }
        QCOMPARE(error, QStringLiteral("File access denied."));
        QCOMPARE(readFile(settings), formatSettings(changed));
        QCOMPARE(modeOf(settings), 0404);

        // Another user's file that this one may write, in a folder this one may write: the new
        // file could not be given its owner, so the old one is written in place and stays theirs.
        const QString foreign = QDir(dir).filePath(QStringLiteral("../foreign/Save.Bmp"));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(foreign).constData(), &before), 0);
        QVERIFY(before.st_uid != ::geteuid());
        replaceFile(foreign, formatSettings(changed));
        QCOMPARE(readFile(foreign), formatSettings(changed));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(foreign).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(modeOf(foreign), 0666);
        QCOMPARE(QDir(QFileInfo(foreign).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Save.Bmp")});
    }

    // The settings file written in place on a full disk, in a folder that takes no new file: a
    // content that needs more room than the file has fails with "Disk full." and leaves the old
    // content readable; one that fits is written and the file cut to its length.
    void inPlaceSaveOnAFullDisk() {
        const QString dir = qEnvironmentVariable("LUNORIS_FAULTS_DIR");
        if (dir.isEmpty() ||
            qEnvironmentVariable("LUNORIS_FAULTS_MODE") != QLatin1String("tmpfs-user"))
            QSKIP("run through the faults_in_place_save_full_disk test");
        if (::geteuid() == 0)
            QFAIL("must run as an unprivileged user");
        QDir::setCurrent(dir);
        QVERIFY(QDir().mkdir(QStringLiteral("basa")));
        // A whole page of the file system: the old settings, then what a reader ignores.
        QByteArray old = kDefaultFile;
        old += QByteArray(4096 - old.size(), 'x');
        QVERIFY(writeFile(QStringLiteral("basa/Save.Bmp"), old));
        QCOMPARE(::chmod("basa", 0555), 0);
        QVERIFY(fillDisk());

        Preferences longer = Preferences::defaults();
        longer.TextFontName = QString(5000, QLatin1Char('n'));
        QString error;
        try {
            SaveSettings(longer);
        } catch (const LunorisError& e) {
            error = errorBoxText(e.message());
        }
        QCOMPARE(error, QStringLiteral("Disk full."));
        QCOMPARE(readFile(QStringLiteral("basa/Save.Bmp")), old);
        Preferences back, expected;
        LoadSettings(back);
        QCOMPARE(parseSettings(kDefaultFile, expected), 0);
        QCOMPARE(back, expected);

        Preferences shorter = Preferences::defaults();
        shorter.TextFontSize = 20;
        SaveSettings(shorter);
        QCOMPARE(readFile(QStringLiteral("basa/Save.Bmp")), formatSettings(shorter));
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
