#include "features/setup_wizard/domain/logo_crop_geometry.h"

#include <algorithm>
#include <cmath>

namespace shelvora {
namespace {

// Zoom steps of 0.05 add up with rounding errors; 6.000000001 still counts as 6.
constexpr double kZoomTolerance = 1e-9;

}  // namespace

LogoCropGeometry::LogoCropGeometry(int imageWidth, int imageHeight, double areaWidth, double areaHeight)
    : _imageWidth(std::max(1, imageWidth)),
      _imageHeight(std::max(1, imageHeight)),
      _areaWidth(std::max(1.0, areaWidth)),
      _areaHeight(std::max(1.0, areaHeight)) {
    const double cover = std::max(_areaWidth / _imageWidth, _areaHeight / _imageHeight) / fitScale();
    _zoom = std::clamp(cover, kMinZoom, kMaxZoom);
    setArea(_areaWidth, _areaHeight);
}

void LogoCropGeometry::setArea(double areaWidth, double areaHeight) {
    _areaWidth = std::max(1.0, areaWidth);
    _areaHeight = std::max(1.0, areaHeight);
    _offset = {(_areaWidth - _imageWidth * displayScale()) / 2, (_areaHeight - _imageHeight * displayScale()) / 2};
    clampOffset();
}

double LogoCropGeometry::fitScale() const {
    return std::min(_areaWidth / _imageWidth, _areaHeight / _imageHeight);
}

CropRect LogoCropGeometry::frame() const {
    const double side = kFrameFraction * std::min(_imageWidth, _imageHeight) * fitScale();
    return {(_areaWidth - side) / 2, (_areaHeight - side) / 2, side, side};
}

CropRect LogoCropGeometry::imageRect() const {
    return {_offset.x, _offset.y, _imageWidth * displayScale(), _imageHeight * displayScale()};
}

bool LogoCropGeometry::zoomBy(double delta, CropPoint anchor) {
    const double next = _zoom + delta;
    if (next < kMinZoom - kZoomTolerance || next > kMaxZoom + kZoomTolerance) return false;
    const double before = displayScale();
    // The picture point under the anchor, in source pixels, stays under the anchor.
    const double px = (anchor.x - _offset.x) / before;
    const double py = (anchor.y - _offset.y) / before;
    _zoom = std::clamp(next, kMinZoom, kMaxZoom);
    const double after = displayScale();
    _offset = {anchor.x - px * after, anchor.y - py * after};
    clampOffset();
    return true;
}

bool LogoCropGeometry::wheel(int notches, CropPoint anchor) {
    if (notches == 0) return false;
    return zoomBy(notches > 0 ? kWheelStep : -kWheelStep, anchor);
}

void LogoCropGeometry::dragBy(double dx, double dy) {
    _offset.x += dx;
    _offset.y += dy;
    clampOffset();
}

void LogoCropGeometry::clampOffset() {
    const CropRect f = frame();
    const CropRect image = imageRect();
    // The picture's left edge may go no further right than the frame's, its right edge no further
    // left than the frame's; likewise vertically.
    _offset.x = std::clamp(_offset.x, f.right() - image.width, f.x);
    _offset.y = std::clamp(_offset.y, f.bottom() - image.height, f.y);
}

CropPixels LogoCropGeometry::cropPixels() const {
    const CropRect f = frame();
    const double scale = displayScale();
    const int side = std::max(1, static_cast<int>(std::lround(f.width / scale)));
    const int limit = std::min(_imageWidth, _imageHeight);
    const int size = std::min(side, limit);
    const int x = std::clamp(static_cast<int>(std::lround((f.x - _offset.x) / scale)), 0, _imageWidth - size);
    const int y = std::clamp(static_cast<int>(std::lround((f.y - _offset.y) / scale)), 0, _imageHeight - size);
    return {x, y, size, size};
}

}  // namespace shelvora
