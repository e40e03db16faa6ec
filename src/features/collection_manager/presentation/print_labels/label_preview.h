#pragma once

#include <QPainter>
#include <QWidget>

#include <memory>

#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora {

class BarcodeEncoder;

// The process-wide libzint encoder the on-screen labels draw their symbols with.
const BarcodeEncoder& labelPreviewEncoder();

// One design element of a label on screen, filled from a sample row: frame, text, Code 128, QR,
// image or shape. Placed, it sits in its label at x, y (times the scale); unplaced it is only its
// box and the caller (the designer canvas) places it.
class LabelElementPreview : public QWidget {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    LabelElementPreview(Json row, Json element, double scale, bool positioned, QWidget* parent = nullptr);
    const Json& element() const { return _element; }
    QSize sizeHint() const override;
    // Draws the element into `box` (pixels) at the scale; the label draws all its elements so.
    static void paint(QPainter& painter, const QRectF& box, const Json& row, const Json& element, double scale);
    // The element's box in pixels inside its label.
    static QRectF boxOf(const Json& element, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json _row;
    Json _element;
    double _scale;
};

// One label drawn at a scale (pixels per millimetre): a white rounded card of the template's
// canvas size with its elements on it, later ones on top.
class LabelPreview : public QWidget {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    LabelPreview(Json row, const Json& labelTemplate, double scale, QWidget* parent = nullptr);
    double scale() const { return _scale; }
    const std::vector<Json>& elements() const { return _elements; }
    QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json _row;
    std::vector<Json> _elements;
    double _scale;
    QSize _size;
};

}  // namespace shelvora
