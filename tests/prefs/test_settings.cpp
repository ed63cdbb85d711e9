#include "core/cp1251.h"
#include "core/errors.h"
#include "core/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

using namespace lunoris;

namespace {

const QByteArray kDefaultFile =
    "0 1 -16777208 12632256 8388608 14 0 14 0 Times New Roman\r\n1 Times New Roman\r\n";

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LunorisError& error) {
        return errorBoxText(error.message());
    }
    return {};
}

// A file's permission bits, or -1 when it cannot be looked at.
int modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QString previous_;
    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void init() {
        previous_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(dir_->path());
    }
    void cleanup() {
        QDir::setCurrent(previous_);
        dir_.reset();
    }

    void defaultFile() {
        QCOMPARE(formatSettings(Preferences::defaults()), kDefaultFile);
        QCOMPARE(kDefaultFile.size(), 77);
    }

    void firstStartCreatesTheDefaults() {
        QDir().mkdir(QStringLiteral("basa"));  // the folder is written both ways
        Preferences prefs;
        LoadSettings(prefs);
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), kDefaultFile);
        Preferences expected = Preferences::defaults();
        expected.TextFontName = QStringLiteral(" Times New Roman");  // the writer's space
        expected.ButtonFontName = QStringLiteral(" Times New Roman");
        QCOMPARE(prefs, expected);
        QVERIFY(!QFileInfo::exists(QStringLiteral("BASA")));
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<int>>("numbers");  // the nine of line 1, then ButtonStyle
        QTest::addColumn<QString>("textFont");
        QTest::addColumn<QString>("buttonFont");
        QTest::newRow("canonical")
            << kDefaultFile << 0 << QList<int>{0, 1, -16777208, 12632256, 8388608, 14, 0, 14, 0, 1}
            << " Times New Roman"
            << " Times New Roman";
        QTest::newRow("spread over lines with tabs")
            << QByteArray(
                   "\t0\r\n 1\t-16777208\n\n12632256   8388608\r\n14\r\n\t0 14\n0 Arial\r\n"
                   "\r\n\t 3 Courier New\r\nignored\r\n")
            << 0 << QList<int>{0, 1, -16777208, 12632256, 8388608, 14, 0, 14, 0, 3} << " Arial"
            << " Courier New";
        QTest::newRow("name after four spaces")
            << QByteArray("0 1 2 3 4 5 0 6 0    Arial\r\n1 X\r\n") << 0
            << QList<int>{0, 1, 2, 3, 4, 5, 0, 6, 0, 1} << "    Arial"
            << " X";
        QTest::newRow("empty file")
            << QByteArray() << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << ""
            << "";
        QTest::newRow("short file")
            << QByteArray("1 2") << 0 << QList<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0} << ""
            << "";
        QTest::newRow("lone LF ends a name") << QByteArray("0 1 2 3 4 5 0 6 0 A\n7 B") << 0
                                             << QList<int>{0, 1, 2, 3, 4, 5, 0, 6, 0, 7} << " A"
                                             << " B";
        QTest::newRow("damaged number in line 1")
            << QByteArray("0 1 x 3 4 5 0 6 0 Arial\r\n2 Tahoma\r\n") << 106
            << QList<int>{0, 1, 0, 3, 4, 5, 0, 6, 0, 0} << " Arial"
            << "";
        QTest::newRow("damaged ButtonStyle")
            << QByteArray("0 1 2 3 4 5 0 6 0 Arial\r\n2a Tahoma\r\n") << 106
            << QList<int>{0, 1, 2, 3, 4, 5, 0, 6, 0, 0} << " Arial"
            << " Tahoma";
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648 1\r\n") << 106
                                        << QList<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0} << ""
                                        << "";
        QTest::newRow("32-bit limits")
            << QByteArray("-2147483648 2147483647 +5 0 0 0 0 0 0 N\r\n0 M\r\n") << 0
            << QList<int>{-2147483647 - 1, 2147483647, 5, 0, 0, 0, 0, 0, 0, 0} << " N"
            << " M";
    }
    void reading() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, textFont);
        QFETCH(QString, buttonFont);
        Preferences p;
        QCOMPARE(parseSettings(bytes, p), error);
        const QList<int> read = {p.AnimationOff,   p.CalendarStyle,       p.TextColour,
                                 p.TextAreaColour, p.ButtonCaptionColour, p.TextFontSize,
                                 p.TextFontStyle,  p.ButtonFontSize,      p.ButtonFontStyle,
                                 p.ButtonStyle};
        QCOMPARE(read, numbers);
        QCOMPARE(p.TextFontName, textFont);
        QCOMPARE(p.ButtonFontName, buttonFont);
    }

    void damagedFileIsReportedAfterReading() {
        QVERIFY(write(QStringLiteral("BASA/Save.Bmp"), "0 1 2 3 4 5 zz 6 0 Arial\r\n2 Tahoma\r\n"));
        Preferences prefs;
        QCOMPARE(errorOf([&] { LoadSettings(prefs); }), QStringLiteral("Invalid numeric input."));
        QCOMPARE(prefs.TextFontName, QStringLiteral(" Arial"));
        QCOMPARE(prefs.ButtonFontSize, 6);
        QCOMPARE(prefs.ButtonStyle, 0);
    }

    void cyrillicNamesRoundTrip() {
        QDir().mkdir(QStringLiteral("BASA"));
        Preferences prefs = Preferences::defaults();
        prefs.TextFontName = QStringLiteral("Шрифт Ёлки");
        prefs.ButtonFontName = QStringLiteral("Без засечек ");
        SaveSettings(prefs);
        const QByteArray bytes = read(QStringLiteral("BASA/Save.Bmp"));
        QVERIFY(bytes.contains(toCp1251(QStringLiteral(" Шрифт Ёлки\r\n"))));
        QVERIFY(bytes.endsWith(toCp1251(QStringLiteral("1 Без засечек \r\n"))));
        Preferences back;
        LoadSettings(back);
        QCOMPARE(back.TextFontName, QStringLiteral(" Шрифт Ёлки"));
        QCOMPARE(back.ButtonFontName, QStringLiteral(" Без засечек "));
    }

    void missingFolder() {
        Preferences prefs;
        QCOMPARE(errorOf([&] { LoadSettings(prefs); }), QStringLiteral("Invalid filename."));
        QCOMPARE(prefs, Preferences::defaults());
        QCOMPARE(errorOf([&] { SaveSettings(prefs); }), QStringLiteral("Invalid filename."));
        QVERIFY(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void fileWhereTheFolderShouldBe() {
        QVERIFY(write(QStringLiteral("basa"), "not a folder"));
        QCOMPARE(errorOf([] { SaveSettings(Preferences::defaults()); }),
                 QStringLiteral("Invalid filename."));
        QCOMPARE(read(QStringLiteral("basa")), QByteArray("not a folder"));
    }

    void unreadableFileIsReplacedByTheDefaults() {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), "1 1 1 1 1 1 1 1 1 X\r\n1 Y\r\n"));
        QFile::setPermissions(QStringLiteral("basa/Save.Bmp"), QFileDevice::WriteOwner);
        Preferences prefs;
        LoadSettings(prefs);
        QCOMPARE(prefs, Preferences::defaults());
        // Rewritten with the defaults; its mode is the user's and stays.
        QCOMPARE(modeOf(QStringLiteral("basa/Save.Bmp")), 0200);
        QFile::setPermissions(QStringLiteral("basa/Save.Bmp"), QFileDevice::ReadOwner);
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), kDefaultFile);
    }

    // A folder, a FIFO or a device where the file belongs cannot be opened, and is not replaced:
    // the start keeps the defaults and says the file cannot be made; nothing waits or reads on.
    void onlyAFileIsTheSettingsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "device";
    }
    void onlyAFileIsTheSettingsFile() {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QStringLiteral("basa")));
        const char* path = "basa/Save.Bmp";
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(QString::fromLatin1(path)));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path, 0644), 0);
        else
            QCOMPARE(::symlink("/dev/zero", path), 0);
        struct stat before;
        QCOMPARE(::lstat(path, &before), 0);

        Preferences prefs;
        QCOMPARE(errorOf([&] { LoadSettings(prefs); }), QStringLiteral("File access denied."));
        QCOMPARE(prefs, Preferences::defaults());
        QCOMPARE(errorOf([&] { SaveSettings(prefs); }), QStringLiteral("File access denied."));
        struct stat after;
        QCOMPARE(::lstat(path, &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(
            QDir(QStringLiteral("basa"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Save.Bmp")});
    }

    // A file larger than any settings file is damaged: it is not read on, the preferences keep
    // their start values, and the close writes them over it.
    void settingsFileHasACapacity() {
        QByteArray full = kDefaultFile;
        full += QByteArray(kSettingsCapacity - full.size(), 'x');  // ignored after line 2
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), full));
        Preferences prefs, expected;
        QCOMPARE(errorOf([&] { LoadSettings(prefs); }), QString());
        QCOMPARE(parseSettings(kDefaultFile, expected), 0);
        QCOMPARE(prefs, expected);

        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), full + 'x'));
        Preferences start;
        QCOMPARE(errorOf([&] { LoadSettings(start); }), QStringLiteral("Invalid numeric input."));
        QCOMPARE(start, Preferences());

        // A sparse gigabyte of NULs: refused after the first 64 KiB.
        QCOMPARE(::truncate("basa/Save.Bmp", qint64(1) << 30), 0);
        QCOMPARE(errorOf([&] { LoadSettings(start); }), QStringLiteral("Invalid numeric input."));
        QCOMPARE(start, Preferences());
        SaveSettings(start);
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), formatSettings(start));
    }

    void saveReplacesTheWholeFile() {
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), QByteArray(500, 'x')));
        SaveSettings(Preferences::defaults());
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), kDefaultFile);
        QCOMPARE(QDir(QStringLiteral("basa")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A user who keeps the settings elsewhere: the link stays, its target takes the settings,
    // and nothing is left beside either.
    void saveThroughASymbolicLink() {
        QVERIFY(write(QStringLiteral("kept/settings.txt"), "old\r\n"));
        QDir().mkdir(QStringLiteral("basa"));
        QVERIFY(
            QFile::link(QStringLiteral("../kept/settings.txt"), QStringLiteral("basa/Save.Bmp")));
        SaveSettings(Preferences::defaults());
        QVERIFY(QFileInfo(QStringLiteral("basa/Save.Bmp")).isSymLink());
        QCOMPARE(read(QStringLiteral("kept/settings.txt")), kDefaultFile);
        QCOMPARE(
            QDir(QStringLiteral("basa"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Save.Bmp")});
        QCOMPARE(QDir(QStringLiteral("kept")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.txt")});

        // A link whose target is still missing: the target is made.
        QVERIFY(QFile::remove(QStringLiteral("kept/settings.txt")));
        SaveSettings(Preferences::defaults());
        QVERIFY(QFileInfo(QStringLiteral("basa/Save.Bmp")).isSymLink());
        QCOMPARE(read(QStringLiteral("kept/settings.txt")), kDefaultFile);
    }

    void saveKeepsTheMode_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0664") << 0664;
        QTest::newRow("0604") << 0604;
    }
    void saveKeepsTheMode() {
        QFETCH(int, mode);
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), "old\r\n"));
        QCOMPARE(::chmod("basa/Save.Bmp", static_cast<mode_t>(mode)), 0);
        SaveSettings(Preferences::defaults());
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), kDefaultFile);
        QCOMPARE(modeOf(QStringLiteral("basa/Save.Bmp")), mode);
    }

    // A file given to another user (by root, who may) stays that user's; a read-only file
    // stays read-only. An ordinary user who may not write it gets "File access denied" instead:
    // the faults_unprivileged test.
    void rootKeepsOwnerAndReadOnlyMode() {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user and write a read-only file");
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), "old\r\n"));
        QCOMPARE(::chown("basa/Save.Bmp", 65534, 65534), 0);
        QCOMPARE(::chmod("basa/Save.Bmp", 0444), 0);
        SaveSettings(Preferences::defaults());
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), kDefaultFile);
        QCOMPARE(modeOf(QStringLiteral("basa/Save.Bmp")), 0444);
        struct stat st;
        QCOMPARE(::stat("basa/Save.Bmp", &st), 0);
        QCOMPARE(int(st.st_uid), 65534);
        QCOMPARE(int(st.st_gid), 65534);
    }

    // A save cut short leaves its temporary file; the next save clears it, but not one that
    // another copy of the program may be writing right now, nor anything not ours.
    void leftoversOfAnEarlierSaveGo() {
        QVERIFY(write(QStringLiteral("basa/Save.Bmp"), "old\r\n"));
        const QStringList names = {
            QStringLiteral(".Save.Bmp.0123abcd"), QStringLiteral(".Save.Bmp.89abcdef"),
            QStringLiteral(".Save.Bmp.notours1"), QStringLiteral(".Other.Bmp.0123abcd")};
        for (const QString& name : names)
            QVERIFY(write(QStringLiteral("basa/") + name, "partial"));
        const struct timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        for (const char* stale :
             {"basa/.Save.Bmp.0123abcd", "basa/.Save.Bmp.notours1", "basa/.Other.Bmp.0123abcd"})
            QCOMPARE(::utimes(stale, old), 0);
        SaveSettings(Preferences::defaults());
        QStringList left = QDir(QStringLiteral("basa")).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({".Other.Bmp.0123abcd", ".Save.Bmp.89abcdef",
                                    ".Save.Bmp.notours1", "Save.Bmp"}));
    }

    // Run in a tiny tmpfs of its own by the test_settings_full_disk test: a save that cannot be
    // written reports "Disk full." and leaves the previous file whole.
    void fullDisk() {
        const QByteArray dir = qgetenv("LUNORIS_FAULTS_DIR");
        if (dir.isEmpty() || qgetenv("LUNORIS_FAULTS_MODE") != "tmpfs")
            QSKIP("needs a tiny tmpfs: run through the test_settings_full_disk test");
        QDir::setCurrent(QString::fromLocal8Bit(dir));
        Preferences previous = Preferences::defaults();
        previous.TextFontName = QStringLiteral("Previous");
        QDir().mkdir(QStringLiteral("basa"));
        SaveSettings(previous);
        const QByteArray before = read(QStringLiteral("basa/Save.Bmp"));
        QVERIFY(!before.isEmpty());

        // Fill every block that is left.
        const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        const int small = ::write(fd, "f", 1);
        QCOMPARE(small, -1);
        QCOMPARE(errno, ENOSPC);
        ::close(fd);

        Preferences next = Preferences::defaults();
        next.TextFontName = QString(3000, QLatin1Char('n'));
        QCOMPARE(errorOf([&] { SaveSettings(next); }), QStringLiteral("Disk full."));
        QCOMPARE(read(QStringLiteral("basa/Save.Bmp")), before);
        QCOMPARE(QDir(QStringLiteral("basa")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
