#include "toolkit/clip_player.h"

#include "toolkit/files.h"

#include <QFile>
#include <QPainter>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace lunoris {

struct ClipPlayer::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    qint64 expectedFrames = 0;
    int intervalMs = 66;
    bool draining = false;
    bool broken = false;

    ~Decoder() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool open(const QByteArray& path) {
        const AVInputFormat* avi = av_find_input_format("avi");
        if (!avi || avformat_open_input(&format, path.constData(), avi, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return false;
        AVStream* video = format->streams[stream];
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, video->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet)
            return false;
        expectedFrames = video->nb_frames;
        AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            const double ms = 1000.0 * rate.den / rate.num;
            intervalMs = qBound(10, qRound(ms), 1000);
        }
        return true;
    }

    // The next frame as an image; false at the end of the clip or on damage (broken is set).
    bool next(QImage& image) {
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0)
                return convert(image);
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN)) {
                broken = true;
                return false;
            }
            if (draining)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0)
                broken = true;
            av_packet_unref(packet);
            if (broken)
                return false;
        }
    }

    bool convert(QImage& image) {
        const int width = frame->width;
        const int height = frame->height;
        if (width <= 0 || height <= 0) {
            broken = true;
            return false;
        }
        scaler = sws_getCachedContext(scaler, width, height,
                                      static_cast<AVPixelFormat>(frame->format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // swscale writes whole vector blocks: give it its own padded buffer.
        uint8_t* planes[4] = {};
        int strides[4] = {};
        if (!scaler || av_image_alloc(planes, strides, width, height + 1, AV_PIX_FMT_BGRA, 64) < 0) {
            broken = true;
            return false;
        }
        sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
        av_frame_unref(frame);
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; !image.isNull() && y < height; ++y)
            std::memcpy(image.scanLine(y), planes[0] + static_cast<qsizetype>(y) * strides[0],
                        static_cast<size_t>(width) * 4);
        av_freep(&planes[0]);
        if (image.isNull()) {
            broken = true;
            return false;
        }
        return true;
    }
};

ClipPlayer::ClipPlayer(QWidget* parent) : QWidget(parent) {
    connect(&timer_, &QTimer::timeout, this, &ClipPlayer::advance);
}

ClipPlayer::~ClipPlayer() = default;

bool ClipPlayer::open(const QString& relativePath) {
    close();
    av_log_set_level(AV_LOG_QUIET);
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->open(QFile::encodeName(resolvePath(relativePath))))
        return false;
    QImage first;
    if (!decoder->next(first))
        return false;
    frames_.append(first);
    timer_.setInterval(decoder->intervalMs);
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

void ClipPlayer::stop() { timer_.stop(); }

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
            decoder_->expectedFrames > 0 && frames_.size() < decoder_->expectedFrames;
        if (decoder_->broken || truncated) {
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
