#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/theme/app_design_tokens.h"

class QAbstractButton;
class QPushButton;
class QTimer;

namespace shelvora {

// A small spinning arc: the update screens' "busy" mark. It turns only while it is visible.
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

namespace SoftwareUpdateIcons {

// An arrow coming down into a tray: a new build to install.
QPixmap update(int size, const QColor& colour);
// A clock face: later.
QPixmap later(int size, const QColor& colour);

}  // namespace SoftwareUpdateIcons

// The brand button's options for an "Update now" button sized to its content.
BrandButtonOptions updateButtonOptions(int height, const QString& key);

// A colour as style sheet text, keeping its opacity.
QString cssColour(const QColor& colour);

// An outlined button in the brand colour, for the theme's current light or dark look.
void styleOutlinedButton(QPushButton* button, bool dark);

// Hands the fractions a worker reports to `apply` on the UI thread while `owner` exists. Chunks
// arrive far faster than the screen redraws, so a burst becomes one call with the newest fraction.
std::function<void(double)> progressOnUiThread(QObject* owner, std::function<void(double)> apply);

}  // namespace shelvora
