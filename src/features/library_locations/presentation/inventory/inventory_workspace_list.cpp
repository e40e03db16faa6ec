#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/localization/inventory_texts.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "features/library_locations/domain/inventory_rules.h"
#include "features/library_locations/presentation/inventory/inventory_workspace.h"

// The sessions list face of the workspace.
namespace shelvora {
namespace {

const InventoryTexts& listTexts() { return inventoryTexts(LocalizationScope::current().language()); }
QString listText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

void InventoryWorkspace::addProgress(QWidget* parent, QBoxLayout* column) {
    _progress = new QProgressBar(parent);
    _progress->setObjectName(QStringLiteral("inventory-progress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    column->addWidget(_progress);
}

void InventoryWorkspace::addPager(QWidget* parent, QBoxLayout* column, std::function<void()> previous,
                                  std::function<void()> next) {
    const InventoryTexts& t = listTexts();
    auto* pages = new QHBoxLayout;
    pages->addStretch(1);
    _pageLabel = new QLabel(parent);
    _pageLabel->setObjectName(QStringLiteral("inventory-page-label"));
    _previous = new QPushButton(listText(t.previousPage), parent);
    _previous->setObjectName(QStringLiteral("inventory-previous-page"));
    _next = new QPushButton(listText(t.nextPage), parent);
    _next->setObjectName(QStringLiteral("inventory-next-page"));
    connect(_previous, &QPushButton::clicked, this, std::move(previous));
    connect(_next, &QPushButton::clicked, this, std::move(next));
    pages->addWidget(_pageLabel);
    pages->addWidget(_previous);
    pages->addWidget(_next);
    column->addLayout(pages);
}

QWidget* InventoryWorkspace::chipButton(const QString& text, bool selected, std::function<void()> chosen,
                                        QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(QStringLiteral("inventory-chip"));
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton#inventory-chip { color: palette(text); background: transparent; border: 1px solid palette(mid); "
        "border-radius: 14px; padding: 4px 14px; min-height: 20px; font-size: 13px; font-weight: 600; }"
        "QPushButton#inventory-chip:hover { background: rgba(20,184,166,0.08); }"
        "QPushButton#inventory-chip:checked { background: rgba(20,184,166,0.20); border-color: #14B8A6; color: #0F9F8F; }"
        "QPushButton#inventory-chip:disabled { color: palette(mid); }"));
    connect(chip, &QPushButton::clicked, this, [chip, selected, chosen = std::move(chosen)] {
        chip->setChecked(selected);  // the workspace decides what is selected
        chosen();
    });
    return chip;
}

void InventoryWorkspace::buildList() {
    const InventoryTexts& t = listTexts();
    setObjectName(QStringLiteral("inventory-workspace"));
    if (!layout()) {
        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    addProgress(_content, column);

    auto* heading = new QHBoxLayout;
    _title = new QLabel(listText(t.title), _content);
    _title->setObjectName(QStringLiteral("inventory-list-title"));
    QFont bold = _title->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    bold.setBold(true);
    _title->setFont(bold);
    heading->addWidget(_title, 1);
    _startButton = new QPushButton(listText(t.startCheck), _content);
    _startButton->setObjectName(QStringLiteral("inventory-start-action"));
    connect(_startButton, &QPushButton::clicked, this, [this] { start(); });
    heading->addWidget(_startButton);
    column->addLayout(heading);

    auto* chips = new QHBoxLayout;
    _activeChip = static_cast<QPushButton*>(
        chipButton(listText(t.openVerifications), _status == "active", [this] { setStatusFilter("active"); }, _content));
    _completedChip = static_cast<QPushButton*>(chipButton(listText(t.pastVerifications), _status == "completed",
                                                          [this] { setStatusFilter("completed"); }, _content));
    chips->addWidget(_activeChip);
    chips->addWidget(_completedChip);
    chips->addStretch(1);
    column->addLayout(chips);

    _tableArea = new QVBoxLayout;
    column->addLayout(_tableArea, 1);

    addPager(_content, column, [this] { goToSessionPage(_listPage - 1); }, [this] { goToSessionPage(_listPage + 1); });
    _table = nullptr;
    rebuildSessionsTable();
}

void InventoryWorkspace::refreshList() {
    const InventoryTexts& t = listTexts();
    _progress->setVisible(_busy);
    _startButton->setEnabled(!_busy);
    _activeChip->setEnabled(!_busy);
    _completedChip->setEnabled(!_busy);
    _activeChip->setChecked(_status == "active");
    _completedChip->setChecked(_status == "completed");
    _pageLabel->setText(QString::fromStdString(
        inventory::fill(t.pageOf, {std::to_string(_listPage), std::to_string(std::max<long long>(_listPages, 1))})));
    _previous->setEnabled(!_busy && _listPage > 1);
    _next->setEnabled(!_busy && _listPage < _listPages);
    if (!_table) return;
    for (OperationalTableView* view : {_table->scrollingView(), _table->stickyView()}) {
        if (!view || !view->model()) continue;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (auto* menu = TableActionMenu::fromWidget(view->indexWidget(view->model()->index(row, 6)))) {
                menu->setEnabled(!_busy);
            }
        }
    }
}

void InventoryWorkspace::rebuildSessionsTable() {
    if (!_tableArea) return;
    const InventoryTexts& t = listTexts();
    if (_table) {
        _tableArea->removeWidget(_table);
        _table->deleteLater();
        _table = nullptr;
    }
    const int rows = static_cast<int>(_sessions.size());
    auto* model = new QStandardItemModel(rows, 7);
    const std::string pattern = _services.datePattern ? _services.datePattern() : "d/m/Y";
    const std::string zone = _services.timezone ? _services.timezone() : "UTC";
    for (int row = 0; row < rows; ++row) {
        const Json& session = _sessions[static_cast<std::size_t>(row)];
        const std::string started = inventory::text(session, "startedAt");
        const QStringList cells{
            QString::fromStdString(inventory::text(session, "name")),
            QString::fromStdString(join(inventory::sessionLocationCodes(session), ", ")),
            QString::fromStdString(started.empty() ? std::string() : DateFormatter::formatIsoString(started, pattern, zone)),
            QString::fromStdString(inventory::sessionResultText(t, session)),
            QString::number(inventory::count(session, "expectedCount")),
            QString::number(inventory::count(session, "inCirculationCount")),
            QString()};
        for (int column = 0; column < 7; ++column) {
            auto* item = new QStandardItem(cells[column]);
            item->setEditable(false);
            model->setItem(row, column, item);
        }
    }
    SmallDataTableOptions options;
    options.columns = {{listText(t.columnName), 240},     {listText(t.columnShelf), 240},
                       {listText(t.columnStarted), 150},  {listText(t.columnResult), 120},
                       {listText(t.columnExpected), 100}, {listText(t.columnInCirculation), 140},
                       {listText(t.columnActions), 80, Qt::AlignCenter, true}};
    options.rowHeight = 56;
    auto* empty = new QLabel(listText(t.emptySessions));
    empty->setObjectName(QStringLiteral("inventory-sessions-empty"));
    empty->setAlignment(Qt::AlignCenter);
    _table = new SmallDataTable(model, options, empty, {}, nullptr, _content);
    _table->setObjectName(QStringLiteral("inventory-sessions-table"));
    model->setParent(_table);
    QPointer<InventoryWorkspace> self(this);
    for (int row = 0; row < rows; ++row) {
        const Json session = _sessions[static_cast<std::size_t>(row)];
        TableActionItems actions;
        const std::pair<std::string_view, InventoryOpenAction> entries[] = {
            {t.verifyStock, InventoryOpenAction::Verify},
            {t.generateReport, InventoryOpenAction::Report},
            {t.printChecklist, InventoryOpenAction::Checklist}};
        for (const auto& [label, action] : entries) {
            const auto open = [self, session, action = action] {
                if (self) self->openCheck(session, action);
            };
            actions.push_back(TableActionItem{listText(label), QIcon(), open, false, true, QString()});
        }
        TableActionMenuOptions menuOptions;
        menuOptions.tooltip = listText(t.actions);
        auto* menu = new TableActionMenu(std::move(actions), menuOptions);
        menu->setObjectName(QStringLiteral("inventory-session-actions"));
        OperationalTableView* view = _table->stickyView() ? _table->stickyView() : _table->scrollingView();
        view->setIndexWidget(model->index(row, 6), menu);
    }
    _tableArea->addWidget(_table);
}

}  // namespace shelvora
