// The members page's compact list cards and grid tiles, made from the page's members when their
// view is shown, and kept in step with the selection and the rows being worked on.
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>

#include "core/config/app_config.h"
#include "features/members/presentation/member_card_views.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

constexpr int kMemberGridGap = 14;

}  // namespace

MemberListCard* MembersPage::listCard(int row) const {
    QListWidgetItem* item = _list->item(row);
    return item ? qobject_cast<MemberListCard*>(_list->itemWidget(item)) : nullptr;
}

MemberGridTile* MembersPage::gridTile(int row) const {
    QListWidgetItem* item = _grid->item(row);
    return item ? qobject_cast<MemberGridTile*>(_grid->itemWidget(item)) : nullptr;
}

void MembersPage::fillCards(QListWidget* view) {
    if (_staleCards.erase(view) == 0) return;
    view->clear();
    const QString search = QString::fromStdString(_query.appliedSearch);
    const std::string datePattern = _config.dateTimeFormat();
    for (const auto& member : _model->members()) {
        auto actions = [this, member] { return rowActions(member); };
        auto* item = new QListWidgetItem(view);
        item->setData(Qt::UserRole, QString::fromStdString(member.id));
        // The card speaks for the row; the item itself draws nothing.
        item->setFlags(Qt::ItemIsEnabled);
        if (view == _list) {
            auto* card = new MemberListCard(member, search, datePattern, actions);
            card->setSelected(_selection.isSelected(member.id));
            card->setBusy(isBusy(member.id));
            connect(card, &MemberListCard::toggled, this, [this](const std::string& id) { toggleMember(id); });
            card->ensurePolished();  // the card's fonts come from its style sheet
            item->setSizeHint(QSize(0, card->sizeHint().height()));
            view->setItemWidget(item, card);
        } else {
            auto* tile = new MemberGridTile(member, actions);
            tile->setSelected(_selection.isSelected(member.id));
            tile->setBusy(isBusy(member.id));
            connect(tile, &MemberGridTile::toggled, this, [this](const std::string& id) { toggleMember(id); });
            view->setItemWidget(item, tile);
        }
    }
}

void MembersPage::sizeGridTiles() {
    // Equal columns across the grid's width, 14 pixels apart.
    const int scrollBar = _grid->verticalScrollBar()->isVisible() ? 0 : _grid->verticalScrollBar()->sizeHint().width();
    const int width = std::max(1, _grid->viewport()->width() - scrollBar);
    const int columns = memberGridColumns(width);
    const int cell = std::max(1, (width - kMemberGridGap) / columns);
    const QSize tile(std::max(1, cell - kMemberGridGap), MemberGridTile::kHeight);
    _grid->setGridSize(QSize(cell, MemberGridTile::kHeight + kMemberGridGap));
    for (int row = 0; row < _grid->count(); ++row) {
        _grid->item(row)->setSizeHint(tile);
        if (auto* shown = gridTile(row)) shown->setFixedWidth(tile.width());
    }
}

void MembersPage::renderBusy() {
    _table->viewport()->update();
    for (int row = 0; row < _list->count(); ++row) {
        if (auto* card = listCard(row)) card->setBusy(isBusy(card->memberId()));
    }
    for (int row = 0; row < _grid->count(); ++row) {
        if (auto* tile = gridTile(row)) tile->setBusy(isBusy(tile->memberId()));
    }
}

}  // namespace shelvora
