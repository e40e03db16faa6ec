#include "features/library_locations/presentation/inventory/inventory_item_tile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include "core/localization/inventory_texts.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/status_icons.h"
#include "features/library_locations/domain/inventory_rules.h"

namespace shelvora {
namespace {

const QColor kFoundColour(0x14, 0xB8, 0xA6);
const QColor kAlertColour(0xEF, 0x44, 0x44);
constexpr int kBesideWidth = 640;

QString tileText(std::string_view text) { return LocalizationScope::text(text); }
QString tileQ(const std::string& text) { return QString::fromStdString(text); }

QPixmap resultIcon(const std::string& result) {
    const QColor colour = result == "found" ? kFoundColour : kAlertColour;
    if (result == "found") return StatusIcons::checkCircle(28, colour);
    if (result == "missing") return StatusIcons::errorCircle(28, colour);
    if (result == "misplaced") return ControlIcons::warningTriangle(28, colour);
    return ControlIcons::infoCircle(28, colour);
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("inventory-item-chip"));
    label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; color: %1; border-radius: 12px; padding: 3px 10px; }")
                             .arg(colour.name()));
    return label;
}

}  // namespace

InventoryItemTile::InventoryItemTile(Json item, TableActionItems actions, QWidget* parent)
    : QFrame(parent), _item(std::move(item)) {
    const InventoryTexts& t = inventoryTexts(LocalizationScope::current().language());
    setObjectName(QStringLiteral("inventory-item-tile"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#inventory-item-tile { border: 1px solid palette(mid); border-radius: 12px; }"));
    const std::string result = inventory::text(_item, "result");

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("inventory-item-icon"));
    icon->setPixmap(resultIcon(result));
    icon->setFixedSize(32, 32);

    auto* text = new QWidget(this);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    const std::string title = inventory::text(_item, "title");
    const std::string identifier = inventory::text(_item, "identifier");
    _title = new QLabel(tileQ(title.empty() ? identifier : title), text);
    _title->setObjectName(QStringLiteral("inventory-item-title"));
    _title->setWordWrap(true);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    const auto orDash = [&](const char* key) {
        const std::string value = inventory::text(_item, key);
        return value.empty() ? std::string("-") : value;
    };
    _line = new QLabel(tileQ(inventory::fill(t.itemLine, {identifier, orDash("expectedLocation"), orDash("observedLocation")})),
                       text);
    _line->setObjectName(QStringLiteral("inventory-item-line"));
    _line->setWordWrap(true);
    lines->addWidget(_title);
    lines->addWidget(_line);

    auto* chips = new QWidget(this);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    const QColor resultColour = result == "found" ? kFoundColour : kAlertColour;
    _chips.push_back(chip(tileText(inventory::resultLabel(t, result)), resultColour, chips));
    if (_item.value("inCirculation", Json()) == Json(true) && result != "in_circulation") {
        _chips.push_back(chip(tileText(t.inCirculation), QColor(0xF5, 0x9E, 0x0B), chips));
    }
    for (QLabel* label : _chips) chipRow->addWidget(label);
    if (!presentTableActions(actions).empty()) {
        TableActionMenuOptions options;
        options.tooltip = tileText(t.actions);
        _menu = new TableActionMenu(std::move(actions), options, chips);
        _menu->setObjectName(QStringLiteral("inventory-item-actions"));
        chipRow->addWidget(_menu);
    }
    chipRow->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(icon, 0, Qt::AlignTop);
    auto* body = new QWidget(this);
    _layout = new QBoxLayout(QBoxLayout::TopToBottom, body);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(text, 1);
    _layout->addWidget(chips, 0);
    outer->addWidget(body, 1);
}

void InventoryItemTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const auto direction = event->size().width() >= kBesideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_layout->direction() != direction) _layout->setDirection(direction);
}

QString InventoryItemTile::titleText() const { return _title->text(); }
QString InventoryItemTile::lineText() const { return _line->text(); }
bool InventoryItemTile::chipsBeside() const { return _layout->direction() == QBoxLayout::LeftToRight; }

QStringList InventoryItemTile::chipTexts() const {
    QStringList texts;
    for (const QLabel* label : _chips) texts << label->text();
    return texts;
}

}  // namespace shelvora
