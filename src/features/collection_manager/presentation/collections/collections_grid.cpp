#include "features/collection_manager/presentation/collections/collections_grid.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPointer>

#include "core/utils/text.h"
#include "features/collection_manager/presentation/collections/collections_table_model.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

namespace shelvora {

namespace {

constexpr int kGridCoverWidth = 56;
constexpr int kGridCoverHeight = 84;
constexpr int kGridCoverCacheLimit = 400;

}  // namespace

CollectionsGrid::CollectionsGrid(Callbacks callbacks, QWidget* parent) : QListWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-grid"));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(true);
    setUniformItemSizes(true);
    setGridSize(QSize(240, 200));
    setIconSize(QSize(kGridCoverWidth, kGridCoverHeight));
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
        item->setIcon(coverIcon(row));
        item->setToolTip(QString::fromStdString(row.title));
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (!selectionLocked) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setCheckState(selectedIds.count(row.id) ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(Qt::AlignLeading | Qt::AlignTop);
    }
    _filling = false;
}

QIcon CollectionsGrid::coverIcon(const SessionCollectionRow& row) {
    const QString address = QString::fromStdString(row.imageUrl).trimmed();
    bool known = false;
    for (const auto& type : builtInCollectionMaterialTypes()) known = known || type.key == row.typeKey;
    const QString materialKey = QString::fromStdString(known ? row.typeKey : std::string("book"));
    auto shown = CoverPreviewFrame::Shown::Placeholder;
    QPixmap picture;
    if (!address.isEmpty()) {
        if (!_covers.contains(address)) {
            if (_covers.size() >= kGridCoverCacheLimit) _covers.clear();
            _covers.insert(address, QPixmap());
            QPointer<CollectionsGrid> self(this);
            CoverPreviewFrame::loadPicture(this, address, [self, address](QPixmap loaded) {
                if (!self) return;
                self->_covers.insert(address, loaded.isNull() ? QPixmap() : loaded.scaled(kGridCoverWidth * 2, kGridCoverHeight * 2,
                                                                                         Qt::KeepAspectRatioByExpanding,
                                                                                         Qt::SmoothTransformation));
                // The cards of that address take the picture (not a change of their selection).
                const bool filling = self->_filling;
                self->_filling = true;
                for (std::size_t i = 0; i < self->_rows.size() && static_cast<int>(i) < self->count(); ++i) {
                    if (QString::fromStdString(self->_rows[i].imageUrl).trimmed() == address) {
                        self->item(static_cast<int>(i))->setIcon(self->coverIcon(self->_rows[i]));
                    }
                }
                self->_filling = filling;
            });
        }
        picture = _covers.value(address);
        shown = picture.isNull() ? CoverPreviewFrame::Shown::Loading : CoverPreviewFrame::Shown::Picture;
    }
    QPixmap canvas(kGridCoverWidth * 2, kGridCoverHeight * 2);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    CoverPreviewFrame::paintCover(painter, QRect(0, 0, kGridCoverWidth, kGridCoverHeight), shown, picture, materialKey, {}, 8);
    painter.end();
    return QIcon(canvas);
}

void CollectionsGrid::contextMenuEvent(QContextMenuEvent* event) {
    QListWidgetItem* item = itemAt(event->pos());
    const int index = item ? row(item) : -1;
    if (index < 0 || index >= static_cast<int>(_rows.size()) || !_callbacks.rowActions) return;
    TableActionMenu::showAt(this, event->globalPos(), _callbacks.rowActions(_rows[static_cast<std::size_t>(index)]));
}

}  // namespace shelvora
