#include "features/collection_manager/presentation/periodicals/periodical_cover_cache.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <iterator>

#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

namespace {

// Big enough for the grid's 120 by 160 cover on a high-density screen.
constexpr QSize kCoverBound(240, 320);
// A page shows at most 100 titles; the cache starts over past a few pages of them.
constexpr int kCoverCacheLimit = 400;

}  // namespace

PeriodicalCoverCache::PeriodicalCoverCache(QObject* parent) : QObject(parent) {}

const PeriodicalCoverCache::Cover& PeriodicalCoverCache::cover(const QString& address) {
    static const Cover placeholder;
    if (address.isEmpty()) return placeholder;
    const auto found = _covers.constFind(address);
    if (found != _covers.constEnd()) return *found;
    if (_covers.size() >= kCoverCacheLimit) {
        _covers.clear();
        _thumbnails.clear();
    }
    _covers.insert(address, Cover{CoverPreviewFrame::Shown::Loading, {}});
    QPointer<PeriodicalCoverCache> self(this);
    CoverPreviewFrame::loadPictureInBackground(this, address, kCoverBound, [self, address](QPixmap picture) {
        if (!self) return;
        Cover loaded;
        loaded.shown = picture.isNull() ? CoverPreviewFrame::Shown::Error : CoverPreviewFrame::Shown::Picture;
        loaded.picture = std::move(picture);
        self->_covers.insert(address, std::move(loaded));
        const QString prefix = address + QLatin1Char('\n');
        for (auto it = self->_thumbnails.begin(); it != self->_thumbnails.end();) {
            it = it.key().startsWith(prefix) ? self->_thumbnails.erase(it) : std::next(it);
        }
        emit self->loaded(address);
    });
    return *_covers.constFind(address);
}

void PeriodicalCoverCache::paint(QPainter& painter, const QRect& box, const QString& address, const QString& typeKey,
                                 int radius) {
    // A failed picture shows the placeholder, as a title without a cover does.
    const Cover& shown = cover(address);
    const auto state = shown.shown == CoverPreviewFrame::Shown::Error ? CoverPreviewFrame::Shown::Placeholder : shown.shown;
    bool known = false;
    for (const auto& type : builtInCollectionMaterialTypes()) known = known || type.key == typeKey.toStdString();
    CoverPreviewFrame::paintCover(painter, box, state, shown.picture, known ? typeKey : QStringLiteral("newspaper"), {},
                                  radius);
}

QPixmap PeriodicalCoverCache::thumbnail(const QString& address, const QString& typeKey, QSize size, int radius) {
    const QString key = address + QLatin1Char('\n') + typeKey + QLatin1Char('\n') + QString::number(size.width()) +
                        QLatin1Char('x') + QString::number(size.height());
    if (const auto found = _thumbnails.constFind(key); found != _thumbnails.constEnd()) return *found;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRect(QPoint(0, 0), size), address, typeKey, radius);
    painter.end();
    if (_thumbnails.size() >= kCoverCacheLimit) _thumbnails.clear();
    // A loading picture is drawn again once it arrives, so it is not kept.
    if (cover(address).shown != CoverPreviewFrame::Shown::Loading) _thumbnails.insert(key, picture);
    return picture;
}

PeriodicalCoverThumbnail::PeriodicalCoverThumbnail(PeriodicalCoverCache* covers, QString address, QString typeKey,
                                                   QString title, QSize size, QWidget* parent)
    : QWidget(parent), _covers(covers), _address(std::move(address)), _typeKey(std::move(typeKey)), _title(std::move(title)),
      _size(size) {
    setFixedSize(size);
    connect(_covers, &PeriodicalCoverCache::loaded, this, [this](const QString& loaded) {
        if (loaded != _address) return;
        refreshTip();
        update();
    });
    refreshTip();
}

bool PeriodicalCoverThumbnail::hasPicture() const {
    return _covers->cover(_address).shown == CoverPreviewFrame::Shown::Picture;
}

void PeriodicalCoverThumbnail::refreshTip() { setToolTip(hasPicture() ? _title : QString()); }

void PeriodicalCoverThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _covers->paint(painter, rect(), _address, _typeKey, 12);
}

}  // namespace shelvora

#include "moc_periodical_cover_cache.cpp"
