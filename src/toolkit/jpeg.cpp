#include "toolkit/jpeg.h"

#include "toolkit/errors.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace lunoris {

namespace {

// libjpeg ends the process on an error unless error_exit returns elsewhere: jump back to the
// decoder with the library's own message.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings about recoverable damage stay quiet

// Everything that lives across setjmp is plain data owned outside the jumping function.
struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager errors;
    QImage image;
};

bool decode(Decoder& d, const QByteArray& bytes) {
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = onError;
    d.errors.base.output_message = onMessage;
    if (setjmp(d.errors.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    d.image = QImage(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height),
                     QImage::Format_RGB888);
    if (d.image.isNull()) {
        std::snprintf(d.errors.message, sizeof d.errors.message, "picture too large");
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

}  // namespace

QImage decodeJpeg(const QByteArray& bytes) {
    if (bytes.isEmpty())
        throw LunorisError(QStringLiteral("JPEG error: empty picture"));
    Decoder decoder{};
    if (!decode(decoder, bytes))
        throw LunorisError(
            QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(decoder.errors.message)));
    return decoder.image;
}

QImage loadJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotOpenError(path, file.errorString());
    return decodeJpeg(file.readAll());
}

}  // namespace lunoris
