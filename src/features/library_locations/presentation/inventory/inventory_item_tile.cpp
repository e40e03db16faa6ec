#include "features/library_locations/presentation/inventory/inventory_item_tile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <utility>

#include "core/localization/inventory_texts.h"
#include "core/widgets/bidi_text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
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

QLabel* chip(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("inventory-item-chip"));
    return label;
}

void paintChip(QLabel* label, const QString& text, const QColor& colour) {
    if (label->text() != text) label->setText(text);
    const QString style =
        QStringLiteral("QLabel { border: 1px solid %1; color: %1; border-radius: 12px; padding: 3px 10px; }").arg(colour.name());
    if (label->styleSheet() != style) label->setStyleSheet(style);
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// What a menu offers, as far as it shows: the same entries make the same menu.
bool sameEntries(const TableActionItems& a, const TableActionItems& b) {
    const auto left = presentTableActions(a);
    const auto right = presentTableActions(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].label != right[i].label || left[i].destructive != right[i].destructive ||
            left[i].enabled != right[i].enabled || left[i].tooltip != right[i].tooltip) {
            return false;
        }
    }
    return true;
}

}  // namespace

InventoryItemTile::InventoryItemTile(Json item, TableActionItems actions, QWidget* parent)
    : QFrame(parent), _item(std::move(item)) {
    setObjectName(QStringLiteral("inventory-item-tile"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#inventory-item-tile { border: 1px solid palette(mid); border-radius: 12px; }"));

    _icon = new QLabel(this);
    _icon->setObjectName(QStringLiteral("inventory-item-icon"));
    _icon->setFixedSize(32, 32);

    auto* text = new QWidget(this);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(text);
    _title->setObjectName(QStringLiteral("inventory-item-title"));
    _title->setWordWrap(true);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _line = new QLabel(text);
    _line->setObjectName(QStringLiteral("inventory-item-line"));
    _line->setWordWrap(true);
    keepOnReadingSide(_title);
    keepOnReadingSide(_line);
    lines->addWidget(_title);
    lines->addWidget(_line);

    _chipHost = new QWidget(this);
    _chipRow = new QHBoxLayout(_chipHost);
    _chipRow->setContentsMargins(0, 0, 0, 0);
    _resultChip = chip(_chipHost);
    _circulationChip = chip(_chipHost);
    _chipRow->addWidget(_resultChip);
    _chipRow->addWidget(_circulationChip);
    _chipRow->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(_icon, 0, Qt::AlignTop);
    auto* body = new QWidget(this);
    _layout = new QBoxLayout(QBoxLayout::TopToBottom, body);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(text, 1);
    _layout->addWidget(_chipHost, 0);
    outer->addWidget(body, 1);

    showTexts();
    setActions(std::move(actions));
}

void InventoryItemTile::setItem(Json item) {
    _item = std::move(item);
    showTexts();
}

void InventoryItemTile::showTexts() {
    const InventoryTexts& t = inventoryTexts(LocalizationScope::current().language());
    const std::string result = inventory::text(_item, "result");
    if (_shownResult != result || _icon->pixmap().isNull()) {
        _icon->setPixmap(resultIcon(result));
        _shownResult = result;
    }
    const std::string title = inventory::text(_item, "title");
    const std::string identifier = inventory::text(_item, "identifier");
    setTextIfChanged(_title, tileQ(title.empty() ? identifier : title));
    // Each value keeps its own direction, so an accession number or a Latin shelf name does not
    // turn an Arabic line around (and its colons with it).
    const auto isolatedValue = [](const std::string& value) {
        return firstStrongRun(QString::fromStdString(value)).toStdString();
    };
    const auto orDash = [&](const char* key) {
        const std::string value = inventory::text(_item, key);
        return isolatedValue(value.empty() ? std::string("-") : value);
    };
    setTextIfChanged(_line, tileQ(inventory::fill(t.itemLine, {isolatedValue(identifier), orDash("expectedLocation"),
                                                              orDash("observedLocation")})));
    paintChip(_resultChip, tileText(inventory::resultLabel(t, result)), result == "found" ? kFoundColour : kAlertColour);
    const bool circulating = _item.value("inCirculation", Json()) == Json(true) && result != "in_circulation";
    if (circulating) paintChip(_circulationChip, tileText(t.inCirculation), QColor(0xF5, 0x9E, 0x0B));
    _circulationChip->setHidden(!circulating);
}

void InventoryItemTile::setActions(TableActionItems actions) {
    const bool none = presentTableActions(actions).empty();
    if (none ? _menu == nullptr : _menu && sameEntries(_menu->items(), actions)) return;
    TableActionMenu* shown = nullptr;
    if (!none && _spareMenu && sameEntries(_spareMenu->items(), actions)) {
        shown = std::exchange(_spareMenu, nullptr);
    } else if (!none) {
        const InventoryTexts& t = inventoryTexts(LocalizationScope::current().language());
        TableActionMenuOptions options;
        options.tooltip = tileText(t.actions);
        shown = new TableActionMenu(std::move(actions), options, _chipHost);
        shown->setObjectName(QStringLiteral("inventory-item-actions"));
        // Beside the chips, before the stretch.
        _chipRow->insertWidget(2, shown);
    }
    if (TableActionMenu* previous = std::exchange(_menu, shown)) {
        previous->hide();
        if (_spareMenu) {
            _chipRow->removeWidget(_spareMenu);
            _spareMenu->deleteLater();
        }
        _spareMenu = previous;
    }
    if (_menu) _menu->show();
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
    QStringList texts{_resultChip->text()};
    if (!_circulationChip->isHidden()) texts << _circulationChip->text();
    return texts;
}

}  // namespace shelvora

#include "moc_inventory_item_tile.cpp"
