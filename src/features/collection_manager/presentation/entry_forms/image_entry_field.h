#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class QPushButton;

namespace shelvora {

class CameraProvider;
class CoverPreviewFrame;

// An "Image" field: the label, a cover preview and the actions Gallery, Camera and, where
// discovery is offered, Fetch cover image. Picked files over 8 MiB are refused with a message.
class ImageEntryField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        bool required = false;
        QString materialKey;
        QString materialName;
        bool stacked = false;
        bool readOnly = false;
        std::shared_ptr<CameraProvider> cameras;
        std::function<void(const nlohmann::ordered_json&)> onChanged;
        std::function<void()> onFetchCover;  // absent: no fetch action
    };

    ImageEntryField(Options options, const nlohmann::ordered_json& value, QWidget* parent = nullptr);

    void setValue(const nlohmann::ordered_json& value);
    void setFetchingCover(bool fetching);
    void pickFromGallery();
    void pickFromCamera();
    // Reads a chosen file into the field (the gallery's second half, separate for tests).
    void takeFile(const QString& path);

    CoverPreviewFrame* preview() const { return _preview; }
    QPushButton* galleryButton() const { return _gallery; }
    QPushButton* cameraButton() const { return _camera; }
    QPushButton* fetchButton() const { return _fetch; }
    QPushButton* clearButton() const { return _clear; }

    // Replaces the file-open dialog (tests): answers a path or empty.
    static void setFilePickerForTesting(std::function<QString(QWidget*)> picker);

private:
    void showMessage(const QString& text);

    Options _options;
    CoverPreviewFrame* _preview = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _gallery = nullptr;
    QPushButton* _camera = nullptr;
    QPushButton* _fetch = nullptr;
};

}  // namespace shelvora
