#pragma once

#include <QPointer>
#include <QWidget>

class QSequentialAnimationGroup;

namespace shelvora {

// A pulsing red dot while the support log is enabled; an empty box of no size while it is off.
// It reads the logger's state when it is shown and on refresh(), so a screen that toggles the log
// refreshes it.
class RecordingIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal dotOpacity READ dotOpacity WRITE setDotOpacity)
public:
    static constexpr int kDotSize = 10;

    explicit RecordingIndicator(QWidget* parent = nullptr);

    // Reads the logger's state again: shows and pulses the dot, or hides it.
    void refresh();
    bool isRecording() const { return _recording; }

    qreal dotOpacity() const { return _opacity; }
    void setDotOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool _recording = false;
    qreal _opacity = 1.0;
    QPointer<QSequentialAnimationGroup> _pulse;
};

}  // namespace shelvora
