#include "features/members/presentation/member_row_menu_button.h"

#include <QHBoxLayout>

#include "core/theme/app_colors.h"
#include "core/widgets/busy_spinner.h"
#include "features/members/presentation/members_page_texts.h"

namespace shelvora {

namespace {

constexpr int kRowMenuSize = 44;

}  // namespace

MemberRowMenuButton::MemberRowMenuButton(std::function<TableActionItems()> actions, const QString& memberName,
                                         QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)), _memberName(memberName) {
    setObjectName(QStringLiteral("member-row-menu"));
    setFixedSize(kRowMenuSize, kRowMenuSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    makeMenu();
}

void MemberRowMenuButton::makeMenu() {
    TableActionMenu::Options options;
    options.tooltip = membersText(&MemberPageTexts::memberActions);
    _menu = new TableActionMenu(_actions ? _actions() : TableActionItems{}, options, this);
    _menu->setFocusPolicy(Qt::StrongFocus);
    // Every card has one: the screen reader says whose actions these are.
    if (!_memberName.isEmpty()) _menu->setAccessibleName(options.tooltip + QStringLiteral(": ") + _memberName);
    layout()->addWidget(_menu);
}

void MemberRowMenuButton::setBusy(bool busy) {
    if (busy == _busy) return;
    _busy = busy;
    if (busy) {
        // Later: the busy mark may come from a press on the button itself.
        layout()->removeWidget(_menu);
        _menu->hide();
        _menu->deleteLater();
        _menu = nullptr;
        _spinner = new BusySpinner(20, QColor::fromRgba(AppColors::brandTeal), this);
        layout()->addWidget(_spinner);
        layout()->setAlignment(_spinner, Qt::AlignCenter);
    } else {
        delete _spinner;
        _spinner = nullptr;
        makeMenu();
    }
}

}  // namespace shelvora

#include "moc_member_row_menu_button.cpp"
