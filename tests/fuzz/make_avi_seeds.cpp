// Writes the seed clips of fuzz_avi: small clips of every kind the reader plays.
//
// Usage: make_avi_seeds FOLDER   (the committed seeds are in tests/fuzz/corpus/avi)

#include "support/avi_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

using namespace lunoris::test;

namespace {

const QList<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 30, 40),
                              qRgb(20, 160, 60), qRgb(30, 60, 220)};

QImage frame(const AviFormat& f, int k) {
    QImage image(f.width, f.height, QImage::Format_Indexed8);
    image.setColorTable(kPalette);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x)
            image.scanLine(y)[x] = uchar(y < f.height / 2 ? x / 4 % 5 : (x / 3 + y + k) % 5);
    }
    if (f.codec == AviCodec::Rgb8 || f.codec == AviCodec::Rle8)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

bool write(const QString& folder, const char* name, AviFormat f, int frames, bool withIndex,
           bool dropSecond = false) {
    f.palette = kPalette;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    AviWriter writer(buffer, f);
    for (int k = 0; k < frames; ++k) {
        if (dropSecond && k == 1)
            writer.addRawFrame(QByteArray());
        else
            writer.addFrame(frame(f, k));
    }
    writer.finish(withIndex);
    QFile out(QDir(folder).filePath(QString::fromLatin1(name)));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(bytes.size()));
    return true;
}

AviFormat format(AviCodec codec, int width, int height) {
    AviFormat f;
    f.codec = codec;
    f.width = width;
    f.height = height;
    f.jpegQuality = 50;
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    AviFormat topDown = format(AviCodec::Rgb24, 13, 7);
    topDown.topDown = true;
    AviFormat audio32 = format(AviCodec::Rgb32, 6, 5);
    audio32.audioFirst = true;
    AviFormat audioRle = format(AviCodec::Rle8, 40, 9);
    audioRle.audioFirst = true;
    AviFormat slow = format(AviCodec::Rgb8, 9, 4);
    slow.rate = 30000;
    slow.scale = 1001;
    const bool ok =
        write(folder, "rgb8", format(AviCodec::Rgb8, 13, 7), 3, true) &&
        write(folder, "rgb8_ntsc_rate_no_index", slow, 2, false) &&
        write(folder, "rgb24_top_down", topDown, 2, true) &&
        write(folder, "rgb24_dropped_frame_no_index", format(AviCodec::Rgb24, 5, 3), 3, false,
              true) &&
        write(folder, "rgb32_behind_audio", audio32, 2, true) &&
        write(folder, "rle8", format(AviCodec::Rle8, 40, 9), 4, true) &&
        write(folder, "rle8_behind_audio_no_index", audioRle, 3, false) &&
        write(folder, "rle8_larger_than_the_box", format(AviCodec::Rle8, 200, 60), 2, true) &&
        write(folder, "mjpeg", format(AviCodec::Mjpeg, 16, 8), 2, true) &&
        write(folder, "mjpeg_no_index", format(AviCodec::Mjpeg, 24, 16), 2, false) &&
        write(folder, "mjpeg_larger_than_the_box", format(AviCodec::Mjpeg, 352, 64), 1, true);
    return ok ? 0 : 1;
}
