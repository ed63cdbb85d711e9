#include "toolkit/picture.h"

#include "toolkit/jpeg.h"

#include <QPainter>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace lunoris {

Picture::Picture(const QString& resource, Mode mode, QWidget* parent)
    : QWidget(parent), resource_(resource), mode_(mode) {}

namespace {

QImage decode(const QString& resource) {
    try {
        return loadJpeg(resource);
    } catch (const std::exception&) {
        return QImage();  // a damaged picture shows as an empty place
    }
}

}  // namespace

void Picture::prepare(const QList<Picture*>& pictures) {
    struct Job {
        QString resource;
        std::promise<QImage> result;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (Picture* picture : pictures) {
        if (picture->decoded_ || picture->decoding_.valid())
            continue;
        jobs->push_back({picture->resource_, {}});
        picture->decoding_ = jobs->back().result.get_future();
    }
    if (jobs->empty())
        return;
    // The promises live in the job list, so a picture closed meanwhile leaves nothing dangling.
    QThreadPool::globalInstance()->start([jobs] {
        for (Job& job : *jobs)
            job.result.set_value(decode(job.resource));
    });
}

const QImage& Picture::image() {
    if (!decoded_) {
        decoded_ = true;
        image_ = decoding_.valid() ? decoding_.get() : decode(resource_);
    }
    return image_;
}

void Picture::paintEvent(QPaintEvent*) {
    const QImage& picture = image();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect();
    switch (mode_) {
        case Centre: {
            QRect target(QPoint(0, 0), picture.size());
            target.moveCenter(area.center());
            painter.drawImage(target.topLeft(), picture);
            break;
        }
        case Stretch:
            painter.drawImage(area, picture);
            break;
        case Fit: {
            const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), size);
            target.moveCenter(area.center());
            painter.drawImage(target, picture);
            break;
        }
    }
}

}  // namespace lunoris
