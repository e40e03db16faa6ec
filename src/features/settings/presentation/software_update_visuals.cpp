#include "features/settings/presentation/software_update_visuals.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"

namespace shelvora {

namespace {

qreal screenRatio() {
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

}  // namespace

// --- Icons -------------------------------------------------------------------------------------

namespace SoftwareUpdateIcons {

namespace {

QPixmap canvas(int size) {
    const qreal ratio = screenRatio();
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap update(int size, const QColor& colour) {
    QPixmap pixmap = canvas(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The arrow.
    painter.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
    QPainterPath head;
    head.moveTo(7.5, 10.5);
    head.lineTo(12, 15);
    head.lineTo(16.5, 10.5);
    painter.drawPath(head);
    // The tray.
    QPainterPath tray;
    tray.moveTo(4, 14);
    tray.lineTo(4, 18.5);
    tray.quadTo(4, 20.5, 6, 20.5);
    tray.lineTo(18, 20.5);
    tray.quadTo(20, 20.5, 20, 18.5);
    tray.lineTo(20, 14);
    painter.drawPath(tray);
    return pixmap;
}

QPixmap later(int size, const QColor& colour) {
    QPixmap pixmap = canvas(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    QPainterPath hands;
    hands.moveTo(12, 7.5);
    hands.lineTo(12, 12);
    hands.lineTo(15.5, 14);
    painter.drawPath(hands);
    return pixmap;
}

}  // namespace SoftwareUpdateIcons

// --- Buttons -----------------------------------------------------------------------------------

QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

BrandButtonOptions updateButtonOptions(int height, const QString& key) {
    BrandButtonOptions options;
    // Busy or not, the button stays teal; the dimmed content says it is inactive.
    options.disabledBackgroundColor = QColor::fromRgba(AppColors::brandTeal);
    options.height = height;
    options.key = key;
    return options;
}

void styleOutlinedButton(QPushButton* button, bool dark) {
    // The theme's push buttons are filled; this one keeps their shape and draws a border instead.
    const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %2;"
                       " padding: 10px 20px; }"
                       "QPushButton:hover { background-color: %3; border-color: %4; }"
                       "QPushButton:pressed { background-color: %5; }"
                       "QPushButton:focus { border-color: %1; }"
                       "QPushButton:disabled { color: %6; background-color: transparent; border-color: %7; }")
            .arg(teal.name(), cssColour(QColor::fromRgba(colours.border)),
                 cssColour(AppColors::withOpacity(AppColors::brandTeal, dark ? 0.10 : 0.08)),
                 cssColour(AppColors::withOpacity(AppColors::brandTeal, 0.45)),
                 cssColour(AppColors::withOpacity(AppColors::brandTeal, dark ? 0.16 : 0.12)),
                 cssColour(AppColors::withOpacity(colours.text, 0.38)), cssColour(AppColors::withOpacity(colours.border, 0.7))));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// --- Progress ----------------------------------------------------------------------------------

std::function<void(double)> progressOnUiThread(QObject* owner, std::function<void(double)> apply) {
    struct Relay {
        std::atomic<double> latest{0};
        std::atomic<bool> posted{false};
        QPointer<QObject> owner;
        std::function<void(double)> apply;
    };
    auto relay = std::make_shared<Relay>();
    relay->owner = owner;
    relay->apply = std::move(apply);
    return [relay](double fraction) {
        relay->latest.store(fraction);
        if (relay->posted.exchange(true)) return;  // the pending call will read the newest value
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        // Posted to the application object: the owner may be deleted before this runs.
        QMetaObject::invokeMethod(
            application,
            [relay] {
                relay->posted.store(false);
                const double fraction = relay->latest.load();
                if (relay->owner) relay->apply(fraction);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace shelvora
