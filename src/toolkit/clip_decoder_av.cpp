// The clip decoder over FFmpeg's libraries, built as the module lunoris_clip.

#include "toolkit/clip_decoder.h"

#include <QtGlobal>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace lunoris {

namespace {

class AvClipDecoder final : public ClipDecoder {
public:
    ~AvClipDecoder() override {
        sws_freeContext(scaler_);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    bool open(const QByteArray& path) override {
        const AVInputFormat* avi = av_find_input_format("avi");
        if (!avi || avformat_open_input(&format_, path.constData(), avi, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(format_, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder)
            return false;
        AVStream* video = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(decoder);
        if (!codec_ || avcodec_parameters_to_context(codec_, video->codecpar) < 0 ||
            avcodec_open2(codec_, decoder, nullptr) < 0)
            return false;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_)
            return false;
        expectedFrames_ = video->nb_frames;
        const AVRational rate =
            video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            intervalMs_ = qBound(10, qRound(1000.0 * rate.den / rate.num), 1000);
        return true;
    }

    bool next(QImage& image) override {
        for (;;) {
            const int received = avcodec_receive_frame(codec_, frame_);
            if (received == 0)
                return convert(image);
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN)) {
                broken_ = true;
                return false;
            }
            if (draining_)
                return false;
            if (av_read_frame(format_, packet_) < 0) {
                draining_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_ && avcodec_send_packet(codec_, packet_) < 0)
                broken_ = true;
            av_packet_unref(packet_);
            if (broken_)
                return false;
        }
    }

    bool broken() const override { return broken_; }
    qint64 expectedFrames() const override { return expectedFrames_; }
    int frameIntervalMs() const override { return intervalMs_; }

private:
    bool convert(QImage& image) {
        const int width = frame_->width;
        const int height = frame_->height;
        if (width <= 0 || height <= 0) {
            broken_ = true;
            return false;
        }
        scaler_ = sws_getCachedContext(scaler_, width, height,
                                       static_cast<AVPixelFormat>(frame_->format), width, height,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // swscale writes whole vector blocks: give it its own padded buffer.
        uint8_t* planes[4] = {};
        int strides[4] = {};
        if (!scaler_ ||
            av_image_alloc(planes, strides, width, height + 1, AV_PIX_FMT_BGRA, 64) < 0) {
            broken_ = true;
            return false;
        }
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, height, planes, strides);
        av_frame_unref(frame_);
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; !image.isNull() && y < height; ++y)
            std::memcpy(image.scanLine(y), planes[0] + static_cast<qsizetype>(y) * strides[0],
                        static_cast<size_t>(width) * 4);
        av_freep(&planes[0]);
        if (image.isNull()) {
            broken_ = true;
            return false;
        }
        return true;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    qint64 expectedFrames_ = 0;
    int intervalMs_ = 66;
    bool draining_ = false;
    bool broken_ = false;
};

}  // namespace

}  // namespace lunoris

extern "C" Q_DECL_EXPORT lunoris::ClipDecoder* lunoris_create_clip_decoder() {
    av_log_set_level(AV_LOG_QUIET);
    return new lunoris::AvClipDecoder;
}
