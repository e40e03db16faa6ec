#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace shelvora {

// One camera the system offers.
struct CameraDescription {
    QString id;
    QString name;
};

enum class CameraResolutionPreset { Low, Medium, High };

// One opened (or opening) camera. Every callback runs on the UI thread, and never after
// dispose(). A controller is used by one dialog at a time.
class CameraController {
public:
    virtual ~CameraController() = default;

    // Opens the device; `done` gets an empty text on success, else what went wrong.
    virtual void initialize(std::function<void(const QString& error)> done) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isTakingPicture() const = 0;
    // Takes one still picture; `done` gets its JPEG bytes, or an empty array and what went wrong.
    virtual void takePicture(std::function<void(const QByteArray& jpeg, const QString& error)> done) = 0;
    // A widget showing the live picture, owned by `parent`.
    virtual QWidget* createPreview(QWidget* parent) = 0;
    // Releases the device. Safe to call more than once, and while initialize() is still running.
    virtual void dispose() = 0;
};

// The platform's cameras: Qt Multimedia in the application, a scripted fake in tests.
class CameraProvider {
public:
    virtual ~CameraProvider() = default;

    virtual void availableCameras(std::function<void(const std::vector<CameraDescription>&)> done) = 0;
    // A controller for `camera`; sound is never recorded.
    virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                                CameraResolutionPreset preset) = 0;
};

// The application's camera provider (Qt Multimedia).
std::shared_ptr<CameraProvider> makeQtCameraProvider();

}  // namespace shelvora
