#include "features/collection_manager/presentation/collections/collections_grid.h"

#include <QContextMenuEvent>

#include "core/utils/text.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"

namespace shelvora {

CollectionsGrid::CollectionsGrid(Callbacks callbacks, QWidget* parent) : QListWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-grid"));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(true);
    setUniformItemSizes(true);
    setGridSize(QSize(240, 180));
    setSpacing(8);
    setMinimumHeight(400);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int index = row(item);
        if (_filling || index < 0 || index >= static_cast<int>(_rows.size()) || !_callbacks.rowSelectionChanged) return;
        _callbacks.rowSelectionChanged(_rows[static_cast<std::size_t>(index)], item->checkState() == Qt::Checked);
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int index = row(item);
        if (index < 0 || index >= static_cast<int>(_rows.size()) || !_callbacks.rowAction) return;
        _callbacks.rowAction(_rows[static_cast<std::size_t>(index)], CollectionRowAction::view360);
    });
}

void CollectionsGrid::setContents(const std::vector<SessionCollectionRow>& rows,
                                  const std::vector<CollectionMaterialTypePreset>& types,
                                  const std::set<std::string>& selectedIds, bool selectionLocked, const QString& placeholder) {
    _filling = true;
    _rows = rows;
    clear();
    setToolTip(rows.empty() ? placeholder : QString());
    if (rows.empty()) {
        auto* empty = new QListWidgetItem(placeholder, this);
        empty->setFlags(Qt::NoItemFlags);
    }
    for (const auto& row : rows) {
        const auto lines = collectionIdentifierLines(row);
        const QString text = QString::fromStdString(row.title) + QLatin1Char('\n') +
                             QString::fromStdString(collectionRowMaterialTypeLabel(row.typeKey, row.type, types)) +
                             QLatin1Char('\n') + QString::fromStdString(lines.front()) + QLatin1Char('\n') +
                             QStringLiteral("\u29C9 %1").arg(row.copies);
        auto* item = new QListWidgetItem(text, this);
        item->setToolTip(QString::fromStdString(row.title));
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (!selectionLocked) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setCheckState(selectedIds.count(row.id) ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(Qt::AlignLeading | Qt::AlignTop);
    }
    _filling = false;
}

void CollectionsGrid::contextMenuEvent(QContextMenuEvent* event) {
    QListWidgetItem* item = itemAt(event->pos());
    const int index = item ? row(item) : -1;
    if (index < 0 || index >= static_cast<int>(_rows.size()) || !_callbacks.rowActions) return;
    TableActionMenu::showAt(this, event->globalPos(), _callbacks.rowActions(_rows[static_cast<std::size_t>(index)]));
}

}  // namespace shelvora
