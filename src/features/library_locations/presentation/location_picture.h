#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace shelvora {

class HoverImagePreview;

// The shelf pictures of one page: each source read and decoded once, off the UI thread, shrunk to
// the page's largest use (the hover preview), and kept while the page lives, so switching between
// the table, the cards and the grid reads nothing again. Sources are what `CoverPreviewFrame`
// accepts: a data URL, a file inside the data folder or an HTTPS address.
class LocationPictureCache : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };
    // Enough for the 220 hover preview and the widest grid card; a photo of four times that
    // decodes at a quarter of its size directly.
    static constexpr QSize kPageBound{400, 400};

    explicit LocationPictureCache(QSize bound = kPageBound, QObject* parent = nullptr);

    // Starts reading an unknown source; answers what is known of it now.
    State request(const QString& source);
    State state(const QString& source) const;
    QPixmap picture(const QString& source) const;
    int size() const { return static_cast<int>(_entries.size()); }
    int readyCount() const;

signals:
    // A source has finished loading, with a picture or without.
    void finished(const QString& source);

private:
    struct Entry {
        State state = State::Loading;
        QPixmap picture;
    };
    QSize _bound;
    QHash<QString, Entry> _entries;
};

// A shelf picture in its box (rounded, on a light ground), cropped to fill ("cover": cards and
// rows) or shown whole ("contain": the viewer). Without a source, or when the picture cannot be
// read or decoded, it shows an image placeholder icon, 60 high (less in a smaller box).
class LocationPictureView : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class Shown { Placeholder, Loading, Picture };

    // With a cache the picture is shared with the page; without one it is read for this view
    // alone, shrunk to fit `bound`.
    LocationPictureView(const QString& source, Fit fit, LocationPictureCache* cache, int radius,
                        QWidget* parent = nullptr, QSize bound = {});

    // A file the librarian has just chosen, wherever it lies on the disk: read and decoded on a
    // worker, shrunk to fit `bound`.
    static LocationPictureView* chosenFile(const QString& path, Fit fit, int radius, QWidget* parent, QSize bound);

    Shown shown() const { return _shown; }
    const QPixmap& picture() const { return _picture; }

    // Lets the wheel, a pinch and a drag enlarge the picture between 1 and 4 times and move the
    // enlarged picture within the box.
    void setZoomable(bool zoomable);
    static constexpr qreal kMaxZoom = 4.0;
    qreal zoom() const { return _zoom; }
    QPointF pan() const { return _pan; }
    // Multiplies the zoom by `factor` (kept between 1 and 4) so that the point under `anchor`
    // stays where it is.
    void zoomBy(qreal factor, QPointF anchor);

signals:
    void pictureShown(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LocationPictureView(Fit fit, int radius, QWidget* parent);
    void take(const QPixmap& picture);
    // The picture's rectangle at zoom 1, centred in the box.
    QRectF restingRect() const;
    void keepPanInside();

    QString _source;
    Fit _fit;
    int _radius;
    Shown _shown = Shown::Placeholder;
    QPixmap _picture;
    bool _zoomable = false;
    qreal _zoom = 1.0;
    QPointF _pan;
    std::optional<QPointF> _dragFrom;
};

// The thumbnail of a location in the table and on grid cards: the picture cropped to fill, with
// the enlarged preview on hover once it has loaded; a click opens the page's viewer. Without a
// source it is the placeholder alone, with no preview and no click.
HoverImagePreview* makeLocationThumbnail(const QString& source, LocationPictureCache* cache, int radius,
                                         std::function<void()> onOpen, QWidget* parent = nullptr);

}  // namespace shelvora
