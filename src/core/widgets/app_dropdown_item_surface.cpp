#include "core/widgets/app_dropdown_item_surface.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace shelvora {

QColor dropdownDividerColour(bool dark, bool highlighted) {
    if (!dark) return QColor::fromRgba(0xFFE2E8F0);
    return QColor::fromRgba(highlighted ? AppColors::brandTeal : 0x4014B8A6);
}

AppDropdownItemSurface::AppDropdownItemSurface(QWidget* child, bool selected, bool showDivider, QWidget* parent)
    : QWidget(parent), _child(child), _selected(selected), _showDivider(showDivider) {
    setObjectName(QStringLiteral("appDropdownItemSurface"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(child);
}

bool AppDropdownItemSurface::drawsDivider() const { return _showDivider || (AppTheme::isDarkActive() && _selected); }

void AppDropdownItemSurface::paintEvent(QPaintEvent*) {
    if (!drawsDivider()) return;
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), dropdownDividerColour(AppTheme::isDarkActive(), _selected));
}

}  // namespace shelvora

#include "moc_app_dropdown_item_surface.cpp"
