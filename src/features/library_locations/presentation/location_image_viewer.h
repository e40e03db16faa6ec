#pragma once

#include <QDialog>

#include <nlohmann/json.hpp>

class QLabel;
class QToolButton;

namespace shelvora {

class LocationPictureView;

// A location's picture at full size: the code (and " - " with the name when it has one) over the
// picture shown whole, at most 850 × 720. The picture is read off the UI thread; one that cannot
// be read or decoded shows the placeholder.
class LocationImageViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 850;
    static constexpr int kMaxHeight = 720;

    explicit LocationImageViewer(const nlohmann::ordered_json& location, QWidget* parent = nullptr);

    // "<code>", or "<code> - <name>" when the name is not empty.
    static QString titleFor(const nlohmann::ordered_json& location);

    QLabel* titleLabel() const { return _title; }
    QToolButton* closeButton() const { return _close; }
    LocationPictureView* pictureView() const { return _picture; }

private:
    QLabel* _title = nullptr;
    QToolButton* _close = nullptr;
    LocationPictureView* _picture = nullptr;
};

}  // namespace shelvora
