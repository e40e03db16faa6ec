#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/barcode_decoder.h"
#include "platform/camera.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace shelvora {

// Reads one barcode or QR code with the first camera: the live picture, and "Scan code" takes one
// still picture and decodes it. Answers the trimmed text, or nothing when cancelled.
class DeskCodeScannerDialog : public QDialog {
    Q_OBJECT
public:
    DeskCodeScannerDialog(CameraProvider& provider, const std::vector<CameraDescription>& cameras,
                          std::shared_ptr<BarcodeDecoder> decoder, QWidget* parent = nullptr);
    ~DeskCodeScannerDialog() override;

    std::optional<std::string> code() const { return _code; }
    bool busy() const { return _busy; }
    QString error() const { return _error; }
    QPushButton* scanButton() const { return _scan; }
    QPushButton* cancelButton() const { return _cancel; }
    void captureAndDecode();

protected:
    void done(int result) override;

private:
    void refresh();
    void releaseCamera();

    std::unique_ptr<CameraController> _controller;
    std::shared_ptr<BarcodeDecoder> _decoder;
    bool _busy = true;
    QString _error;
    std::optional<std::string> _code;
    QWidget* _preview = nullptr;
    QLabel* _status = nullptr;
    QLabel* _message = nullptr;
    QStackedLayout* _area = nullptr;
    QPushButton* _scan = nullptr;
    QPushButton* _cancel = nullptr;
};

// The grey picture of encoded image bytes, (R + 2G + B) / 4 per pixel; nothing when they are not
// a picture.
std::optional<GreyImage> deskGreyPicture(const QByteArray& bytes);

}  // namespace shelvora
