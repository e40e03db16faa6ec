#include "platform/camera.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace shelvora {
namespace {

// The camera format closest to the preset's target width.
QCameraFormat qtCameraFormatFor(const QCameraDevice& device, CameraResolutionPreset preset) {
    const int target = preset == CameraResolutionPreset::Low ? 352
                       : preset == CameraResolutionPreset::Medium ? 720
                                                                  : 1280;
    QCameraFormat best;
    int bestDistance = 0;
    for (const QCameraFormat& format : device.videoFormats()) {
        const int distance = std::abs(format.resolution().width() - target);
        if (best.isNull() || distance < bestDistance) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

QByteArray qtCameraJpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

class QtCameraController final : public CameraController {
public:
    QtCameraController(const QCameraDevice& device, CameraResolutionPreset preset)
        : _device(device), _preset(preset) {}
    ~QtCameraController() override { dispose(); }

    void initialize(std::function<void(const QString&)> done) override {
        if (_disposed) return;
        _camera = new QCamera(_device);
        const QCameraFormat format = qtCameraFormatFor(_device, _preset);
        if (!format.isNull()) _camera->setCameraFormat(format);
        _session = new QMediaCaptureSession();
        _capture = new QImageCapture(_session);
        _session->setCamera(_camera);
        _session->setImageCapture(_capture);
        _sink = new QVideoSink(_session);
        _session->setVideoSink(_sink);
        QObject::connect(_sink, &QVideoSink::videoFrameChanged, _camera, [this](const QVideoFrame& frame) {
            if (_preview) _preview->setPixmap(QPixmap::fromImage(frame.toImage()).scaled(
                                  _preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
        auto finished = std::make_shared<bool>(false);
        auto finish = [this, done, finished](const QString& error) {
            if (*finished || _disposed) return;
            *finished = true;
            _initialized = error.isEmpty();
            done(error);
        };
        QObject::connect(_camera, &QCamera::activeChanged, _camera, [finish](bool active) {
            if (active) finish({});
        });
        QObject::connect(_camera, &QCamera::errorOccurred, _camera,
                         [finish](QCamera::Error, const QString& text) {
                             finish(text.isEmpty() ? QStringLiteral("camera error") : text);
                         });
        _camera->start();
    }

    bool isInitialized() const override { return _initialized; }
    bool isTakingPicture() const override { return _takingPicture; }

    void takePicture(std::function<void(const QByteArray&, const QString&)> done) override {
        if (!_initialized || _takingPicture || !_capture) {
            done({}, QStringLiteral("camera not ready"));
            return;
        }
        _takingPicture = true;
        auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
        auto finish = [this, done, connections](const QByteArray& jpeg, const QString& error) {
            for (const auto& connection : *connections) QObject::disconnect(connection);
            _takingPicture = false;
            if (!_disposed) done(jpeg, error);
        };
        connections->push_back(QObject::connect(
            _capture, &QImageCapture::imageCaptured, _capture,
            [finish](int, const QImage& image) { finish(qtCameraJpegOf(image), {}); }));
        connections->push_back(QObject::connect(
            _capture, &QImageCapture::errorOccurred, _capture,
            [finish](int, QImageCapture::Error, const QString& text) {
                finish({}, text.isEmpty() ? QStringLiteral("capture failed") : text);
            }));
        if (_capture->capture() < 0) finish({}, _capture->errorString());
    }

    QWidget* createPreview(QWidget* parent) override {
        auto* label = new QLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(320, 240);
        _preview = label;
        return label;
    }

    void dispose() override {
        if (_disposed) return;
        _disposed = true;
        _initialized = false;
        if (_camera) _camera->stop();
        delete _session;  // owns the capture and the sink
        delete _camera;
        _session = nullptr;
        _camera = nullptr;
        _capture = nullptr;
        _sink = nullptr;
    }

private:
    QCameraDevice _device;
    CameraResolutionPreset _preset;
    QCamera* _camera = nullptr;
    QImageCapture* _capture = nullptr;
    QMediaCaptureSession* _session = nullptr;
    QVideoSink* _sink = nullptr;
    QPointer<QLabel> _preview;
    bool _initialized = false;
    bool _takingPicture = false;
    bool _disposed = false;
};

class QtCameraProvider final : public CameraProvider {
public:
    void availableCameras(std::function<void(const std::vector<CameraDescription>&)> done) override {
        std::vector<CameraDescription> cameras;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            cameras.push_back({QString::fromUtf8(device.id()), device.description()});
        done(cameras);
    }

    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       CameraResolutionPreset preset) override {
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (QString::fromUtf8(device.id()) == camera.id)
                return std::make_unique<QtCameraController>(device, preset);
        return std::make_unique<QtCameraController>(QCameraDevice{}, preset);
    }
};

}  // namespace

std::shared_ptr<CameraProvider> makeQtCameraProvider() { return std::make_shared<QtCameraProvider>(); }

}  // namespace shelvora
