#include "toolkit/files.h"

#include "toolkit/cp1251.h"
#include "toolkit/errors.h"

#include <QDir>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace lunoris {

namespace {

bool exists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case, or name itself.
QString matchEntry(const QString& dir, const QString& name) {
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

}  // namespace

QString resolvePath(const QString& relative) {
    // Names as written are the common case: one look at the whole path settles it.
    if (exists(QFile::encodeName(relative)))
        return QDir::currentPath() + QLatin1Char('/') + relative;
    QString path = QDir::currentPath();
    bool found = true;  // once a component is missing, the rest cannot be matched
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString candidate = path + QLatin1Char('/') + part;
        if (found && !exists(QFile::encodeName(candidate))) {
            const QString entry = matchEntry(path, part);
            candidate = path + QLatin1Char('/') + entry;
            found = entry != part;
        }
        path = candidate;
    }
    return path;
}

int readToEnd(int fd, QByteArray& bytes, qint64 limit, bool& tooLarge) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (bytes.size() + n > limit) {
            tooLarge = true;
            return 0;
        }
        bytes.append(buffer, n);
    }
}

QByteArray readTextFile(const QString& relative) {
    int fd = ::open(QFile::encodeName(relative).constData(), O_RDONLY | O_CLOEXEC);
    QString full;
    if (fd < 0) {
        // Another letter case, or missing: match the names, and name the full path if it fails.
        full = resolvePath(relative);
        fd = ::open(QFile::encodeName(full).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw CannotOpenError(full, errno);
    }
    const auto fullPath = [&] { return full.isEmpty() ? resolvePath(relative) : full; };

    // No fstat first: reading a folder fails with EISDIR and reading stops at the capacity, and
    // a date change reads several files.
    QByteArray bytes;
    bool tooLarge = false;
    const int err = readToEnd(fd, bytes, kTextCapacity, tooLarge);
    ::close(fd);
    if (err != 0)
        throw CannotOpenError(fullPath(), err);
    if (tooLarge)
        throw CapacityError();

    QByteArray text = normaliseLineEnds(bytes);
    if (text.size() > kTextCapacity)
        throw CapacityError();
    return text;
}

OutputFile::OutputFile(const QString& path) {
    fd_ =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw InOutError::fromErrno(errno, true);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno, false);
        }
        data += n;
        left -= n;
    }
}

void OutputFile::close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw InOutError::fromErrno(errno, false);
}

void replaceFile(const QString& fullPath, const QByteArray& bytes) {
    const QString dir = QFileInfo(fullPath).path();
    const QString name = QFileInfo(fullPath).fileName();
    QString temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = QStringLiteral("%1/.%2.%3")
                   .arg(dir, name)
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            throw InOutError::fromErrno(errno, true);
    }
    const QByteArray tempName = QFile::encodeName(temp);
    int err = 0;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && err == 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno != EINTR)
                err = errno;
            continue;
        }
        data += n;
        left -= n;
    }
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tempName.constData(), QFile::encodeName(fullPath).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tempName.constData());
        throw InOutError::fromErrno(err, false);
    }
}

}  // namespace lunoris
