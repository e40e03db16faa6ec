#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace shelvora {

// A small heart that pulses for as long as it is shown: every 1.5 seconds it grows from 1.0 to
// 1.15 of its size and back, easing in and out. With glow, a soft halo of its colour.
class HeartIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1500;
    static constexpr qreal kMaxScale = 1.15;

    HeartIndicator(int size, const QColor& colour, bool glow = true, QWidget* parent = nullptr);

    // The scale at `elapsedMs` into the cycle (repeating from the start, never mirrored).
    static qreal scaleAt(int elapsedMs);
    qreal scale() const { return _scale; }
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _size;
    QColor _colour;
    bool _glow;
    qreal _scale = 1.0;
    QVariantAnimation* _pulse = nullptr;
};

}  // namespace shelvora
