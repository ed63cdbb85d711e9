// Writes a Motion-JPEG AVI clip of moving colour waves, as large a clip as a user might put in
// place of the title clip.
//
// Usage: bench_make_clip OUT.avi [WIDTH HEIGHT SECONDS FPS]   (default 640 480 10 25)

#include "support/avi_writer.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUT.avi [WIDTH HEIGHT SECONDS FPS]\n", argv[0]);
        return 2;
    }
    const int width = argc == 6 ? std::atoi(argv[2]) : 640;
    const int height = argc == 6 ? std::atoi(argv[3]) : 480;
    const int seconds = argc == 6 ? std::atoi(argv[4]) : 10;
    const int fps = argc == 6 ? std::atoi(argv[5]) : 25;

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    lunoris::test::AviFormat format;
    format.codec = lunoris::test::AviCodec::Mjpeg;
    format.width = width;
    format.height = height;
    format.rate = quint32(fps);
    format.jpegQuality = 85;
    lunoris::test::AviWriter writer(out, format);
    QImage frame(width, height, QImage::Format_RGB32);
    for (int i = 0; i < seconds * fps; ++i) {
        const double t = double(i) / fps;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const double u = x / 40.0;
                const double v = y / 30.0;
                const int r = int(127 + 127 * std::sin(u + t * 1.3));
                const int g = int(127 + 127 * std::sin(v * 1.7 - t + std::sin(u * 0.5)));
                const int b = int(127 + 127 * std::sin((u + v) * 0.8 + t * 2.1));
                // A fine texture, so that the frames compress as a real scene does.
                const int grain = ((x * 7 + y * 13 + i * 5) % 17) - 8;
                row[x] = qRgb(qBound(0, r + grain, 255), qBound(0, g + grain, 255),
                              qBound(0, b - grain, 255));
            }
        }
        writer.addFrame(frame);
    }
    writer.finish();
    std::printf("%s: %dx%d, %d frames, %lld bytes\n", argv[1], width, height, seconds * fps,
                static_cast<long long>(out.size()));
    return 0;
}
