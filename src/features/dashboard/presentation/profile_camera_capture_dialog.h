#pragma once

#include <QByteArray>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace shelvora {

class CameraController;
class CameraProvider;

// Takes one still picture for the profile: opens the first camera at the medium preset, shows its
// live picture, and closes with the JPEG bytes on "Capture". Without a camera, or when it cannot
// be opened, it says so and offers a retry. The camera is released when the dialog goes away,
// also while it is still opening.
class ProfileCameraCaptureDialog : public QDialog {
    Q_OBJECT
public:
    ProfileCameraCaptureDialog(std::shared_ptr<CameraProvider> provider, QWidget* parent = nullptr);
    ~ProfileCameraCaptureDialog() override;

    void initialize(bool isRetry = false);
    void capture();

    const std::optional<QByteArray>& result() const { return _result; }
    bool isInitializing() const { return _initializing; }
    bool isCapturing() const { return _capturing; }
    QString errorText() const { return _error; }
    QPushButton* captureButton() const { return _capture; }
    QPushButton* retryButton() const { return _retry; }

private:
    void refresh();
    void releaseCamera();

    std::shared_ptr<CameraProvider> _provider;
    std::unique_ptr<CameraController> _controller;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _initializing = true;
    bool _capturing = false;
    QString _error;
    std::optional<QByteArray> _result;
    QStackedWidget* _preview = nullptr;
    QWidget* _live = nullptr;
    QLabel* _errorLabel = nullptr;
    QPushButton* _retry = nullptr;
    QPushButton* _capture = nullptr;
    QPushButton* _cancel = nullptr;
    QToolButton* _close = nullptr;
};

}  // namespace shelvora
