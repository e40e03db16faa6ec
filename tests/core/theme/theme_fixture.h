#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace shelvora::testing {

// Theme tests change application-wide state (palette, style sheet, font, layout direction); this
// puts it back so that other UI tests in the same run start from Qt's defaults.
class ThemeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _palette = QApplication::palette();
        _font = QApplication::font();
    }

    void TearDown() override {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(_palette);
        QApplication::setFont(_font);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // `widget` as drawn inside a page of the application's window colour, as screens hold it (a
    // window of its own would first fill itself with its base colour). Takes the widget out of
    // any parent for the drawing.
    static QImage renderOnPage(QWidget& widget) {
        QWidget page;
        page.setAutoFillBackground(true);
        widget.setParent(&page);
        widget.move(0, 0);
        page.resize(widget.size());
        const QImage image = page.grab().toImage();
        widget.setParent(nullptr);
        return image;
    }

    static QColor pixelAt(QWidget& widget, int x, int y) { return renderOnPage(widget).pixelColor(x, y); }

    // Whether some pixel of `image` is within `tolerance` of `colour` (text strokes, borders).
    static bool contains(const QImage& image, const QColor& colour, int tolerance = 6) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (near(image.pixelColor(x, y), colour, tolerance)) return true;
            }
        }
        return false;
    }

    // `top` laid over `bottom` at `top`'s opacity.
    static QColor over(const QColor& top, const QColor& bottom) {
        const double a = top.alphaF();
        auto mix = [a](int t, int b) { return static_cast<int>(t * a + b * (1 - a) + 0.5); };
        return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
    }

    // Equal within `tolerance` per channel (anti-aliasing and rounding of blends).
    static ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3) {
        if (std::abs(actual.red() - expected.red()) <= tolerance &&
            std::abs(actual.green() - expected.green()) <= tolerance &&
            std::abs(actual.blue() - expected.blue()) <= tolerance) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "colour " << actual.name().toStdString() << " is not near "
                                             << expected.name().toStdString();
    }

private:
    QPalette _palette;
    QFont _font;
};

}  // namespace shelvora::testing
