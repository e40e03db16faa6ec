#pragma once

namespace shelvora {

struct CropPoint {
    double x = 0;
    double y = 0;
};

struct CropRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// Whole pixels of the source picture.
struct CropPixels {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CropPixels&) const = default;
};

// The logo crop view's geometry: a picture moved and zoomed under a fixed square frame centred in
// the view area. The frame's side is 80 % of the shorter side of the picture as shown when the
// whole picture fits the area; the zoom is relative to that fitting size and stays between 1 and
// 6; every move and zoom keeps the whole frame covered by the picture.
class LogoCropGeometry {
public:
    static constexpr double kFrameFraction = 0.8;
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 6.0;
    static constexpr double kWheelStep = 0.05;

    // Starts scaled to cover the whole area (at most 6 times the fitting size), centred.
    LogoCropGeometry(int imageWidth, int imageHeight, double areaWidth, double areaHeight);

    // A new area size (the view was resized): the same zoom, the picture centred again.
    void setArea(double areaWidth, double areaHeight);

    double zoom() const { return _zoom; }
    CropRect frame() const;
    // Where the picture is drawn in the area.
    CropRect imageRect() const;

    // Changes the zoom by `delta` keeping the picture point under `anchor` in place; refused
    // (answers false, nothing changes) when the new zoom would leave 1 to 6.
    bool zoomBy(double delta, CropPoint anchor);
    // One wheel notch: up (positive) zooms in by 0.05, down zooms out.
    bool wheel(int notches, CropPoint anchor);
    // Moves the picture, stopping where the frame would no longer be covered.
    void dragBy(double dx, double dy);

    // The part of the source picture under the frame, in its own pixels.
    CropPixels cropPixels() const;

private:
    double fitScale() const;
    double displayScale() const { return fitScale() * _zoom; }
    void clampOffset();

    int _imageWidth;
    int _imageHeight;
    double _areaWidth;
    double _areaHeight;
    double _zoom = 1.0;
    CropPoint _offset;  // the picture's top-left corner in the area
};

}  // namespace shelvora
