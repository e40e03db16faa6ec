#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

#include "core/widgets/async_task.h"
#include "features/setup_wizard/domain/logo_crop_geometry.h"

class QLabel;

namespace shelvora {

class BrandButton;

// Limits checked before a picked picture is decoded.
namespace LogoLimits {
inline constexpr qint64 kMaxFileBytes = 20ll * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 40ll * 1000 * 1000;
}  // namespace LogoLimits

enum class LogoPictureProblem { None, FileTooLarge, TooManyPixels, Unreadable };

// Decodes picture bytes upright (by the EXIF orientation), refusing them first when the bytes or
// the pixel count the header states are beyond the limits. Runs on any thread.
struct DecodedLogo {
    QImage image;
    LogoPictureProblem problem = LogoPictureProblem::None;
};
DecodedLogo decodeLogoPicture(const QByteArray& bytes);

// A picked picture file's bytes, or why it is refused before anything is decoded: a file over
// the byte limit, or one whose header states more pixels than the limit. Runs on any thread.
struct PickedLogoFile {
    QByteArray bytes;
    LogoPictureProblem problem = LogoPictureProblem::None;
};
PickedLogoFile readPickedLogoFile(const QString& path);

// The square cut of `image` as PNG at the picture's own resolution.
QByteArray encodeLogoCrop(const QImage& image, const CropPixels& cut);

// The crop area: the picture under a fixed square frame; drag moves it, the wheel zooms it
// around the pointer by 0.05 per notch, arrow keys move and +/- zoom for the keyboard.
class LogoCropView : public QWidget {
    Q_OBJECT
public:
    explicit LogoCropView(QWidget* parent = nullptr);

    void setImage(QImage image);
    bool hasImage() const { return !_image.isNull(); }
    const QImage& image() const { return _image; }
    LogoCropGeometry* geometryState() const { return _geometry.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage _image;
    std::unique_ptr<LogoCropGeometry> _geometry;
    QPointF _dragFrom;
    int _wheelRemainder = 0;
};

// Zooms and moves a picture under a square frame and answers the square cut as PNG bytes
// (result()); closed with the X (or Esc) it answers nothing. Decoding and cutting run off the UI
// thread. Shared by every form that takes a square picture; title and subtitle are the caller's.
class LogoAdjustDialog : public QDialog {
    Q_OBJECT
public:
    LogoAdjustDialog(QByteArray imageBytes, QWidget* parent = nullptr, QString title = {}, QString subtitle = {});

    const std::optional<QByteArray>& result() const { return _result; }
    LogoCropView* cropView() const { return _view; }
    bool isDecoded() const { return _view->hasImage(); }
    // "SAVE AND APPLY".
    void saveAndApply();

private:
    LogoCropView* _view = nullptr;
    BrandButton* _save = nullptr;
    std::optional<QByteArray> _result;
    bool _saving = false;
};

}  // namespace shelvora
