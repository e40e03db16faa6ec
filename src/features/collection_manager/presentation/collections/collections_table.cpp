#include "features/collection_manager/presentation/collections/collections_table.h"

#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collection_table_text.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/collections/collections_cell_delegate.h"

namespace shelvora {

CollectionsTable::CollectionsTable(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _model(new CollectionsTableModel(this)) {
    setObjectName(QStringLiteral("collections-table"));
    _placeholder = new QLabel;
    _placeholder->setObjectName(QStringLiteral("collections-table-placeholder"));
    _placeholder->setAlignment(Qt::AlignCenter);
    OperationalTableOptions options;
    options.headerHeight = 64;
    options.rowHeight = CollectionsTableModel::kRowHeight;
    options.maxBodyHeight = 560;
    options.emptyBodyHeight = 112;
    _viewport = new OperationalTableViewport(_model, options, _placeholder, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_viewport);

    OperationalTableView* view = _viewport->view();
    _delegate = new CollectionsCellDelegate(_model, view->viewport());
    view->setItemDelegate(_delegate);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    // The select-all box is centred; each heading stands as its column's cells do.
    header->setDefaultAlignment(Qt::AlignCenter);
    connect(header, &QHeaderView::sectionMoved, this, &CollectionsTable::sectionMoved);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0) {
            if (!_model->contents().rows.empty() && !_model->contents().selectionLocked && _callbacks.selectAllChanged) {
                _callbacks.selectAllChanged(!_model->allSelected());
            }
            return;
        }
        const CollectionTableColumn* column = _model->columnAt(section);
        if (column && column->sortable && _callbacks.sort) _callbacks.sort(column->key);
    });
    connect(view, &QAbstractItemView::clicked, this, &CollectionsTable::cellClicked);
    _contextMenu = new TableRowContextMenu(view, [this](int row) -> std::optional<TableRowMenu> {
        const auto& rows = _model->contents().rows;
        if (row < 0 || row >= static_cast<int>(rows.size()) || !_callbacks.rowActions) return std::nullopt;
        return TableRowMenu{_callbacks.rowActions(rows[static_cast<std::size_t>(row)]), false};
    });
}

void CollectionsTable::setContents(CollectionsTableModel::Contents contents, const QString& placeholder,
                                   const std::string& sortKey, bool sortAscending) {
    _placeholder->setText(placeholder);
    std::vector<int> widths{CollectionsTableModel::kCheckColumnWidth};
    double total = CollectionsTableModel::kCheckColumnWidth;
    int sortSection = -1;
    for (std::size_t i = 0; i < contents.columns.size(); ++i) {
        widths.push_back(static_cast<int>(std::lround(contents.columns[i].width)));
        total += contents.columns[i].width;
        if (contents.columns[i].key == sortKey && contents.columns[i].sortable) sortSection = static_cast<int>(i) + 1;
    }
    _model->setContents(std::move(contents));
    OperationalTableOptions options;
    options.minTableWidth = total;
    options.columnWidths = widths;
    options.headerHeight = 64;
    options.rowHeight = CollectionsTableModel::kRowHeight;
    options.maxBodyHeight = 560;
    options.emptyBodyHeight = 112;
    _viewport->setOptions(options);
    QHeaderView* header = _viewport->view()->horizontalHeader();
    header->setSortIndicatorShown(sortSection > 0);
    if (sortSection > 0) header->setSortIndicator(sortSection, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<std::string> CollectionsTable::shownColumnKeys() const {
    const QHeaderView* header = _viewport->view()->horizontalHeader();
    std::vector<std::string> keys;
    for (int visual = 0; visual < header->count(); ++visual) {
        if (const CollectionTableColumn* column = _model->columnAt(header->logicalIndex(visual))) keys.push_back(column->key);
    }
    return keys;
}

void CollectionsTable::sectionMoved(int logical, int oldVisual, int newVisual) {
    if (_restoringHeader) return;
    QHeaderView* header = _viewport->view()->horizontalHeader();
    // The header only proposes: the page decides the order and the table is rebuilt from it.
    const std::vector<std::string> proposed = shownColumnKeys();
    std::vector<std::string> before;
    for (const auto& column : _model->contents().columns) before.push_back(column.key);
    _restoringHeader = true;
    header->moveSection(newVisual, oldVisual);
    _restoringHeader = false;
    const CollectionTableColumn* moved = _model->columnAt(logical);
    // The check box column and "title" stay where they are; nothing may be dropped before "title".
    if (!moved || logical == 0 || moved->key == "title" || newVisual <= 1) return;
    if (proposed == before || !_callbacks.columnOrderChanged) return;
    _callbacks.columnOrderChanged(proposed);
}

void CollectionsTable::cellClicked(const QModelIndex& index) {
    const auto& rows = _model->contents().rows;
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return;
    const SessionCollectionRow& row = rows[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        if (!_model->contents().selectionLocked && _callbacks.rowSelectionChanged) {
            _callbacks.rowSelectionChanged(row, !_model->contents().selectedIds.count(row.id));
        }
        return;
    }
    const CollectionTableColumn* column = _model->columnAt(index.column());
    if (!column) return;
    if (column->key == "copies" && _callbacks.rowAction) {
        _callbacks.rowAction(row, CollectionRowAction::copies);
    } else if (column->key == "actions") {
        openRowActions(index.row(), QCursor::pos());
    } else if (column->key != "title" && column->key != "identifiers") {
        previewCell(index.row(), index.column());
    }
}

void CollectionsTable::previewCell(int row, int section) {
    const auto& rows = _model->contents().rows;
    const CollectionTableColumn* column = _model->columnAt(section);
    if (!column || row < 0 || row >= static_cast<int>(rows.size())) return;
    const std::string search = _model->contents().searchText;
    const auto parts = collectionTableTextParts(_model->cellText(rows[static_cast<std::size_t>(row)], *column).toStdString(), search);
    if (!parts.expandable) return;
    QDialog preview(this);
    preview.setObjectName(QStringLiteral("collections-cell-preview"));
    preview.setWindowTitle(QString::fromStdString(column->label));
    preview.setMaximumSize(720, 560);
    preview.resize(std::min(720, std::max(360, width() - 48)), 360);
    auto* layout = new QVBoxLayout(&preview);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QString::fromStdString(column->label));
    title->setStyleSheet(QStringLiteral("font-weight:900;font-size:16px"));
    auto* close = new QToolButton;
    close->setIcon(ControlIcons::icon(ControlIcons::close(16, palette().color(QPalette::Text))));
    close->setToolTip(LocalizationScope::text(collectionsPageTexts(LocalizationScope::current()).close));
    connect(close, &QToolButton::clicked, &preview, &QDialog::reject);
    head->addWidget(title, 1);
    head->addWidget(close);
    layout->addLayout(head);
    auto* body = new QTextBrowser;
    body->setObjectName(QStringLiteral("collections-cell-preview-text"));
    body->setFrameShape(QFrame::NoFrame);
    body->setHtml(QStringLiteral("<div style=\"line-height:155%\">") +
                  CollectionsCellDelegate::highlightedHtml(QString::fromStdString(parts.fullText), QString::fromStdString(search),
                                                           false, false) +
                  QStringLiteral("</div>"));
    layout->addWidget(body, 1);
    preview.exec();
}

void CollectionsTable::openRowActions(int row, QPoint globalPosition) {
    const auto& rows = _model->contents().rows;
    if (row < 0 || row >= static_cast<int>(rows.size()) || !_callbacks.rowActions) return;
    TableActionMenu::showAt(this, globalPosition, _callbacks.rowActions(rows[static_cast<std::size_t>(row)]));
}

}  // namespace shelvora

#include "moc_collections_table.cpp"
