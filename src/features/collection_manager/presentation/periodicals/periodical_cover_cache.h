#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

class QPainter;

namespace shelvora {

// The covers of the titles on the periodicals page, each read once per address (data URLs,
// files inside the data folder and HTTPS addresses, decoded off the UI thread and shrunk while
// decoding); any other address never loads and shows the placeholder.
class PeriodicalCoverCache : public QObject {
    Q_OBJECT
public:
    struct Cover {
        CoverPreviewFrame::Shown shown = CoverPreviewFrame::Shown::Placeholder;
        QPixmap picture;
    };

    explicit PeriodicalCoverCache(QObject* parent = nullptr);

    // The cover as far as it is known; an unknown address starts loading (empty: the placeholder).
    const Cover& cover(const QString& address);
    // Paints the cover of a title (or its material type's placeholder) into `box`.
    void paint(QPainter& painter, const QRect& box, const QString& address, const QString& typeKey, int radius);
    // The same as a picture of `size`, for item views.
    QPixmap thumbnail(const QString& address, const QString& typeKey, QSize size, int radius);

signals:
    void loaded(const QString& address);

private:
    QHash<QString, Cover> _covers;
    // Drawn thumbnails by address, type and size; an address's go when its picture arrives.
    QHash<QString, QPixmap> _thumbnails;
};

// The cover of one title at a fixed size, repainted when its picture arrives; with a picture it
// carries the title as its tooltip.
class PeriodicalCoverThumbnail : public QWidget {
    Q_OBJECT
public:
    PeriodicalCoverThumbnail(PeriodicalCoverCache* covers, QString address, QString typeKey, QString title, QSize size,
                             QWidget* parent = nullptr);

    QSize sizeHint() const override { return _size; }
    bool hasPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTip();

    PeriodicalCoverCache* _covers;
    QString _address;
    QString _typeKey;
    QString _title;
    QSize _size;
};

}  // namespace shelvora
