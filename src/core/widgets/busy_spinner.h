#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QTimer;

namespace shelvora {

// A small spinning arc: the controls' "busy" mark. It turns only while it is visible.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, const QColor& colour, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QSize sizeHint() const override;

    // One frame of the arc, at `angle` degrees, sharp on a screen of `ratio`.
    static QPixmap frame(int size, const QColor& colour, int angle, qreal ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _size;
    QColor _colour;
    int _angle = 0;
    QTimer* _timer = nullptr;
};

// Shows a turning spinner in place of a button's icon until it is stopped (deleted).
class ButtonIconSpinner : public QObject {
    Q_OBJECT
public:
    ButtonIconSpinner(QAbstractButton* button, const QColor& colour);
    ~ButtonIconSpinner() override;

private:
    void advance();

    QPointer<QAbstractButton> _button;
    QIcon _savedIcon;
    QColor _colour;
    int _angle = 0;
    QTimer* _timer = nullptr;
};

// Marks a button as working: a turning ring in place of its icon and `busyText`, or, when it is
// done, its icon and `idleText` again. Calling it twice with the same state changes nothing.
void setButtonBusy(QAbstractButton* button, bool busy, const QString& idleText, const QString& busyText);

}  // namespace shelvora
