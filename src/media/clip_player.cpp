#include "media/clip_player.h"

#include "core/files.h"
#include "media/avi_clip.h"

#include <QEvent>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

#include <unistd.h>

namespace lunoris {

ClipPlayer::ClipPlayer(QWidget* parent) : QWidget(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ClipPlayer::tick);
}

ClipPlayer::~ClipPlayer() = default;

bool ClipPlayer::open(const QString& relativePath) {
    close();
    // A FIFO or a device named like the clip is no clip: refused before it could block.
    const int fd = openRegularFile(QFile::encodeName(resolvePath(relativePath)));
    if (fd < 0)
        return false;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    auto clip = std::make_unique<AviClip>();
    QImage first;
    if (!clip->open(std::move(file)) || !clip->decode(0, size(), first))
        return false;
    box_ = size();
    // A kept frame costs its pixels and a picture's bookkeeping, which counts with tiny frames.
    const qsizetype frameBytes = first.sizeInBytes() + kFrameOverheadBytes;
    if (clip->frameCount() <= kCacheBytes / frameBytes)
        cache_.resize(size_t(clip->frameCount()));
    if (!cache_.empty())
        cache_.front() = first;
    interval_ = clip->frameIntervalMs();
    clip_ = std::move(clip);
    current_ = 0;
    setImage(first);
    return true;
}

void ClipPlayer::play() {
    if (!clip_)
        return;
    clip_->cancel();
    if (current_ != 0 && !showFrame(0))
        return;
    timer_.stop();
    running_ = false;
    playing_ = true;
    pausedAt_ = Clock::now();
    due_ = pausedAt_ + std::chrono::milliseconds(interval_);
    follow();
}

void ClipPlayer::stop() {
    playing_ = false;
    follow();
}

void ClipPlayer::close() {
    playing_ = false;
    follow();
    clip_.reset();
    cache_.clear();
    current_ = 0;
    setImage(QImage());
}

int ClipPlayer::frameCount() const {
    return clip_ ? clip_->frameCount() : 0;
}

int ClipPlayer::cachedFrames() const {
    return static_cast<int>(
        std::count_if(cache_.begin(), cache_.end(), [](const QImage& i) { return !i.isNull(); }));
}

bool ClipPlayer::showFrame(int index) {
    QImage image;
    if (!cache_.empty())
        image = cache_[size_t(index)];
    if (image.isNull() && !clip_->decode(index, box_, image)) {
        fail();
        return false;
    }
    shown(index, image, Clock::now());
    return true;
}

void ClipPlayer::shown(int index, const QImage& image, Clock::time_point now) {
    if (!cache_.empty())
        cache_[size_t(index)] = image;
    current_ = index;
    setImage(image);
    // A clip whose frames come later than they are due plays slower; it never hurries to catch up.
    due_ = std::max(due_ + std::chrono::milliseconds(interval_), now);
}

void ClipPlayer::setImage(const QImage& image) {
    // While a frame shows, the player paints every pixel of its box and nothing beneath it
    // needs painting; without one it paints nothing and what lies beneath shows.
    if (image.isNull() != image_.isNull())
        setAttribute(Qt::WA_OpaquePaintEvent, !image.isNull());
    QRect frame(QPoint(0, 0), image.size());
    frame.moveCenter(rect().center());
    const bool sameFrame = !image_.isNull() && image.size() == image_.size();
    image_ = image;
    update(sameFrame ? frame : rect());
}

void ClipPlayer::tick() {
    const Clock::time_point start = Clock::now();
    if (clip_->decoding() < 0) {
        const int next = (current_ + 1) % clip_->frameCount();
        const QImage kept = cache_.empty() ? QImage() : cache_[size_t(next)];
        if (!kept.isNull()) {
            shown(next, kept, start);
            schedule(start, start);
            return;
        }
        if (!clip_->begin(next, box_)) {
            fail();
            return;
        }
    }
    const int index = clip_->decoding();
    const AviClip::Progress progress = clip_->resume(start + kDecodePiece);
    const Clock::time_point end = Clock::now();
    if (progress == AviClip::Progress::Failed) {
        fail();
        return;
    }
    if (progress == AviClip::Progress::Done)
        shown(index, clip_->takePicture(), end);
    schedule(start, end);
}

void ClipPlayer::schedule(Clock::time_point workStart, Clock::time_point workEnd) {
    // The work just done is followed by a rest in proportion, and a frame shown by the clip's
    // interval; a frame under way goes on after the rest.
    Clock::time_point at = workEnd + (workEnd - workStart) * kRestPerWork;
    if (clip_->decoding() < 0)
        at = std::max(at, due_);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void ClipPlayer::fail() {
    close();
    emit failed();
}

bool ClipPlayer::isSeen() const {
    if (!isVisible())
        return false;
    const QWidget* top = window();
    if (top->isMinimized())
        return false;
    const QWindow* handle = top->windowHandle();
    return handle && handle->isExposed();
}

void ClipPlayer::watchWindow() {
    // Whether the player can be seen changes with its top-level widget's state and with its
    // window's exposure, which only the window hears of.
    QWidget* top = window();
    if (top != topLevel_) {
        if (topLevel_)
            topLevel_->removeEventFilter(this);
        topLevel_ = top;
        if (top != this)
            top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    if (handle != handle_) {
        if (handle_)
            handle_->removeEventFilter(this);
        handle_ = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void ClipPlayer::follow() {
    const bool run = playing_ && clip_ && isSeen();
    if (run == running_)
        return;
    running_ = run;
    const Clock::time_point now = Clock::now();
    if (!run) {
        timer_.stop();
        pausedAt_ = now;
        return;
    }
    // The frame on show stays as long as it had left when the player stopped being seen.
    due_ += now - pausedAt_;
    schedule(now, now);
}

void ClipPlayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    follow();
}

void ClipPlayer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    follow();
}

bool ClipPlayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Expose:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched == topLevel_ && event->type() == QEvent::Show)
                watchWindow();  // the window may have been made anew
            follow();
            break;
        default:
            break;
    }
    return false;
}

void ClipPlayer::paintEvent(QPaintEvent* event) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    QRect frame(QPoint(0, 0), image_.size());
    frame.moveCenter(rect().center());
    if (!frame.contains(event->rect()))
        painter.fillRect(event->rect(), palette().window());
    painter.drawImage(frame.topLeft(), image_);
}

}  // namespace lunoris
