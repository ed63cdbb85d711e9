#include "core/settings_file.h"

#include "core/cp1251.h"
#include "core/errors.h"
#include "core/files.h"

#include <QFile>

#include <unistd.h>
#include <cerrno>
#include <limits>

namespace lunoris {

const QString kSettingsPath = QStringLiteral("BASA/Save.Bmp");

Preferences Preferences::defaults() {
    Preferences p;
    p.ButtonStyle = 1;
    p.CalendarStyle = 1;
    p.TextColour = kWindowTextColour;
    p.TextAreaColour = 12632256;      // silver
    p.ButtonCaptionColour = 8388608;  // navy
    p.TextFontSize = 14;
    p.ButtonFontSize = 14;
    p.TextFontName = QStringLiteral("Times New Roman");
    p.ButtonFontName = QStringLiteral("Times New Roman");
    p.TextFontStyle = 0;
    p.ButtonFontStyle = 0;
    p.AnimationOff = 0;
    return p;
}

QByteArray formatSettings(const Preferences& p) {
    QByteArray out;
    const auto number = [&](std::int32_t value) { out += QByteArray::number(value) + ' '; };
    number(p.AnimationOff);
    number(p.CalendarStyle);
    number(p.TextColour);
    number(p.TextAreaColour);
    number(p.ButtonCaptionColour);
    number(p.TextFontSize);
    number(p.TextFontStyle);
    number(p.ButtonFontSize);
    number(p.ButtonFontStyle);
    out += toCp1251(p.TextFontName) + "\r\n";
    number(p.ButtonStyle);
    out += toCp1251(p.ButtonFontName) + "\r\n";
    return out;
}

namespace {

// Reads numbers and names the way the settings were always read: numbers skip any blanks and
// line ends, names take the rest of the current line.
class SettingsReader {
public:
    explicit SettingsReader(const QByteArray& bytes) : bytes_(bytes) {}

    int error() const { return error_; }

    void number(std::int32_t& field) {
        const qsizetype n = bytes_.size();
        while (pos_ < n && static_cast<unsigned char>(bytes_[pos_]) <= 32)
            ++pos_;
        if (pos_ >= n) {
            field = 0;
            return;
        }
        const qsizetype start = pos_;
        while (pos_<n&& static_cast<unsigned char>(bytes_[pos_])> 32)
            ++pos_;
        std::int32_t value = 0;
        if (parse(bytes_.mid(start, pos_ - start), value))
            field = value;
        else if (error_ == 0)
            error_ = InOutError::InvalidNumericInput;
    }

    void name(QString& field) {
        const qsizetype n = bytes_.size();
        const qsizetype start = pos_;
        while (pos_ < n && bytes_[pos_] != '\n' &&
               !(bytes_[pos_] == '\r' && pos_ + 1 < n && bytes_[pos_ + 1] == '\n'))
            ++pos_;
        field = fromCp1251(bytes_.mid(start, pos_ - start));
    }

private:
    static bool parse(const QByteArray& token, std::int32_t& value) {
        qsizetype i = 0;
        bool negative = false;
        if (token[0] == '+' || token[0] == '-') {
            negative = token[0] == '-';
            ++i;
        }
        if (i >= token.size())
            return false;
        std::int64_t magnitude = 0;
        for (; i < token.size(); ++i) {
            const char c = token[i];
            if (c < '0' || c > '9')
                return false;
            magnitude = magnitude * 10 + (c - '0');
            if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
                return false;
        }
        const std::int64_t result = negative ? -magnitude : magnitude;
        if (result > std::numeric_limits<std::int32_t>::max())
            return false;
        value = static_cast<std::int32_t>(result);
        return true;
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    int error_ = 0;
};

// Reads the file whole; false when it cannot be opened. tooLarge is set past kSettingsCapacity.
bool readFile(const QString& fullPath, QByteArray& bytes, int& err, bool& tooLarge) {
    const int fd = openRegularFile(QFile::encodeName(fullPath));
    if (fd < 0)
        return false;
    err = readToEnd(fd, bytes, kSettingsCapacity, tooLarge);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return true;
}

}  // namespace

int parseSettings(const QByteArray& bytes, Preferences& p) {
    SettingsReader reader(bytes);
    reader.number(p.AnimationOff);
    reader.number(p.CalendarStyle);
    reader.number(p.TextColour);
    reader.number(p.TextAreaColour);
    reader.number(p.ButtonCaptionColour);
    reader.number(p.TextFontSize);
    reader.number(p.TextFontStyle);
    reader.number(p.ButtonFontSize);
    reader.number(p.ButtonFontStyle);
    reader.name(p.TextFontName);
    if (reader.error() != 0)
        return reader.error();
    reader.number(p.ButtonStyle);
    reader.name(p.ButtonFontName);
    return reader.error();
}

void LoadSettings(Preferences& prefs) {
    QString path = resolvePath(kSettingsPath);
    QByteArray bytes;
    int err = 0;
    bool tooLarge = false;
    if (!readFile(path, bytes, err, tooLarge)) {
        prefs = Preferences::defaults();
        replaceFile(path, formatSettings(prefs));
        // Read what was just written; a file that still cannot be read keeps the defaults
        // instead of being created again and again.
        path = resolvePath(kSettingsPath);
        if (!readFile(path, bytes, err, tooLarge))
            return;
    }
    if (err != 0)
        throw InOutError::fromErrno(err, false);
    if (tooLarge)
        throw InOutError(InOutError::InvalidNumericInput);
    if (const int code = parseSettings(bytes, prefs))
        throw InOutError(code);
}

void SaveSettings(const Preferences& prefs) {
    replaceFile(resolvePath(kSettingsPath), formatSettings(prefs));
}

}  // namespace lunoris
