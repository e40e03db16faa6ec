#pragma once

#include <QByteArray>
#include <QDialog>

#include <memory>
#include <vector>

#include "platform/camera.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace shelvora {

// Takes one still picture for an item's image field: opens the first camera at the medium
// preset, shows its live picture and answers the captured bytes (or nothing when closed).
class ItemCameraDialog : public QDialog {
    Q_OBJECT
public:
    ItemCameraDialog(CameraProvider& provider, const std::vector<CameraDescription>& cameras, QWidget* parent = nullptr);
    ~ItemCameraDialog() override;

    QByteArray picture() const { return _picture; }
    bool initializing() const { return _initializing; }
    bool capturing() const { return _capturing; }
    QString error() const { return _error; }
    QPushButton* captureButton() const { return _capture; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    void capture();

protected:
    void reject() override;

private:
    void refresh();
    void releaseCamera();

    std::unique_ptr<CameraController> _controller;
    bool _initializing = true;
    bool _capturing = false;
    QString _error;
    QByteArray _picture;
    QWidget* _preview = nullptr;
    QLabel* _status = nullptr;
    QStackedLayout* _area = nullptr;
    QPushButton* _capture = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace shelvora
