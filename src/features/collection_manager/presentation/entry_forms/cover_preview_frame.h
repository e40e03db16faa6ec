#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>

class QPainter;

namespace shelvora {

// A cover in a 2:3 frame with rounded corners: from bytes, a data URL, a file inside the data
// folder or an HTTPS address (loaded off the UI thread, size-capped); without a picture, the
// material type's placeholder (icon, and the type's name when the frame is large enough).
class CoverPreviewFrame : public QWidget {
    Q_OBJECT
public:
    struct Source {
        bool hasImage = false;
        QByteArray bytes;
        QString source;
        QString materialKey;
        QString materialName;  // the placeholder's label
    };
    enum class Shown { Placeholder, Picture, Loading, Error };

    CoverPreviewFrame(Source source, QWidget* parent = nullptr);

    void setSource(Source source);
    Shown shown() const { return _shown; }
    bool showsPlaceholderLabel() const;

    // Where stored local paths may point; set once by the application (nothing local otherwise).
    static void setDataFolder(std::filesystem::path folder);
    // Fetches the bytes of an HTTPS picture on a worker (tests replace it): done(bytes or empty).
    using RemoteLoader = std::function<void(QObject* owner, const QString& url, std::function<void(QByteArray)> done)>;
    static void setRemoteLoader(RemoteLoader loader);

    // How a cover source becomes a picture: at once from bytes, a data URL or a file inside the
    // data folder; later (done on the owner's thread) from an HTTPS address; an unusable source
    // answers an empty picture. Answers whether `done` was already called.
    static bool loadPicture(QObject* owner, const QString& source, std::function<void(QPixmap)> done);
    // The same sources, but read and decoded on a worker, shrunk while decoding to fit `bound`
    // (an empty bound keeps the full size); `done` always runs later, on the owner's thread, while
    // the owner lives.
    static void loadPictureInBackground(QObject* owner, const QString& source, QSize bound,
                                        std::function<void(QPixmap)> done);
    // Paints a cover or its placeholder into `box` (the frame's look, for tables that draw covers
    // without a widget per row).
    static void paintCover(QPainter& painter, const QRect& box, Shown shown, const QPixmap& picture,
                           const QString& materialKey, const QString& materialName, int radius = 14);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 3 / 2; }
    QSize sizeHint() const override { return {112, 168}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    bool showDecoded(const QByteArray& bytes);

    Source _source;
    QPixmap _picture;
    Shown _shown = Shown::Placeholder;
    int _request = 0;
};

}  // namespace shelvora
