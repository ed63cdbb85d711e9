#pragma once

#include <QByteArray>
#include <QImage>

// Decodes the frames of an AVI clip. It lives in a module of its own (lunoris_clip) that the clip
// player loads when it first opens a clip, so that the program starts without the video
// libraries and their dependencies.
namespace lunoris {

class ClipDecoder {
public:
    virtual ~ClipDecoder() = default;
    // Opens a clip by its full path with the AVI reader; false when it is not a clip it can show.
    virtual bool open(const QByteArray& path) = 0;
    // The next frame; false at the end of the clip or on damage (see broken()).
    virtual bool next(QImage& image) = 0;
    virtual bool broken() const = 0;
    // The frame count the clip announces, or 0.
    virtual qint64 expectedFrames() const = 0;
    virtual int frameIntervalMs() const = 0;
};

}  // namespace lunoris

// The module's one entry point.
extern "C" lunoris::ClipDecoder* lunoris_create_clip_decoder();
