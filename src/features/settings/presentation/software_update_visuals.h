#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/theme/app_design_tokens.h"
#include "core/widgets/busy_spinner.h"

class QAbstractButton;
class QPushButton;
class QTimer;

namespace shelvora {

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
