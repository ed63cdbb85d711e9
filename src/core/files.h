#pragma once

#include <QByteArray>
#include <QString>

// Files addressed relative to the current directory. Each component of a path is matched
// without regard to case when the exact name is absent, so "BASA" and "basa" are one folder and
// data copied from a case-blind file system works.
namespace lunoris {

// The full path of a relative path ("basa/Zodiac/Pisces.txt") against the current directory.
QString resolvePath(const QString& relative);

// The largest text a text view holds, in bytes.
constexpr qint64 kTextCapacity = 16 * 1024 * 1024;

// Opens a file for reading without waiting on it: a folder, a FIFO, a device or a socket where a
// file belongs is refused at once (errno EISDIR for a folder, EACCES for the rest), so a planted
// pipe or /dev/zero can neither block nor feed the program. Returns the descriptor, or -1 with
// errno set. flags are added to the open's (O_NOFOLLOW, say).
int openRegularFile(const QByteArray& path, int flags = 0);

// Which file a descriptor or a name reaches, to tell a file from one put in its place.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Reads a text file whole, with every line end made CR LF. Throws CannotOpenError when the file
// cannot be opened or read, CapacityError when the text exceeds kTextCapacity. With expected set,
// only that very file is read (no link followed): any other is as good as missing.
QByteArray readTextFile(const QString& relative, const FileIdentity* expected = nullptr);

// Reads an open file to its end, or until it holds more than limit bytes (then tooLarge is set).
// Returns 0, or the errno of a failed read.
int readToEnd(int fd, QByteArray& bytes, qint64 limit, bool& tooLarge);

// A new file of ours, written with plain system calls so that every failure keeps its errno.
// Whatever entry had the name goes first: a link is removed, never written through, and an entry
// that cannot be removed or is not a file to replace (a folder, a FIFO) is the create's error.
// Throws InOutError; always closes what it opened.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    FileIdentity identity() const { return identity_; }
    void write(const QByteArray& bytes);
    void close();

private:
    int fd_ = -1;
    FileIdentity identity_;
};

// Replaces a file's content: written beside it and renamed over it, so a failing write leaves the
// old file whole. A symbolic link is followed and kept; the file keeps its mode and owner; a file
// the user may not write, and anything that is not a file (a folder, a FIFO, a device), stay as
// they are. Where the folder takes no new file, or the new file could not be given the old one's
// mode or owner, the file is written in place: over its old bytes, never emptied first, so a
// write that fails for want of space leaves the old content. What an earlier save cut short left
// beside the file goes. Throws InOutError.
void replaceFile(const QString& fullPath, const QByteArray& bytes);

}  // namespace lunoris
