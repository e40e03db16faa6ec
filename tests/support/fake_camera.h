#pragma once

#include <QLabel>

#include <utility>

#include "platform/camera.h"

namespace shelvora::testing {

// A camera provider whose cameras, opening and pictures a test scripts. Callbacks are held until
// the test releases them, so a test can close a dialog while the camera is still opening.
class FakeCameraProvider final : public CameraProvider {
public:
    struct Script {
        std::vector<CameraDescription> cameras{{QStringLiteral("fake-0"), QStringLiteral("Fake camera")}};
        QString initializeError;       // non-empty: opening fails with it
        QString captureError;          // non-empty: taking a picture fails with it
        QByteArray picture = QByteArrayLiteral("\xFF\xD8\xFF\xE0" "fake-jpeg" "\xFF\xD9");
        bool holdInitialize = false;   // true: opening waits for releaseInitialize()
    };

    class Controller final : public CameraController {
    public:
        Controller(FakeCameraProvider& owner) : _owner(owner) {}
        void initialize(std::function<void(const QString&)> done) override {
            ++_owner.initializeCalls;
            _pending = [this, done] {
                if (disposed) return;
                initialized = _owner.script.initializeError.isEmpty();
                done(_owner.script.initializeError);
            };
            if (!_owner.script.holdInitialize) releaseInitialize();
        }
        void releaseInitialize() {
            if (auto pending = std::exchange(_pending, {})) pending();
        }
        bool isInitialized() const override { return initialized; }
        bool isTakingPicture() const override { return false; }
        void takePicture(std::function<void(const QByteArray&, const QString&)> done) override {
            ++_owner.pictureCalls;
            if (_owner.script.captureError.isEmpty()) done(_owner.script.picture, {});
            else done({}, _owner.script.captureError);
        }
        QWidget* createPreview(QWidget* parent) override { return new QLabel(QStringLiteral("preview"), parent); }
        void dispose() override {
            if (!disposed) ++_owner.disposeCalls;
            disposed = true;
        }

        bool initialized = false;
        bool disposed = false;

    private:
        FakeCameraProvider& _owner;
        std::function<void()> _pending;
    };

    void availableCameras(std::function<void(const std::vector<CameraDescription>&)> done) override {
        done(script.cameras);
    }
    std::unique_ptr<CameraController> createController(const CameraDescription&,
                                                       CameraResolutionPreset preset) override {
        lastPreset = preset;
        auto controller = std::make_unique<Controller>(*this);
        lastController = controller.get();
        return controller;
    }

    Script script;
    Controller* lastController = nullptr;  // valid while its owner keeps it
    CameraResolutionPreset lastPreset = CameraResolutionPreset::Low;
    int initializeCalls = 0;
    int pictureCalls = 0;
    int disposeCalls = 0;
};

}  // namespace shelvora::testing
