#include "core/cp1251.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/horoscope_library.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lunoris;

namespace {

BirthDate date(int year, int month, int day) {
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
            static_cast<std::uint16_t>(day)};
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

Q_DECLARE_METATYPE(HoroscopeSystem)
Q_DECLARE_METATYPE(LoadTarget)

class TestLibrary : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString previous_;

private slots:
    void init() {
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void cleanup() { QDir::setCurrent(previous_); }

    void selection_data() {
        QTest::addColumn<HoroscopeSystem>("system");
        QTest::addColumn<LoadTarget>("target");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("files");
        const auto V = LoadTarget::View;
        const auto S = LoadTarget::Scratch;
        const QDate march15(1980, 3, 15);
        QTest::newRow("japanese 1980")
            << HoroscopeSystem::Japanese << V << march15 << QStringList{"basa/japan/monkey.txt"};
        QTest::newRow("chinese 1980")
            << HoroscopeSystem::Chinese << S << march15 << QStringList{"basa/China/monkey.txt"};
        QTest::newRow("zodiac 15 March")
            << HoroscopeSystem::Zodiac << V << march15 << QStringList{"basa/Zodiac/Pisces.txt"};
        QTest::newRow("druid 15 March")
            << HoroscopeSystem::Druid << V << march15 << QStringList{"basa/Druid/linden.txt"};
        QTest::newRow("floral 15 March")
            << HoroscopeSystem::Floral << V << march15 << QStringList{"basa/Floral/lily.txt"};
        const QDate leap(2024, 2, 29);
        QTest::newRow("zodiac 29 Feb")
            << HoroscopeSystem::Zodiac << S << leap << QStringList{"basa/Zodiac/Pisces.txt"};
        QTest::newRow("druid 29 Feb")
            << HoroscopeSystem::Druid << S << leap << QStringList{"basa/Druid/pine.txt"};
        QTest::newRow("floral 29 Feb")
            << HoroscopeSystem::Floral << V << leap << QStringList{"basa/Floral/mimosa.txt"};
        for (LoadTarget target : {V, S}) {
            const char* family = target == V ? "show" : "report";
            QTest::addRow("oak %s", family)
                << HoroscopeSystem::Druid << target << QDate(2001, 3, 21)
                << QStringList{"basa/Druid/oak.txt"};
            QTest::addRow("birch %s", family)
                << HoroscopeSystem::Druid << target << QDate(2001, 6, 24)
                << QStringList{"basa/Druid/birch.txt"};
            QTest::addRow("22 Sep %s", family)
                << HoroscopeSystem::Druid << target << QDate(2001, 9, 22)
                << QStringList{"basa/Druid/linden.txt"};
            QTest::addRow("20 Dec %s", family)
                << HoroscopeSystem::Druid << target << QDate(2001, 12, 20)
                << QStringList{"basa/Druid/fig.txt"};
            QTest::addRow("23 Dec %s", family)
                << HoroscopeSystem::Druid << target << QDate(2001, 12, 23)
                << QStringList{"basa/Druid/apple.txt"};
        }
        QTest::newRow("23 Sep show") << HoroscopeSystem::Druid << V << QDate(2001, 9, 23)
                                     << QStringList{"basa/Druid/olive.txt"};
        QTest::newRow("23 Sep report")
            << HoroscopeSystem::Druid << S << QDate(2001, 9, 23)
            << QStringList{"basa/Druid/linden.txt", "basa/Druid/olive.txt"};
        QTest::newRow("21 Dec show") << HoroscopeSystem::Druid << V << QDate(2001, 12, 21)
                                     << QStringList{"basa/Druid/beech.txt"};
        QTest::newRow("21 Dec report") << HoroscopeSystem::Druid << S << QDate(2001, 12, 21)
                                       << QStringList{"basa/Druid/fig.txt", "basa/Druid/beech.txt"};
        QTest::newRow("22 Dec show") << HoroscopeSystem::Druid << V << QDate(2001, 12, 22)
                                     << QStringList{"basa/Druid/beech.txt"};
        QTest::newRow("22 Dec report")
            << HoroscopeSystem::Druid << S << QDate(2001, 12, 22)
            << QStringList{"basa/Druid/apple.txt", "basa/Druid/beech.txt"};
        QTest::newRow("31 Dec 2003") << HoroscopeSystem::Japanese << V << QDate(2003, 12, 31)
                                     << QStringList{"basa/japan/ewe.txt"};
        QTest::newRow("1 Jan 2004") << HoroscopeSystem::Japanese << V << QDate(2004, 1, 1)
                                    << QStringList{"basa/japan/monkey.txt"};
        QTest::newRow("twins") << HoroscopeSystem::Zodiac << V << QDate(2004, 6, 1)
                               << QStringList{"basa/Zodiac/the Twins.txt"};
        QTest::newRow("water lily") << HoroscopeSystem::Floral << V << QDate(2004, 7, 5)
                                    << QStringList{"basa/Floral/water lily.txt"};
    }
    void selection() {
        QFETCH(HoroscopeSystem, system);
        QFETCH(LoadTarget, target);
        QFETCH(QDate, day);
        QFETCH(QStringList, files);
        QCOMPARE(horoscopeFiles(system, date(day.year(), day.month(), day.day()), target), files);
    }

    void ninetyFourFiles() {
        const QStringList files = allHoroscopeFiles();
        QCOMPARE(files.size(), 94);
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 94);
    }

    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF alone") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR alone") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("mixed") << QByteArray("\n\r\r\n\n\r") << QByteArray("\r\n\r\n\r\n\r\n\r\n");
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("no line end") << QByteArray("\xc0\xe1") << QByteArray("\xc0\xe1");
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(normaliseLineEnds(bytes), text);
        QVERIFY(write(QStringLiteral("basa/f.txt"), bytes));
        QCOMPARE(readTextFile(QStringLiteral("basa/f.txt")), text);
    }

    void everyByteSurvivesDecoding() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QCOMPARE(toCp1251(fromCp1251(all)), all);
        QCOMPARE(fromCp1251("\xc4\xe0\xf2\xe0"), QStringLiteral("Дата"));
    }

    void codePageAgreesWithTheSystemConverter() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QStringDecoder decoder("windows-1251");
        QCOMPARE(fromCp1251(all), decoder.decode(all));

        QString every;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (!QChar::isSurrogate(c))
                every.append(QChar(char16_t(c)));
        }
        every += QStringLiteral("\U0001F600 \U000E0041 \U0001D173 end");
        QStringEncoder encoder("windows-1251");
        QCOMPARE(toCp1251(every), QByteArray(encoder.encode(every)));
        // A surrogate without its pair is a character outside the code page too.
        QCOMPARE(toCp1251(QString(QChar(0xD800)) + u'a' + QChar(0xDC00)), QByteArray("\x1a"
                                                                                     "a\x1a"));
    }

    // Which bytes are taken for UTF-8: strict UTF-8 only, and only with something beyond ASCII.
    void utf8IsToldApart_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("ASCII") << QByteArray("abc\r\n") << false;
        QTest::newRow("the mark alone") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("the mark before Windows-1251")
            << QByteArray("\xEF\xBB\xBF\xD0\xFB\xE1\xFB") << true;
        QTest::newRow("Russian, UTF-8") << QStringLiteral("Рыбы").toUtf8() << true;
        QTest::newRow("Russian, Windows-1251") << QByteArray("\xD0\xFB\xE1\xFB") << false;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("overlong") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("cut short") << QByteArray("abc\xD0") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    }
    void utf8IsToldApart() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QCOMPARE(isUtf8Text(bytes), utf8);
        const QString expected =
            !utf8 ? fromCp1251(bytes)
                  : QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        QCOMPARE(decodeText(bytes), expected);
        if (!utf8)
            QCOMPARE(textAsCp1251(bytes), bytes);  // byte for byte
    }

    void namesMatchWithoutRegardToCase() {
        QVERIFY(write(QStringLiteral("basa/zodiac/pisces.TXT"), "fish\r\n"));
        QCOMPARE(readTextFile(QStringLiteral("BASA/Zodiac/Pisces.txt")), QByteArray("fish\r\n"));
        QCOMPARE(resolvePath(QStringLiteral("Basa/ZODIAC/Pisces.txt")),
                 QDir::currentPath() + QStringLiteral("/basa/zodiac/pisces.TXT"));
        // An exact name wins over a name that differs in case.
        QVERIFY(write(QStringLiteral("basa/zodiac/Pisces.txt"), "exact\r\n"));
        QCOMPARE(readTextFile(QStringLiteral("basa/zodiac/Pisces.txt")), QByteArray("exact\r\n"));
    }

    void cannotOpenNamesTheFullPath() {
        QDir().mkpath(QStringLiteral("basa/Zodiac"));
        try {
            readTextFile(QStringLiteral("basa/Zodiac/the Archer.txt"));
            QFAIL("no error");
        } catch (const CannotOpenError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Cannot open file \"%1/basa/Zodiac/the Archer.txt\". "
                                    "No such file or directory")
                         .arg(QDir::currentPath()));
        }
    }

    // What stands where a text belongs is refused at once: nothing waits for a writer or reads
    // without end.
    void onlyFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("fifo") << "fifo"
                              << "Permission denied";
        QTest::newRow("link to /dev/zero") << "device"
                                           << "Permission denied";
        QTest::newRow("link loop") << "loop"
                                   << "Too many levels of symbolic links";
    }
    void onlyFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(QString, description);
        QVERIFY(QDir().mkpath(QStringLiteral("basa/Druid")));
        const QByteArray path = "basa/Druid/oak.txt";
        ::unlink(path.constData());  // the row before left its own
        ::rmdir(path.constData());
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(QString::fromLatin1(path)));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        else if (kind == QLatin1String("device"))
            QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
        else
            QCOMPARE(::symlink("oak.txt", path.constData()), 0);
        try {
            readTextFile(QString::fromLatin1(path));
            QFAIL("no error");
        } catch (const CannotOpenError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Cannot open file \"%1/basa/Druid/oak.txt\". %2")
                         .arg(QDir::currentPath(), description));
        }
    }

    // The report's read-back takes only the file it wrote.
    void readBackOfOneFile() {
        QVERIFY(write(QStringLiteral("mine.txt"), "mine\n"));
        QVERIFY(write(QStringLiteral("other.txt"), "other\n"));
        QCOMPARE(::symlink("mine.txt", "link.txt"), 0);
        const auto identity = [](const char* path) {
            struct stat st;
            ::stat(path, &st);
            return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
        };
        const FileIdentity mine = identity("mine.txt");
        QCOMPARE(readTextFile(QStringLiteral("mine.txt"), &mine), QByteArray("mine\r\n"));
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, readTextFile(QStringLiteral("other.txt"), &mine));
        QVERIFY_THROWS_EXCEPTION(CannotOpenError, readTextFile(QStringLiteral("link.txt"), &mine));
    }

    void capacity() {
        QVERIFY(write(QStringLiteral("full.txt"), QByteArray(kTextCapacity, 'x')));
        QCOMPARE(readTextFile(QStringLiteral("full.txt")).size(), kTextCapacity);
        QVERIFY(write(QStringLiteral("over.txt"), QByteArray(kTextCapacity + 1, 'x')));
        QVERIFY_THROWS_EXCEPTION(CapacityError, readTextFile(QStringLiteral("over.txt")));
        // Line ends that grow the text past the capacity are refused as well.
        QVERIFY(write(QStringLiteral("grows.txt"), QByteArray(kTextCapacity / 2 + 1, '\n')));
        QVERIFY_THROWS_EXCEPTION(CapacityError, readTextFile(QStringLiteral("grows.txt")));
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"
