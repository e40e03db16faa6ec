#include "features/collection_manager/presentation/collections/collections_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "features/collection_manager/presentation/collections/collections_grid_card.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

namespace shelvora {

namespace {

constexpr int kGridCoverCacheLimit = 400;

// What a card shows of a row: a card is made again only when this changes.
std::string collectionsGridRowKey(const SessionCollectionRow& row) {
    std::string key = row.id;
    for (const std::string* part : {&row.title, &row.typeKey, &row.imageUrl}) {
        key += '\x1f';
        key += *part;
    }
    key += '\x1f' + std::to_string(row.copies) + '\x1f' + collectionRowAuthor(row);
    return key;
}

}  // namespace

CollectionsGrid::CollectionsGrid(Callbacks callbacks, QWidget* parent) : QWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("collections-grid"));
    setMinimumWidth(1);
    _layout = new QGridLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kSpacing);
    _placeholder = new QLabel(this);
    _placeholder->setObjectName(QStringLiteral("collections-grid-placeholder"));
    _placeholder->setAlignment(Qt::AlignCenter);
    _placeholder->setWordWrap(true);
    _placeholder->setMinimumHeight(160);
    _placeholder->setStyleSheet(QStringLiteral("QLabel{border:1px solid rgba(100,116,139,0.45);border-radius:18px;padding:24px}"));
    _placeholder->hide();
}

int CollectionsGrid::columnsFor(int width) {
    if (width >= 1000) return 4;
    if (width >= 720) return 3;
    if (width >= 460) return 2;
    return 1;
}

void CollectionsGrid::setContents(const std::vector<SessionCollectionRow>& rows,
                                  const std::vector<CollectionMaterialTypePreset>& /*types*/,
                                  const std::set<std::string>& selectedIds, bool selectionLocked, const QString& placeholder) {
    _placeholder->setText(placeholder);
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) keys.push_back(collectionsGridRowKey(row));
    _rows = rows;
    if (keys != _rowKeys) {
        _rowKeys = std::move(keys);
        dropCards();
        _cards.reserve(_rows.size());
        for (std::size_t index = 0; index < _rows.size(); ++index) {
            // The callbacks read the row at call time, so a row replaced in place (same key) is current.
            CollectionsGridCard::Callbacks callbacks;
            callbacks.selectionChanged = [this, index](bool selected) {
                if (index < _rows.size() && _callbacks.rowSelectionChanged) _callbacks.rowSelectionChanged(_rows[index], selected);
            };
            callbacks.action = [this, index](CollectionRowAction action) {
                if (index < _rows.size() && _callbacks.rowAction) _callbacks.rowAction(_rows[index], action);
            };
            callbacks.actions = [this, index]() -> TableActionItems {
                if (index >= _rows.size() || !_callbacks.rowActions) return {};
                return _callbacks.rowActions(_rows[index]);
            };
            auto* card = new CollectionsGridCard(_rows[index], std::move(callbacks), this);
            card->setCover(coverFor(_rows[index]));
            _cards.push_back(card);
        }
        _columns = 0;
        placeCards();
    }
    for (std::size_t index = 0; index < _cards.size(); ++index) {
        _cards[index]->setSelection(selectedIds.count(_rows[index].id) > 0, selectionLocked);
    }
    _placeholder->setVisible(_rows.empty());
}

void CollectionsGrid::dropCards() {
    // Later, not now: the change may come from a click on one of these cards.
    for (CollectionsGridCard* card : _cards) {
        _layout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    _cards.clear();
}

void CollectionsGrid::releaseCards() {
    dropCards();
    _rows.clear();
    _rowKeys.clear();
    _columns = 0;
    placeCards();
}

void CollectionsGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnsFor(event->size().width()) != _columns) placeCards();
}

void CollectionsGrid::placeCards() {
    while (_layout->count() > 0) delete _layout->takeAt(0);
    const int columns = columnsFor(width());
    for (int column = 0; column < 4; ++column) _layout->setColumnStretch(column, column < columns ? 1 : 0);
    if (_cards.empty()) {
        _layout->addWidget(_placeholder, 0, 0, 1, columns);
    } else {
        for (std::size_t index = 0; index < _cards.size(); ++index) {
            _layout->addWidget(_cards[index], static_cast<int>(index) / columns, static_cast<int>(index) % columns);
        }
    }
    _columns = columns;
}

QPixmap CollectionsGrid::coverFor(const SessionCollectionRow& row) {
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
                self->_covers.insert(address, loaded.isNull() ? QPixmap()
                                                              : loaded.scaled(CollectionsGridCard::kCoverWidth * 2,
                                                                              CollectionsGridCard::kCoverHeight * 2,
                                                                              Qt::KeepAspectRatioByExpanding,
                                                                              Qt::SmoothTransformation));
                // The cards of that address take the picture.
                for (std::size_t i = 0; i < self->_rows.size() && i < self->_cards.size(); ++i) {
                    if (QString::fromStdString(self->_rows[i].imageUrl).trimmed() == address) {
                        self->_cards[i]->setCover(self->coverFor(self->_rows[i]));
                    }
                }
            });
        }
        picture = _covers.value(address);
        shown = picture.isNull() ? CoverPreviewFrame::Shown::Loading : CoverPreviewFrame::Shown::Picture;
    }
    const int width = CollectionsGridCard::kCoverWidth;
    const int height = CollectionsGridCard::kCoverHeight;
    QPixmap canvas(width * 2, height * 2);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    CoverPreviewFrame::paintCover(painter, QRect(0, 0, width, height), shown, picture, materialKey, {}, 10);
    painter.end();
    return canvas;
}

}  // namespace shelvora

#include "moc_collections_grid.cpp"
