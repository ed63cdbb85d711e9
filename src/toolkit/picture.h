#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <future>

// A JPEG picture from the resources, decoded the first time it is painted, or beforehand on
// another thread when asked to prepare.
namespace lunoris {

class Picture : public QWidget {
public:
    enum Mode { Centre, Stretch, Fit };
    Picture(const QString& resource, Mode mode, QWidget* parent = nullptr);

    const QString& resource() const { return resource_; }
    // The decoded picture (decoding it now if it was not yet); null when it cannot be decoded.
    const QImage& image();
    // Decodes the pictures one after another on another thread, in the order given; a first
    // paint then only waits for what is left of its own.
    static void prepare(const QList<Picture*>& pictures);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString resource_;
    Mode mode_;
    QImage image_;
    std::future<QImage> decoding_;
    bool decoded_ = false;
};

}  // namespace lunoris
