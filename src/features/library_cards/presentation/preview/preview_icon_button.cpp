#include "features/library_cards/presentation/preview/preview_icon_button.h"

#include <QEvent>
#include <QPainter>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"

namespace shelvora {

PreviewIconButton::PreviewIconButton(const QString& label, IconPainter icon, bool primary, QWidget* parent)
    : QToolButton(parent), _icon(std::move(icon)), _primary(primary) {
    setFixedSize(34, 34);
    setIconSize(QSize(15, 15));
    setCursor(Qt::PointingHandCursor);
    setLabel(label);
    connect(this, &QToolButton::clicked, this, [this] {
        if (_action && !busy()) _action();
    });
    setEnabled(false);
    restyle();
}

PreviewIconButton::~PreviewIconButton() = default;

void PreviewIconButton::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void PreviewIconButton::setAction(std::function<void()> action) {
    _action = std::move(action);
    setEnabled(_action != nullptr && !busy());
    restyle();
}

void PreviewIconButton::setBusy(bool busy) {
    if (busy == this->busy()) return;
    if (busy) {
        _spinner = std::make_unique<ButtonIconSpinner>(this, _primary ? QColor(Qt::white) : QColor(AppColors::brandTeal));
    } else {
        _spinner.reset();
    }
    setEnabled(_action != nullptr && !busy);
    restyle();
}

void PreviewIconButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) restyle();
}

void PreviewIconButton::restyle() {
    // Setting a style sheet sends the change events that call this again.
    if (_restyling) return;
    _restyling = true;
    const QColor muted = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    const bool active = _action != nullptr;
    const QColor foreground = !active ? muted : _primary ? QColor(Qt::white) : QColor(AppColors::brandTeal);
    if (!busy() && _icon) setIcon(QIcon(_icon(15, foreground)));
    // Teal at 35 %.
    const QString outline = _primary ? QStringLiteral("none") : QStringLiteral("1px solid rgba(20, 184, 166, 89)");
    const QString fill = _primary && active ? QColor(AppColors::brandTeal).name() : QStringLiteral("transparent");
    setStyleSheet(QStringLiteral("QToolButton { border-radius: 11px; padding: 0; border: %1; background: %2; }")
                      .arg(outline, fill));
    _restyling = false;
}

QPixmap PreviewIconButton::printerIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double u = size / 24.0;
    painter.setPen(QPen(colour, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(7 * u, 3 * u, 10 * u, 5 * u));                    // paper in
    painter.drawRoundedRect(QRectF(3 * u, 8 * u, 18 * u, 9 * u), 2 * u, 2 * u);  // body
    painter.drawRect(QRectF(7 * u, 14 * u, 10 * u, 7 * u));                   // paper out
    return pixmap;
}

}  // namespace shelvora

#include "moc_preview_icon_button.cpp"
