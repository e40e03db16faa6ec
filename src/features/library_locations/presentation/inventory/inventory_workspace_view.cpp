#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "core/localization/inventory_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/library_locations/domain/inventory_rules.h"
#include "features/library_locations/presentation/inventory/inventory_item_tile.h"
#include "features/library_locations/presentation/inventory/inventory_workspace.h"
#include "features/library_locations/presentation/inventory/inventory_workspace_header.h"
#include "core/widgets/field_limits.h"

// The verification view face of the workspace.
namespace shelvora {
namespace {

const InventoryTexts& viewTexts() { return inventoryTexts(LocalizationScope::current().language()); }
QString viewText(std::string_view text) { return LocalizationScope::text(text); }
QString viewQ(const std::string& text) { return QString::fromStdString(text); }

const QColor kAlert(0xEF, 0x44, 0x44);

struct MetricSpec {
    const char* key;
    std::string_view InventoryTexts::*label;
    bool alerts;
};

const MetricSpec kMetrics[] = {{"expectedCount", &InventoryTexts::expected, false},
                               {"scannedCount", &InventoryTexts::scanned, false},
                               {"foundCount", &InventoryTexts::found, false},
                               {"inCirculationCount", &InventoryTexts::inCirculation, false},
                               {"missingCount", &InventoryTexts::missing, true},
                               {"misplacedCount", &InventoryTexts::misplaced, true},
                               {"unknownCount", &InventoryTexts::unknown, true}};

}  // namespace

void InventoryWorkspace::buildView() {
    const InventoryTexts& t = viewTexts();
    setObjectName(QStringLiteral("inventory-verification"));
    if (!layout()) {
        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* topBar = new QFrame(_content);
    topBar->setObjectName(QStringLiteral("inventory-top-bar"));
    topBar->setStyleSheet(QStringLiteral("#inventory-top-bar { border-bottom: 1px solid palette(mid); }"));
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(16, 10, 16, 10);
    _title = new QLabel(topBar);
    _title->setObjectName(QStringLiteral("inventory-view-title"));
    QFont heading = _title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setBold(true);
    _title->setFont(heading);
    top->addWidget(_title, 1);
    _closeButton = new QToolButton(topBar);
    _closeButton->setObjectName(QStringLiteral("inventory-close"));
    _closeButton->setIcon(ControlIcons::icon(ControlIcons::close(20, palette().color(QPalette::WindowText))));
    _closeButton->setToolTip(viewText(t.close));
    _closeButton->setAccessibleName(viewText(t.close));
    connect(_closeButton, &QToolButton::clicked, this, [this] {
        if (!_busy) emit closeRequested();
    });
    top->addWidget(_closeButton);
    column->addWidget(topBar);

    addProgress(_content, column);

    auto* scroll = new QScrollArea(_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(24, 16, 24, 16);
    lines->setSpacing(14);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    std::vector<AppSelectItem<std::string>> shelves;
    for (const std::string& code : inventory::sessionLocationCodes(_session)) shelves.push_back({code, viewQ(code)});
    AppSelectFieldOptions shelfOptions;
    shelfOptions.label = viewText(t.shelfBeingChecked);
    shelfOptions.labelAbove = true;
    QPointer<InventoryWorkspace> self(this);
    _shelfField = new AppSelectField<std::string>(shelfOptions, std::move(shelves), _shelf,
                                                  [self](std::optional<std::string> code) {
                                                      if (self && code) self->chooseShelf(*code);
                                                  },
                                                  body);
    _shelfField->setObjectName(QStringLiteral("inventory-shelf-field"));
    _shelfField->setFixedWidth(320);
    lines->addWidget(_shelfField);

    auto* prints = new QHBoxLayout;
    _reportButton = new QPushButton(viewText(t.generateReport), body);
    _reportButton->setObjectName(QStringLiteral("inventory-report-action"));
    _checklistButton = new QPushButton(viewText(t.printChecklist), body);
    _checklistButton->setObjectName(QStringLiteral("inventory-checklist-action"));
    styleInventoryOutlined(_reportButton);
    styleInventoryOutlined(_checklistButton);
    connect(_reportButton, &QPushButton::clicked, this, [this] { print(false); });
    connect(_checklistButton, &QPushButton::clicked, this, [this] { print(true); });
    prints->addWidget(_reportButton);
    prints->addWidget(_checklistButton);
    prints->addStretch(1);
    lines->addLayout(prints);

    _metrics = new QFrame(body);
    _metrics->setObjectName(QStringLiteral("inventory-metrics"));
    _metrics->setStyleSheet(QStringLiteral("#inventory-metrics { border: 1px solid palette(mid); border-radius: 14px; }"));
    auto* metrics = new FlowLayout(_metrics, 10, 10);
    metrics->setContentsMargins(12, 12, 12, 12);
    _countLabels.clear();
    for (const MetricSpec& spec : kMetrics) {
        auto* tile = new QFrame(_metrics);
        tile->setObjectName(QStringLiteral("inventory-metric"));
        tile->setFixedWidth(145);
        tile->setStyleSheet(QStringLiteral("#inventory-metric { border: 1px solid palette(mid); border-radius: 10px; }"));
        auto* stack = new QVBoxLayout(tile);
        auto* caption = new QLabel(viewText(t.*spec.label), tile);
        QFont small = caption->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        auto* number = new QLabel(QStringLiteral("0"), tile);
        number->setObjectName(QString::fromLatin1(spec.key));
        QFont big = number->font();
        big.setPointSizeF(22);
        big.setWeight(QFont::Black);
        number->setFont(big);
        stack->addWidget(caption);
        stack->addWidget(number);
        metrics->addWidget(tile);
        _countLabels.emplace_back(spec.key, number);
    }
    lines->addWidget(_metrics);

    _scanRow = new QWidget(body);
    _scanRow->setObjectName(QStringLiteral("inventory-scan-row"));
    _scanLayout = new QBoxLayout(QBoxLayout::LeftToRight, _scanRow);
    _scanLayout->setContentsMargins(0, 0, 0, 0);
    _scanField = new QLineEdit(_scanRow);
    field_limits::limitSearchField(_scanField);
    _scanField->setObjectName(QStringLiteral("inventory-scan-field"));
    _scanField->setPlaceholderText(viewText(t.scanHint));
    _scanField->setMinimumHeight(40);
    connect(_scanField, &QLineEdit::returnPressed, this, [this] { scan(); });
    _recordButton = new QPushButton(viewText(t.recordScan), _scanRow);
    _recordButton->setObjectName(QStringLiteral("inventory-record-scan"));
    _recordButton->setMinimumHeight(40);
    connect(_recordButton, &QPushButton::clicked, this, [this] { scan(); });
    _completeButton = new QPushButton(viewText(t.completeCheck), _scanRow);
    _completeButton->setObjectName(QStringLiteral("inventory-complete-action"));
    _completeButton->setMinimumHeight(40);
    styleInventoryOutlined(_completeButton);
    connect(_completeButton, &QPushButton::clicked, this, [this] { complete(); });
    _scanLayout->addWidget(_scanField, 1);
    _scanLayout->addWidget(_recordButton);
    _scanLayout->addWidget(_completeButton);
    lines->addWidget(_scanRow);
    QBoxLayout* scanLayout = _scanLayout;
    WidthWatch::follow(body, [scanLayout](int width) {
        scanLayout->setDirection(width >= 720 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });

    auto* chipHost = new QWidget(body);
    auto* chips = new FlowLayout(chipHost, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    _filterChips.clear();
    for (std::string_view key : inventory::kResultKeys) {
        const std::string chosen(key);
        auto* chip = static_cast<QPushButton*>(chipButton(viewText(inventory::resultLabel(t, key)), _filter == chosen,
                                                          [this, chosen] { setResultFilter(chosen); }, chipHost));
        chip->setProperty("resultKey", QString::fromStdString(chosen));
        chips->addWidget(chip);
        _filterChips.push_back(chip);
    }
    lines->addWidget(chipHost);

    _itemsHost = new QWidget(body);
    _itemsArea = new QVBoxLayout(_itemsHost);
    _itemsArea->setContentsMargins(0, 0, 0, 0);
    _itemsArea->setSpacing(8);
    lines->addWidget(_itemsHost);

    addPager(
        body, lines,
        [this] {
            if (!_busy && _detailPage > 1) loadDetail(_detailPage - 1);
        },
        [this] {
            if (!_busy && _detailPage < _detailPages) loadDetail(_detailPage + 1);
        });
    lines->addStretch(1);

    rebuildMetrics();
    rebuildItems();
    QTimer::singleShot(0, _scanField, [field = _scanField] { field->setFocus(); });
}

void InventoryWorkspace::refreshView() {
    const InventoryTexts& t = viewTexts();
    _title->setText(viewQ(inventory::fill(t.verifyTitle, {inventory::text(_session, "name")})));
    _closeButton->setEnabled(!_busy);
    _progress->setVisible(_busy);
    std::vector<AppSelectItem<std::string>> shelves;
    for (const std::string& code : inventory::sessionLocationCodes(_session)) shelves.push_back({code, viewQ(code)});
    if (shelves.size() != _shelfField->items().size()) _shelfField->setItems(std::move(shelves));
    if (_shelfField->value() != std::optional<std::string>(_shelf)) _shelfField->setValue(_shelf);
    _reportButton->setEnabled(!_busy);
    _checklistButton->setEnabled(!_busy);
    const bool active = inventory::text(_session, "status") == "active";
    _scanRow->setVisible(active);
    _recordButton->setEnabled(!_busy);
    _recordButton->setText(viewText(_busy ? t.loading : t.recordScan));
    _completeButton->setEnabled(!_busy);
    for (QPushButton* chip : _filterChips) {
        chip->setEnabled(!_busy);
        chip->setChecked(chip->property("resultKey").toString().toStdString() == _filter);
    }
    _pageLabel->setText(viewQ(inventory::fill(t.pageOf, {std::to_string(_detailPage), std::to_string(_detailPages)})));
    _previous->setEnabled(!_busy && _detailPage > 1);
    _next->setEnabled(!_busy && _detailPage < _detailPages);
}

void InventoryWorkspace::rebuildMetrics() {
    for (const auto& [key, label] : _countLabels) {
        const long long value = inventory::count(_summary, key.c_str());
        label->setText(QString::number(value));
        const bool alerts = key == "missingCount" || key == "misplacedCount" || key == "unknownCount";
        label->setStyleSheet(alerts && value > 0 ? QStringLiteral("color: %1;").arg(kAlert.name()) : QString());
    }
}

QLabel* InventoryWorkspace::countLabel(const std::string& key) const {
    for (const auto& [name, label] : _countLabels) {
        if (name == key) return label;
    }
    return nullptr;
}

std::vector<InventoryItemTile*> InventoryWorkspace::tiles() const {
    std::vector<InventoryItemTile*> found;
    if (!_itemsArea) return found;
    // In the order shown.
    for (int i = 0; i < _itemsArea->count(); ++i) {
        auto* tile = qobject_cast<InventoryItemTile*>(_itemsArea->itemAt(i)->widget());
        if (tile && !tile->property("retired").toBool()) found.push_back(tile);
    }
    return found;
}

void InventoryWorkspace::rebuildItems() {
    if (!_itemsArea) return;
    const InventoryTexts& t = viewTexts();
    _itemsBuiltBusy = _busy;
    _itemsOutdated = false;
    const auto retire = [](QWidget* widget) {
        widget->setProperty("retired", true);
        widget->hide();
        widget->deleteLater();
    };
    // The tiles shown, by item id: a reload keeps the tile of an item that stays.
    std::map<std::string, InventoryItemTile*> kept;
    while (QLayoutItem* entry = _itemsArea->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            auto* tile = qobject_cast<InventoryItemTile*>(widget);
            const std::string id = tile ? inventory::text(tile->item(), "id") : std::string();
            if (tile && !id.empty() && kept.emplace(id, tile).second) {
                // Taken out of the layout only; shown again below when its item stays.
            } else {
                retire(widget);
            }
        }
        delete entry;
    }
    const auto retireKept = [&] {
        for (const auto& [id, tile] : kept) retire(tile);
        kept.clear();
    };
    if (_busy && !_detailLoaded && _items.empty()) {
        retireKept();
        auto* spinner = new BusySpinner(28, QColor(0x14, 0xB8, 0xA6), _itemsHost);
        _itemsArea->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (_items.empty()) {
        retireKept();
        auto* empty = new QLabel(viewText(t.noItems), _itemsHost);
        empty->setObjectName(QStringLiteral("inventory-items-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(80);
        _itemsArea->addWidget(empty);
        return;
    }
    const bool active = inventory::text(_session, "status") == "active";
    QPointer<InventoryWorkspace> self(this);
    for (const Json& item : _items) {
        const auto offered = inventory::tileActions(item, active, _busy);
        // The actions act on the item the tile shows when chosen, so a kept menu serves the tile's
        // later items too.
        auto tile = std::make_shared<QPointer<InventoryItemTile>>();
        TableActionItems actions;
        if (inventory::tileHasMenu(item, offered)) {
            for (inventory::TileAction action : offered) {
                QString label;
                switch (action) {
                    case inventory::TileAction::MarkAsFound: label = viewText(t.markAsFound); break;
                    case inventory::TileAction::MarkItemFound: label = viewText(t.markItemFound); break;
                    case inventory::TileAction::MarkItemMissing: label = viewText(t.markItemMissing); break;
                    case inventory::TileAction::MoveHere: label = viewText(t.moveHere); break;
                    case inventory::TileAction::Ignore: label = viewText(t.ignore); break;
                }
                const auto resolution = inventory::resolutionAction(action);
                std::function<void()> run = [self, tile, resolution] {
                    if (!self || !*tile) return;
                    const Json shown = (*tile)->item();
                    if (resolution) {
                        self->resolve(shown, *resolution);
                    } else {
                        self->scan(inventory::text(shown, "identifier"), "manual");
                    }
                };
                actions.push_back(TableActionItem{label, QIcon(), std::move(run),
                                                  action == inventory::TileAction::MarkItemMissing, true, QString()});
            }
        }
        const std::string id = inventory::text(item, "id");
        const auto found = id.empty() ? kept.end() : kept.find(id);
        if (found != kept.end()) {
            *tile = found->second;
            kept.erase(found);
            (*tile)->setItem(item);
            (*tile)->setActions(std::move(actions));
        } else {
            *tile = new InventoryItemTile(item, std::move(actions), _itemsHost);
        }
        _itemsArea->addWidget(*tile);
        (*tile)->show();
    }
    retireKept();
}

}  // namespace shelvora
