#pragma once

#include <QPixmap>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace shelvora {

// An item's cover thumbnail in the in-house lending tab: 0.72 of its height wide, rounded, the
// picture filling the box (cropped) or fitted inside it. Pictures come through the shared cover
// loading (data URLs, files inside the data folder, HTTPS); anything else, a picture that fails
// to load or decode, a row without one, or a cover not to be shown gives the placeholder.
class InHouseItemCover : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };

    InHouseItemCover(const nlohmann::ordered_json& row, bool show, int height, Fit fit, QWidget* parent = nullptr);

    bool showsPicture() const { return !_picture.isNull(); }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fit _fit;
    QPixmap _picture;
};

}  // namespace shelvora
