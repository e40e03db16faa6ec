#include "features/library_locations/presentation/inventory/inventory_workspace_header.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "core/localization/inventory_texts.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

void styleInventoryOutlined(QPushButton* button) {
    button->setProperty("inventoryOutlined", true);
    button->setStyleSheet(QStringLiteral(
        "QPushButton[inventoryOutlined=\"true\"] { color: #0F9F8F; background: transparent; border: 1px solid #14B8A6; "
        "border-radius: 12px; padding: 8px 18px; }"
        "QPushButton[inventoryOutlined=\"true\"]:hover { background: rgba(20,184,166,0.10); }"
        "QPushButton[inventoryOutlined=\"true\"]:focus { border-width: 2px; }"
        "QPushButton[inventoryOutlined=\"true\"]:disabled { color: palette(mid); border-color: palette(mid); }"));
}

InventoryWorkspaceHeader::InventoryWorkspaceHeader(std::function<void()> onShelfLocations, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("inventory-workspace-header"));
    auto* titleRow = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(titleRow);
    icon->setPixmap(ControlIcons::bookmark(28, QColor(0x14, 0xB8, 0xA6)));
    _title = new QLabel(titleRow);
    _title->setObjectName(QStringLiteral("inventory-header-title"));
    QFont heading = _title->font();
    heading.setPointSizeF(22);
    heading.setWeight(QFont::Black);
    _title->setFont(heading);
    titleLayout->addWidget(icon);
    titleLayout->addWidget(_title, 1);
    _button = new QPushButton(this);
    _button->setObjectName(QStringLiteral("inventory-shelf-locations-action"));
    styleInventoryOutlined(_button);
    connect(_button, &QPushButton::clicked, this, [onShelfLocations = std::move(onShelfLocations)] {
        if (onShelfLocations) onShelfLocations();
    });
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(titleRow, 1);
    _layout->addWidget(_button, 0, Qt::AlignTrailing);
    refreshTexts();
}

bool InventoryWorkspaceHeader::buttonBeside() const { return _layout->direction() == QBoxLayout::LeftToRight; }

void InventoryWorkspaceHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto direction = event->size().width() >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_layout->direction() != direction) _layout->setDirection(direction);
}

void InventoryWorkspaceHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refreshTexts();
}

void InventoryWorkspaceHeader::refreshTexts() {
    const InventoryTexts& t = inventoryTexts(LocalizationScope::current().language());
    _title->setText(LocalizationScope::text(t.title));
    _button->setText(LocalizationScope::text(t.shelfLocations));
}

}  // namespace shelvora

#include "moc_inventory_workspace_header.cpp"
