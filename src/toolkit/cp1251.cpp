#include "toolkit/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lunoris {

// One converter each for the whole run: the code page keeps no state between texts.
QString fromCp1251(const QByteArray& bytes) {
    static QStringDecoder decoder("windows-1251");
    decoder.resetState();
    return decoder.decode(bytes);
}

QByteArray toCp1251(const QString& text) {
    static QStringEncoder encoder("windows-1251");
    encoder.resetState();
    return encoder.encode(text);
}

QByteArray normaliseLineEnds(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    qsizetype extra = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            else
                ++extra;
        } else if (c == '\n') {
            ++extra;
        }
    }
    if (extra == 0)
        return bytes;

    QByteArray out;
    out.reserve(n + extra);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out.append("\r\n", 2);
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace lunoris
