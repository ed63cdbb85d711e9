// Fuzzes the loader of the horoscope texts: line ends, the code page and readTextFile.
//
// For every input:
// - normaliseLineEnds leaves no lone CR and no lone LF, keeps every other byte in order, makes
//   one CR LF of every line end (CR LF, lone CR, lone LF) and changes nothing the second time;
// - Windows-1251 decoding gives one character per byte and encoding gives the bytes back;
// - readTextFile of a file holding the input returns the input with its line ends normalised.
//
// An input starting with the two bytes FF FE is read as a large file instead: a signed 32-bit
// little-endian offset follows, and the file is the rest of the input repeated to
// kTextCapacity + offset bytes (files beyond the capacity are sparse, only their start is
// written). readTextFile must raise CapacityError exactly when the file or its normalised text
// exceeds kTextCapacity, without reading such a file into memory (libFuzzer's -rss_limit_mb
// catches that).
#include "toolkit/cp1251.h"
#include "toolkit/errors.h"
#include "toolkit/files.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kFileName[] = "fuzz.txt";

void dump(const char* what, const QByteArray& bytes) {
    const QByteArray head = bytes.left(512);
    std::fprintf(stderr, "%s (%lld bytes)%s: %s\n", what, static_cast<long long>(bytes.size()),
                 head.size() < bytes.size() ? ", first 512" : "",
                 head.toPercentEncoding(" ").constData());
}

[[noreturn]] void fail(const char* property, const QByteArray& input) {
    std::fprintf(stderr, "\nPROPERTY FAILED: %s\n", property);
    dump("input", input);
    std::abort();
}

[[noreturn]] void failSystem(const char* call) {
    std::fprintf(stderr, "%s: %s\n", call, std::strerror(errno));
    std::abort();
}

QByteArray withoutLineEnds(const QByteArray& bytes) {
    QByteArray rest = bytes;
    rest.replace('\r', QByteArray()).replace('\n', QByteArray());
    return rest;
}

// CR LF, a lone CR and a lone LF each end one line.
qsizetype lineEnds(const QByteArray& bytes) {
    return bytes.count('\n') + bytes.count('\r') - bytes.count("\r\n");
}

void checkNormalised(const QByteArray& input, const QByteArray& original, const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            fail("no lone CR after normalising", input);
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            fail("no lone LF after normalising", input);
    }
    if (withoutLineEnds(text) != withoutLineEnds(original))
        fail("normalising keeps every other byte in order", input);
    if (text.count("\r\n") != lineEnds(original))
        fail("normalising makes one CR LF of every line end", input);
}

void writeFile(const QByteArray& bytes, qint64 size) {
    const int fd = ::open(kFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        failSystem("open");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0)
            failSystem("write");
        done += n;
    }
    if (size > bytes.size() && ::ftruncate(fd, size) != 0)
        failSystem("ftruncate");
    if (::close(fd) != 0)
        failSystem("close");
}

// The text of the file, or a null array for CapacityError.
QByteArray readBack(const QByteArray& input) {
    try {
        QByteArray text = lunoris::readTextFile(QString::fromLatin1(kFileName));
        if (text.isNull())
            text = QByteArray("");  // an empty text is not a capacity error
        return text;
    } catch (const lunoris::CapacityError&) {
        return {};
    } catch (const lunoris::LunorisError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        fail("readTextFile reads a file it can open", input);
    }
}

void checkSmall(const QByteArray& input) {
    const QByteArray text = lunoris::normaliseLineEnds(input);
    checkNormalised(input, input, text);
    if (lunoris::normaliseLineEnds(text) != text)
        fail("normalising twice changes nothing", input);

    const QString decoded = lunoris::fromCp1251(input);
    if (decoded.size() != input.size())
        fail("Windows-1251 decodes one character per byte", input);
    if (lunoris::toCp1251(decoded) != input)
        fail("Windows-1251 decoding then encoding gives the bytes back", input);

    writeFile(input, input.size());
    const QByteArray read = readBack(input);
    if (read != text) {
        dump("read", read);
        dump("expected", text);
        fail("readTextFile returns the file with its line ends normalised", input);
    }
}

void checkLarge(const QByteArray& input) {
    std::uint32_t bits = 0;
    for (int i = 5; i >= 2; --i)
        bits = bits << 8 | static_cast<std::uint8_t>(input[i]);
    const auto offset = static_cast<std::int32_t>(bits);
    const qint64 size = std::max<qint64>(0, lunoris::kTextCapacity + offset);
    QByteArray pattern = input.mid(6);
    if (pattern.isEmpty())
        pattern = "x";
    // Past the capacity only a start is written; the rest is a hole that costs no disk.
    const qint64 written = size > lunoris::kTextCapacity ? std::min<qint64>(size, 1 << 16) : size;
    QByteArray content = pattern.repeated(written / pattern.size() + 1);
    content.truncate(written);
    writeFile(content, size);

    const QByteArray read = readBack(input);
    if (size > lunoris::kTextCapacity) {
        if (!read.isNull())
            fail("a file larger than kTextCapacity raises CapacityError", input);
        return;
    }
    const QByteArray text = lunoris::normaliseLineEnds(content);
    if (text.size() > lunoris::kTextCapacity) {
        if (!read.isNull())
            fail("a text that grows beyond kTextCapacity raises CapacityError", input);
        return;
    }
    if (read.isNull())
        fail("a text within kTextCapacity raises no CapacityError", input);
    if (read != text)
        fail("readTextFile returns the large file with its line ends normalised", input);
    checkNormalised(input, content, read);
}

}  // namespace

// Every run works in a folder of its own under TMPDIR, since readTextFile reads relative paths.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QByteArray dir = qgetenv("TMPDIR");
    if (dir.isEmpty())
        dir = "/tmp";
    dir += "/lunoris-fuzz-text.XXXXXX";
    if (!::mkdtemp(dir.data()))
        failSystem("mkdtemp");
    if (!QDir::setCurrent(QString::fromLocal8Bit(dir)))
        failSystem("chdir");
    static QByteArray folder = dir;
    std::atexit([] {
        ::unlink(kFileName);
        ::rmdir(folder.constData());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (input.size() >= 6 && input.startsWith("\xFF\xFE"))
        checkLarge(input);
    else
        checkSmall(input);
    return 0;
}
