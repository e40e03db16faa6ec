#include "features/setup_wizard/domain/logo_crop_geometry.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Whether the picture covers the whole frame.
bool covers(const LogoCropGeometry& g) {
    const CropRect f = g.frame();
    const CropRect i = g.imageRect();
    constexpr double e = 1e-6;
    return i.x <= f.x + e && i.y <= f.y + e && i.right() >= f.right() - e && i.bottom() >= f.bottom() - e;
}

}  // namespace

TEST(LogoCropGeometry, FrameIsEightyPercentOfTheFittedShorterSide) {
    // A wide picture in a square area fits at 400 x 100: the frame is 80 px.
    LogoCropGeometry wide(4000, 1000, 400, 400);
    EXPECT_DOUBLE_EQ(wide.frame().width, 80);
    EXPECT_DOUBLE_EQ(wide.frame().x, 160);
    // Covering the 400 x 400 area takes four times the fitting size.
    EXPECT_DOUBLE_EQ(wide.zoom(), 4);
    EXPECT_TRUE(covers(wide));

    // A very tall picture would need more than six times: it starts at six.
    LogoCropGeometry tall(100, 5000, 400, 400);
    EXPECT_DOUBLE_EQ(tall.zoom(), 6);
    EXPECT_TRUE(covers(tall));
}

TEST(LogoCropGeometry, ZoomStaysBetweenOneAndSixAndKeepsTheFrameCovered) {
    LogoCropGeometry g(1000, 1000, 400, 400);
    EXPECT_DOUBLE_EQ(g.zoom(), 1);
    EXPECT_FALSE(g.wheel(-1, {200, 200}));  // below 1: refused
    for (int i = 0; i < 100; ++i) {
        g.wheel(1, {10, 390});
        EXPECT_TRUE(covers(g));
    }
    EXPECT_NEAR(g.zoom(), 6, 1e-9);
    EXPECT_FALSE(g.wheel(1, {200, 200}));

    g.dragBy(10000, -10000);
    EXPECT_TRUE(covers(g));
    g.dragBy(-20000, 20000);
    EXPECT_TRUE(covers(g));
}

TEST(LogoCropGeometry, CropIsTheFramedPartInSourcePixels) {
    LogoCropGeometry g(1000, 1000, 400, 400);
    // Fitted at 0.4 px per source pixel; the 320 px frame is 800 source pixels, centred.
    EXPECT_EQ(g.cropPixels(), (CropPixels{100, 100, 800, 800}));
    g.dragBy(1000, 1000);  // as far right and down as the frame allows
    EXPECT_EQ(g.cropPixels(), (CropPixels{0, 0, 800, 800}));

    LogoCropGeometry zoomed(1000, 1000, 400, 400);
    ASSERT_TRUE(zoomed.zoomBy(1, {200, 200}));  // zoom 2 around the centre
    EXPECT_EQ(zoomed.cropPixels(), (CropPixels{300, 300, 400, 400}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
