#include "features/library_locations/presentation/location_picture.h"

#include <QGestureEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/hover_image_preview.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

namespace shelvora {
namespace {

// Past this many sources the finished ones are forgotten (the views keep what they show): a
// page shows at most 100.
constexpr int kLocationPictureCacheLimit = 120;

// A framed landscape with a sun: the placeholder of a shelf without a picture.
void paintLocationPicturePlaceholder(QPainter& painter, const QRectF& box, const QColor& colour) {
    const qreal height = std::min<qreal>(60, std::max<qreal>(box.height() - 12, 12));
    const qreal width = height * 1.2;
    const QRectF frame(box.center().x() - width / 2, box.center().y() - height / 2, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal line = std::max<qreal>(1.5, height / 16);
    painter.setPen(QPen(colour, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = frame.adjusted(line, line, -line, -line);
    painter.drawRoundedRect(inner, height / 8, height / 8);
    painter.setBrush(colour);
    const qreal sun = height / 7;
    painter.drawEllipse(QPointF(inner.left() + inner.width() * 0.3, inner.top() + inner.height() * 0.32), sun, sun);
    QPainterPath hills;
    hills.moveTo(inner.left() + line, inner.bottom() - line);
    hills.lineTo(inner.left() + inner.width() * 0.38, inner.top() + inner.height() * 0.5);
    hills.lineTo(inner.left() + inner.width() * 0.58, inner.top() + inner.height() * 0.7);
    hills.lineTo(inner.left() + inner.width() * 0.74, inner.top() + inner.height() * 0.56);
    hills.lineTo(inner.right() - line, inner.bottom() - line);
    hills.closeSubpath();
    painter.drawPath(hills);
    painter.restore();
}

}  // namespace

LocationPictureCache::LocationPictureCache(QSize bound, QObject* parent) : QObject(parent), _bound(bound) {}

LocationPictureCache::State LocationPictureCache::request(const QString& source) {
    if (const auto it = _entries.constFind(source); it != _entries.constEnd()) return it->state;
    if (_entries.size() >= kLocationPictureCacheLimit) {
        for (auto it = _entries.begin(); it != _entries.end();) {
            it = it->state == State::Loading ? std::next(it) : _entries.erase(it);
        }
    }
    _entries.insert(source, Entry{});
    QPointer<LocationPictureCache> self(this);
    CoverPreviewFrame::loadPictureInBackground(this, source, _bound, [self, source](QPixmap picture) {
        if (!self) return;
        Entry& entry = self->_entries[source];
        entry.state = picture.isNull() ? State::Failed : State::Ready;
        entry.picture = std::move(picture);
        emit self->finished(source);
    });
    return State::Loading;
}

LocationPictureCache::State LocationPictureCache::state(const QString& source) const {
    const auto it = _entries.constFind(source);
    return it == _entries.constEnd() ? State::Loading : it->state;
}

QPixmap LocationPictureCache::picture(const QString& source) const { return _entries.value(source).picture; }

int LocationPictureCache::readyCount() const {
    return static_cast<int>(std::count_if(_entries.cbegin(), _entries.cend(),
                                          [](const Entry& entry) { return entry.state == State::Ready; }));
}

LocationPictureView::LocationPictureView(const QString& source, Fit fit, LocationPictureCache* cache, int radius,
                                         QWidget* parent, QSize bound)
    : QWidget(parent), _source(source.trimmed()), _fit(fit), _radius(radius) {
    setObjectName(QStringLiteral("location-picture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (_source.isEmpty()) return;
    _shown = Shown::Loading;
    QPointer<LocationPictureView> self(this);
    if (!cache) {
        CoverPreviewFrame::loadPictureInBackground(this, _source, bound, [self](QPixmap picture) {
            if (self) self->take(picture);
        });
        return;
    }
    const auto known = cache->request(_source);
    if (known != LocationPictureCache::State::Loading) {
        take(cache->picture(_source));
        return;
    }
    QPointer<LocationPictureCache> pictures(cache);
    connect(cache, &LocationPictureCache::finished, this, [self, pictures](const QString& finished) {
        if (!self || !pictures || finished != self->_source || self->_shown != Shown::Loading) return;
        self->take(pictures->picture(finished));
    });
}

LocationPictureView::LocationPictureView(Fit fit, int radius, QWidget* parent)
    : QWidget(parent), _fit(fit), _radius(radius) {
    setObjectName(QStringLiteral("location-picture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

LocationPictureView* LocationPictureView::chosenFile(const QString& path, Fit fit, int radius, QWidget* parent,
                                                     QSize bound) {
    auto* view = new LocationPictureView(fit, radius, parent);
    view->_source = path;
    view->_shown = Shown::Loading;
    QPointer<LocationPictureView> self(view);
    runInBackground(
        view,
        [path, bound] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid() && !bound.isEmpty() && (size.width() > bound.width() || size.height() > bound.height())) {
                reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
            }
            return reader.read();
        },
        [self](const QImage& image) {
            if (self) self->take(QPixmap::fromImage(image));
        },
        [self](std::exception_ptr) {
            if (self) self->take({});
        });
    return view;
}

void LocationPictureView::setZoomable(bool zoomable) {
    _zoomable = zoomable;
    if (zoomable) {
        grabGesture(Qt::PinchGesture);
    } else {
        ungrabGesture(Qt::PinchGesture);
        _zoom = 1.0;
        _pan = {};
    }
    setCursor(zoomable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

QRectF LocationPictureView::restingRect() const {
    if (_picture.isNull()) return {};
    const QSize scaled =
        _picture.size().scaled(size(), _fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF box(rect());
    return {box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0,
            static_cast<qreal>(scaled.width()), static_cast<qreal>(scaled.height())};
}

void LocationPictureView::keepPanInside() {
    // The enlarged picture may move only as far as it overhangs the box; a side that still fits
    // stays centred.
    const QRectF resting = restingRect();
    const qreal spareX = std::max<qreal>(0, (resting.width() * _zoom - width()) / 2);
    const qreal spareY = std::max<qreal>(0, (resting.height() * _zoom - height()) / 2);
    _pan = {std::clamp(_pan.x(), -spareX, spareX), std::clamp(_pan.y(), -spareY, spareY)};
}

void LocationPictureView::zoomBy(qreal factor, QPointF anchor) {
    if (!_zoomable || _shown != Shown::Picture || !(factor > 0)) return;
    const qreal next = std::clamp(_zoom * factor, 1.0, kMaxZoom);
    if (next == _zoom) return;
    // The picture point under the anchor, kept under it after the change.
    const QPointF centre = QRectF(rect()).center();
    const QPointF fromCentre = anchor - centre - _pan;
    _pan += fromCentre - fromCentre * (next / _zoom);
    _zoom = next;
    keepPanInside();
    update();
}

bool LocationPictureView::event(QEvent* event) {
    if (_zoomable && event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            }
            gestures->accept(pinch);
            return true;
        }
    }
    if (_zoomable && event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void LocationPictureView::wheelEvent(QWheelEvent* event) {
    if (!_zoomable || _shown != Shown::Picture || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One notch (120) enlarges or shrinks by a fifth.
    zoomBy(std::pow(1.2, event->angleDelta().y() / 120.0), event->position());
    event->accept();
}

void LocationPictureView::mousePressEvent(QMouseEvent* event) {
    if (_zoomable && _zoom > 1.0 && event->button() == Qt::LeftButton) {
        _dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LocationPictureView::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    _pan += event->position() - *_dragFrom;
    _dragFrom = event->position();
    keepPanInside();
    update();
}

void LocationPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragFrom) {
        _dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LocationPictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepPanInside();
}

void LocationPictureView::take(const QPixmap& picture) {
    _picture = picture;
    _shown = picture.isNull() ? Shown::Placeholder : Shown::Picture;
    update();
    if (!picture.isNull()) emit pictureShown(picture);
}

void LocationPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = AppTheme::isDarkActive();
    const QRectF box = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    painter.setClipPath(clip);
    painter.fillRect(box, dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xF1, 0xF5, 0xF9));
    if (_shown == Shown::Picture) {
        const QRectF resting = restingRect();
        const QSizeF zoomed = resting.size() * _zoom;
        const QRectF target(box.center().x() + _pan.x() - zoomed.width() / 2,
                            box.center().y() + _pan.y() - zoomed.height() / 2, zoomed.width(), zoomed.height());
        painter.drawPixmap(target, _picture, QRectF(_picture.rect()));
    } else if (_shown == Shown::Placeholder) {
        paintLocationPicturePlaceholder(painter, box, dark ? QColor(0x64, 0x74, 0x8B) : QColor(0x94, 0xA3, 0xB8));
    }
}

HoverImagePreview* makeLocationThumbnail(const QString& source, LocationPictureCache* cache, int radius,
                                         std::function<void()> onOpen, QWidget* parent) {
    auto* picture = new LocationPictureView(source, LocationPictureView::Fit::Cover, cache, radius);
    HoverImagePreviewOptions options;
    options.previewSize = 220;
    options.cornerRadius = 16;
    options.onTap = std::move(onOpen);
    auto* preview = new HoverImagePreview(picture->picture(), picture, std::move(options), parent);
    preview->setObjectName(QStringLiteral("location-thumbnail"));
    QPointer<HoverImagePreview> shown(preview);
    QObject::connect(picture, &LocationPictureView::pictureShown, preview, [shown](const QPixmap& loaded) {
        if (shown) shown->setImage(loaded);
    });
    return preview;
}

}  // namespace shelvora

#include "moc_location_picture.cpp"
