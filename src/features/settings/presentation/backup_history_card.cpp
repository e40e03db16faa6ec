#include "features/settings/presentation/backup_history_card.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "core/localization/database_backup_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/settings/domain/database_backup_labels.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
constexpr int kHistoryViewportHeight = 360;
constexpr int kHistoryMinTableWidth = 960;

QTableWidgetItem* historyCell(const QString& value) {
    auto* item = new QTableWidgetItem(value);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

}  // namespace

BackupHistoryCard::BackupHistoryCard(const DatabaseBackupTexts& texts, Actions actions, QWidget* parent)
    : QFrame(parent), _texts(texts), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("backup-history-card"));
    AppTheme::setCard(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(text(texts.historyTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    layout->addWidget(title);
    _empty = new QLabel(text(texts.historyEmpty), this);
    _empty->setObjectName(QStringLiteral("backup-history-empty"));
    layout->addWidget(_empty);

    _table = new QTableWidget(0, 6, this);
    _table->setObjectName(QStringLiteral("backup-history-table"));
    _table->setHorizontalHeaderLabels({text(texts.dateAndTime), text(texts.backupType), text(texts.size),
                                       text(texts.status), text(texts.duration), text(texts.actions)});
    _table->verticalHeader()->hide();
    _table->setAlternatingRowColors(true);
    _table->setMouseTracking(true);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setFixedHeight(kHistoryViewportHeight);
    _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->verticalHeader()->setDefaultSectionSize(48);
    // A right-click on a row opens the same actions as its menu button.
    new TableRowContextMenu(_table);
    layout->addWidget(_table);
}

std::vector<TableActionItem> BackupHistoryCard::rowActions(const BackupRecord& record) const {
    const bool hasFile = record.path && !record.path->empty();
    std::vector<TableActionItem> items;
    items.push_back({.label = text(_texts.verifyBackup),
                     .onSelected = [verify = _actions.verify, record] { if (verify) verify(record); },
                     .enabled = hasFile});
    const QString folder =
        hasFile ? QString::fromStdString(std::filesystem::path(*record.path).parent_path().string()) : QString();
    items.push_back({.label = text(_texts.openFolder),
                     .onSelected = [open = _actions.openFolder, folder] { if (open) open(folder); },
                     .enabled = hasFile});
    if (_actions.restore) {
        items.push_back({.label = _actions.restoreLabel,
                         .onSelected = [restore = _actions.restore, record] { restore(record); },
                         .enabled = hasFile && record.status == BackupStatus::Completed});
    }
    items.push_back({.label = text(_texts.deleteBackup),
                     .onSelected = [remove = _actions.remove, record] { if (remove) remove(record); },
                     .destructive = true,
                     .enabled = _actions.canDelete});
    return items;
}

void BackupHistoryCard::setRecords(const std::vector<BackupRecord>& records) {
    _empty->setVisible(records.empty());
    _table->setVisible(!records.empty());
    _table->setRowCount(static_cast<int>(records.size()));
    for (int row = 0; row < static_cast<int>(records.size()); ++row) {
        const BackupRecord& record = records[static_cast<std::size_t>(row)];
        _table->setItem(row, 0, historyCell(_actions.dateText ? _actions.dateText(record) : QString()));
        _table->setItem(row, 1, historyCell(QString::fromStdString(database_backup_labels::type(record.type, _texts))));
        _table->setItem(row, 2, historyCell(QString::fromStdString(database_backup_labels::size(record.sizeBytes))));
        _table->setItem(row, 3, historyCell(QString::fromStdString(database_backup_labels::status(record.status, _texts))));
        _table->setItem(row, 4, historyCell(QString::fromStdString(database_backup_labels::duration(record.duration()))));
        TableActionItems items;
        for (auto& item : rowActions(record)) items.emplace_back(std::move(item));
        auto* menu = new TableActionMenu(std::move(items), {.label = text(_texts.actions)});
        auto* holder = new QWidget;
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(8, 0, 8, 0);
        holderLayout->addWidget(menu);
        holderLayout->addStretch();
        _table->setCellWidget(row, 5, holder);
    }
    sizeColumns();
}

void BackupHistoryCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    sizeColumns();
}

// As wide as the window less 80 but at least 960; six equal columns.
void BackupHistoryCard::sizeColumns() {
    const int windowWidth = window() ? window()->width() : width();
    const int tableWidth = std::max(kHistoryMinTableWidth, windowWidth - 80);
    const int column = (tableWidth - 84) / 6;
    for (int i = 0; i < 6; ++i) _table->setColumnWidth(i, column);
}

}  // namespace shelvora

#include "moc_backup_history_card.cpp"
