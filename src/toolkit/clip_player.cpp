#include "toolkit/clip_player.h"

#include "toolkit/clip_decoder.h"
#include "toolkit/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>

namespace lunoris {

namespace {

using CreateDecoder = ClipDecoder* (*)();

// The decoder module is looked for beside the program, then in the build and install folders.
CreateDecoder decoderFactory() {
    static QLibrary module;  // stays loaded for the rest of the run
    static const CreateDecoder create = []() -> CreateDecoder {
        const QStringList folders = {QCoreApplication::applicationDirPath(),
                                     QStringLiteral(LUNORIS_CLIP_MODULE_BUILD_DIR),
                                     QStringLiteral(LUNORIS_CLIP_MODULE_INSTALL_DIR)};
        for (const QString& folder : folders) {
            module.setFileName(folder + QStringLiteral("/lunoris_clip"));
            if (module.load()) {
                if (auto create = reinterpret_cast<CreateDecoder>(
                        module.resolve("lunoris_create_clip_decoder")))
                    return create;
                module.unload();
            }
        }
        return nullptr;
    }();
    return create;
}

}  // namespace

ClipPlayer::ClipPlayer(QWidget* parent) : QWidget(parent) {
    connect(&timer_, &QTimer::timeout, this, &ClipPlayer::advance);
}

ClipPlayer::~ClipPlayer() = default;

bool ClipPlayer::open(const QString& relativePath) {
    close();
    // No file, no need for the decoder and the libraries behind it.
    const QString path = resolvePath(relativePath);
    if (QFileInfo(path).size() <= 0)
        return false;
    const CreateDecoder create = decoderFactory();
    if (!create)
        return false;
    std::unique_ptr<ClipDecoder> decoder(create());
    if (!decoder || !decoder->open(QFile::encodeName(path)))
        return false;
    QImage first;
    if (!decoder->next(first))
        return false;
    frames_.append(first);
    timer_.setInterval(decoder->frameIntervalMs());
    decoder_ = std::move(decoder);
    return true;
}

void ClipPlayer::play() {
    if (frames_.isEmpty())
        return;
    current_ = 0;
    timer_.start();
    update();
}

void ClipPlayer::stop() {
    timer_.stop();
}

void ClipPlayer::close() {
    timer_.stop();
    decoder_.reset();
    frames_.clear();
    complete_ = false;
    current_ = 0;
    update();
}

const QImage& ClipPlayer::currentImage() const {
    static const QImage none;
    return frames_.isEmpty() ? none : frames_.at(current_);
}

bool ClipPlayer::decodeNext() {
    QImage image;
    if (decoder_->next(image)) {
        frames_.append(image);
        return true;
    }
    return false;
}

void ClipPlayer::advance() {
    if (!complete_ && current_ + 1 >= frames_.size()) {
        if (decodeNext()) {
            ++current_;
            update();
            return;
        }
        // The first pass ends here: a clip that broke off or holds fewer frames than it
        // announces is not played on.
        const bool truncated =
            decoder_->expectedFrames() > 0 && frames_.size() < decoder_->expectedFrames();
        if (decoder_->broken() || truncated) {
            close();
            emit failed();
            return;
        }
        complete_ = true;
        decoder_.reset();
    }
    current_ = (current_ + 1) % static_cast<int>(frames_.size());
    update();
}

void ClipPlayer::paintEvent(QPaintEvent*) {
    const QImage& image = currentImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    QRect target(QPoint(0, 0), image.size());
    target.moveCenter(rect().center());
    painter.drawImage(target.topLeft(), image);
}

}  // namespace lunoris
