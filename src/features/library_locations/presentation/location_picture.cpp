#include "features/library_locations/presentation/location_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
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
        const QSize scaled = _picture.size().scaled(
            size(), _fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0,
                            scaled.width(), scaled.height());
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
