#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QTimer;

namespace shelvora {

struct HoverImagePreviewOptions {
    int previewSize{220};
    std::optional<int> previewWidth{};
    std::optional<int> previewHeight{};
    int cornerRadius{20};
    // Replaces the pinned preview on activation (the page opens its own viewer).
    std::function<void()> onTap{};
};

// Wraps a thumbnail (logo, photo, cover). Pointing at it shows an enlarged picture beside it in
// the window, at once and without taking the pointer; a click, a long press or the keyboard opens
// a pinned preview dialog, unless the page gives its own action. Without a picture it is the
// thumbnail alone.
class HoverImagePreview : public QWidget {
    Q_OBJECT
public:
    // `child` is the thumbnail as the page draws it; the view takes it over.
    HoverImagePreview(const QPixmap& image, QWidget* child, HoverImagePreviewOptions options = {}, QWidget* parent = nullptr);
    ~HoverImagePreview() override;

    // Where the hover preview goes in an overlay of `overlay` size, for a thumbnail at `thumb`:
    // at most the overlay less 28, right of the thumbnail (left of it when there is no room), kept
    // 14 inside the overlay.
    static QRect hoverPlacement(const QRect& thumb, const QSize& overlay, const QSize& preview);
    // The pinned dialog's box: each side at least 280, plus 18.
    static QSize pinnedBoxSize(const QSize& preview);

    // The picture once it has loaded (a thumbnail loaded later); a null one changes nothing.
    void setImage(const QPixmap& image);
    bool hasImage() const { return !_image.isNull(); }

    QSize previewSize() const;
    QWidget* hoverPreview() const { return _hover; }
    QDialog* pinnedDialog() const { return _pinned; }

    void showPreview();
    void hidePreview();
    void activate();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openPinnedPreview();
    void becomeActivatable();

    QPixmap _image;
    QWidget* _child;
    HoverImagePreviewOptions _options;
    QPointer<QWidget> _hover;
    QPointer<QDialog> _pinned;
    bool _pressed = false;
    QTimer* _longPress = nullptr;
};

}  // namespace shelvora
