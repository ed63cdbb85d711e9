#pragma once

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

// Plays a short AVI clip in a loop, centred at its own size on the parent's background.
// Frames are decoded as they are first shown and kept for the following loops.
namespace lunoris {

class ClipDecoder;

class ClipPlayer : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayer(QWidget* parent = nullptr);
    ~ClipPlayer() override;

    // Opens the clip (a path relative to the current directory) and decodes its first frame.
    // False when it is missing or is not a clip this player can show.
    bool open(const QString& relativePath);
    // Plays from the first frame, repeating without end.
    void play();
    void stop();
    void close();

    bool isPlaying() const { return timer_.isActive(); }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    bool isComplete() const { return complete_; }
    int frameInterval() const { return timer_.interval(); }
    int currentFrame() const { return current_; }
    const QImage& currentImage() const;

signals:
    // The clip broke off while playing (damaged or truncated); playback has stopped.
    void failed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();
    bool decodeNext();

    std::unique_ptr<ClipDecoder> decoder_;
    QList<QImage> frames_;
    bool complete_ = false;
    int current_ = 0;
    QTimer timer_;
};

}  // namespace lunoris
