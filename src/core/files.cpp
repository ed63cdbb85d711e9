#include "core/files.h"

#include "core/cp1251.h"
#include "core/errors.h"

#include <QDir>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace lunoris {

namespace {

bool exists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Writes all of bytes; 0, or the errno of the write that failed.
int writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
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

int openRegularFile(const QByteArray& path, int flags) {
    // Non-blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (err == 0)
        return fd;
    ::close(fd);
    errno = err;
    return -1;
}

namespace {

FileIdentity identityOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

}  // namespace

QByteArray readTextFile(const QString& relative, const FileIdentity* expected) {
    const int flags = expected ? O_NOFOLLOW : 0;
    int fd = openRegularFile(QFile::encodeName(relative), flags);
    QString full;
    if (fd < 0) {
        // Another letter case, or missing: match the names, and name the full path if it fails.
        full = resolvePath(relative);
        fd = openRegularFile(QFile::encodeName(full), flags);
        if (fd < 0)
            throw CannotOpenError(full, errno);
    }
    const auto fullPath = [&] { return full.isEmpty() ? resolvePath(relative) : full; };
    if (expected && identityOf(fd) != *expected) {
        ::close(fd);
        throw CannotOpenError(fullPath(), ENOENT);  // ours is gone; this one is someone else's
    }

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
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) == 0) {
        // A link goes, whatever it leads to; a file is ours to replace; anything else stays.
        if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
            throw InOutError::fromErrno(S_ISDIR(st.st_mode) ? EISDIR : EACCES, true);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            throw InOutError::fromErrno(errno, true);
    }
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw InOutError::fromErrno(errno, true);
    identity_ = identityOf(fd_);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(const QByteArray& bytes) {
    if (const int err = writeAll(fd_, bytes))
        throw InOutError::fromErrno(err, false);
}

void OutputFile::close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw InOutError::fromErrno(errno, false);
}

namespace {

// The file that path names once its symbolic links are followed: a save replaces that file and
// keeps the links that lead to it.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0)
            return path;  // not a link, or nothing there yet
        QByteArray next(target, n);
        if (!next.startsWith('/'))
            next.prepend(path.left(path.lastIndexOf('/') + 1));
        path = next;
    }
    throw InOutError::fromErrno(ELOOP, false);
}

// Our temporary files are named ".<file>.<8 hex digits>".
bool isOurTemporary(const QByteArray& entry, const QByteArray& name) {
    const QByteArray prefix = '.' + name + '.';
    if (entry.size() != prefix.size() + 8 || !entry.startsWith(prefix))
        return false;
    return std::all_of(entry.end() - 8, entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes what a save that was cut short (a crash, a power cut) left beside the file. A minute's
// grace spares the temporary file of another copy of the program saving at this moment.
void removeLeftovers(const QByteArray& dir, const QByteArray& name) {
    DIR* folder = ::opendir(dir.constData());
    if (!folder)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        if (!isOurTemporary(entry->d_name, name))
            continue;
        const QByteArray path = dir + '/' + entry->d_name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60)
            ::unlink(path.constData());
    }
    ::closedir(folder);
}

// Writes bytes over the file's old ones and then cuts it to their length. Room for a longer
// content is reserved before anything is written, so a full disk leaves the old content whole.
void writeInPlace(const QByteArray& target, const QByteArray& bytes) {
    // The links were followed already: one put in the file's place now is not.
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw InOutError::fromErrno(errno, true);
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EACCES;
    if (err == 0 && bytes.size() > st.st_size) {
        err = ::posix_fallocate(fd, 0, bytes.size());
        if (err == EOPNOTSUPP || err == EINVAL)
            err = 0;   // a file system that reserves nothing; the write itself will tell
        if (err != 0)  // back to the old size; the old bytes were not touched
            static_cast<void>(::ftruncate(fd, st.st_size) == 0);
    }
    if (err == 0)
        err = writeAll(fd, bytes);  // from the first byte: the file was just opened
    if (err == 0 && ::ftruncate(fd, bytes.size()) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        throw InOutError::fromErrno(err, false);
}

}  // namespace

void replaceFile(const QString& fullPath, const QByteArray& bytes) {
    const QByteArray target = followLinks(QFile::encodeName(fullPath));
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const QByteArray name = target.mid(slash + 1);

    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    // Only a file is replaced: a folder, a FIFO or a device in its place is not ours.
    if (existed && !S_ISREG(old.st_mode))
        throw InOutError::fromErrno(S_ISDIR(old.st_mode) ? EISDIR : EACCES, true);
    // A file the user made read-only stays as it is, as a write into it would leave it.
    if (existed && ::access(target.constData(), W_OK) != 0)
        throw InOutError::fromErrno(errno, true);
    removeLeftovers(dir, name);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp =
            dir + "/." + name + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno == EEXIST && attempt < 100))
            continue;
        // A folder that takes no new file (a shared installation whose settings file the user
        // may write): the file is written in place.
        if (existed && (errno == EACCES || errno == EPERM))
            return writeInPlace(target, bytes);
        throw InOutError::fromErrno(errno, true);
    }
    // The new file takes the old one's mode, owner and group. Where it cannot (another user's
    // file in a shared folder, a file system without modes) the old file is written in place
    // instead, so that it stays theirs and no more open than it was.
    if (existed &&
        (::fchmod(fd, old.st_mode & 07777) != 0 || ::fchown(fd, old.st_uid, old.st_gid) != 0)) {
        ::close(fd);
        ::unlink(temp.constData());
        return writeInPlace(target, bytes);
    }
    int err = writeAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        throw InOutError::fromErrno(err, false);
    }
}

}  // namespace lunoris
