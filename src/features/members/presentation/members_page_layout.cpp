// The wide and narrow arrangements of the members page's header, search card and filter panel.
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/control_icons.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"

namespace shelvora {

namespace {

// The header's actions share the title's line from this width; narrower, they go under it.
constexpr int kMembersHeaderRowWidth = 720;
// Below this width the header's actions and the two panel buttons take half a line each.
constexpr int kMembersHalfWidth = 600;
// From this width the search card's controls share one line.
constexpr int kMembersSearchRowWidth = 900;
constexpr int kMembersSearchGap = 12;

}  // namespace

void MembersPage::arrangeHeader(int width) {
    std::vector<QWidget*> actions{_controls.refreshButton};
    if (importOffered()) actions.push_back(_importButton);
    if (_config.hasPermission("members.create")) actions.push_back(_addButton);
    actions.push_back(_viewToggle);
    while (_headerGrid->count() > 0) delete _headerGrid->takeAt(0);
    for (int column = 0; column < 6; ++column) _headerGrid->setColumnStretch(column, 0);
    const bool half = width < kMembersHalfWidth;
    for (QWidget* action : actions) {
        if (action == _viewToggle) continue;
        // At least 40 high when narrow, for fingers; the theme's own height otherwise.
        action->setMinimumHeight(half ? 40 : 0);
        // Half a line each when narrow (the grid's two equal columns decide), else natural.
        action->setSizePolicy(half ? QSizePolicy::Ignored : QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    if (width >= kMembersHeaderRowWidth) {
        // One line: the title block, then the actions at the end.
        _headerGrid->addWidget(_titleBlock, 0, 0);
        _headerGrid->setColumnStretch(0, 1);
        for (std::size_t i = 0; i < actions.size(); ++i) _headerGrid->addWidget(actions[i], 0, static_cast<int>(i) + 1);
    } else if (!half) {
        // Stacked: the title block over the actions, which keep their natural widths.
        _headerGrid->addWidget(_titleBlock, 0, 0, 1, static_cast<int>(actions.size()) + 1);
        _headerGrid->setColumnStretch(0, 1);
        for (std::size_t i = 0; i < actions.size(); ++i) _headerGrid->addWidget(actions[i], 1, static_cast<int>(i) + 1);
    } else {
        // Narrow: two actions to a line, each half the width.
        _headerGrid->addWidget(_titleBlock, 0, 0, 1, 2);
        _headerGrid->setColumnStretch(0, 1);
        _headerGrid->setColumnStretch(1, 1);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const Qt::Alignment align = actions[i] == _viewToggle ? Qt::AlignLeading | Qt::AlignVCenter : Qt::Alignment();
            _headerGrid->addWidget(actions[i], 1 + static_cast<int>(i / 2), static_cast<int>(i % 2), align);
        }
    }
}

void MembersPage::arrangeSearchCard(int width) {
    const QMargins margins = _searchCard->contentsMargins() + _searchCard->layout()->contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    const int smart = std::max(148, _smartListButton->sizeHint().width());
    const int filters = std::max(132, _controls.filtersButton->sizeHint().width());
    const bool iconOnly = width < kMembersHalfWidth;
    _controls.searchButton->setText(iconOnly ? QString() : membersText(&MemberPageTexts::search));
    _controls.searchButton->setIcon(iconOnly ? ControlIcons::icon(ControlIcons::search(16, Qt::white)) : QIcon());
    _controls.searchButton->setToolTip(iconOnly ? membersText(&MemberPageTexts::search) : QString());
    if (width >= kMembersSearchRowWidth) {
        // One line: "Search by" and the match mode, the box taking what is left (at least 320),
        // then the two panel buttons, which grow when a language's label needs it.
        const int match = 150;
        _searchField->setFixedWidth(190);
        _searchMatch->setFixedWidth(match);
        _searchGroup->setFixedWidth(
            std::max(320, inner - 190 - match - smart - filters - 4 * kMembersSearchGap));
        _smartListButton->setFixedWidth(smart);
        _controls.filtersButton->setFixedWidth(filters);
    } else {
        // A line each for "Search by" with the match mode beside it (the mode belongs to the
        // box), the box, and the two panel buttons, which share a line when narrow.
        const int halfWidth = std::max(1, (inner - kMembersSearchGap) / 2);
        _searchField->setFixedWidth(halfWidth);
        _searchMatch->setFixedWidth(halfWidth);
        _searchGroup->setFixedWidth(inner);
        _smartListButton->setFixedWidth(width >= kMembersHalfWidth ? inner : halfWidth);
        _controls.filtersButton->setFixedWidth(width >= kMembersHalfWidth ? inner : halfWidth);
    }
}

void MembersPage::arrangeFilterPanel(int width) {
    const QMargins margins = _controls.filterPanel->contentsMargins() + _controls.filterPanel->layout()->contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    for (QComboBox* box : {_statusFilter, _typeFilter, _planFilter, _libraryFilter}) {
        box->setFixedWidth(width >= kMembersSearchRowWidth ? 190 : inner);
    }
}

void MembersPage::toggleFilterPanel() {
    _controls.filterPanel->setVisible(_controls.filterPanel->isHidden());
    renderFilterButtons();
}

void MembersPage::renderFilterButtons() {
    const int active = _query.activeFilterCount();
    _controls.filtersButton->setText(active > 0 ? membersText(&MemberPageTexts::filters) + QStringLiteral(" (") +
                                             QString::number(active) + QStringLiteral(")")
                                       : membersText(&MemberPageTexts::filters));
    _controls.clearFiltersButton->setEnabled(active > 0);
    // Drawn in the primary colour while the panel is open or a filter narrows the members.
    const bool marked = !_controls.filterPanel->isHidden() || active > 0;
    _controls.filtersButton->setProperty("active", marked);
    AppTheme::setButtonVariant(_controls.filtersButton, marked ? ButtonVariant::Primary : ButtonVariant::Secondary);
}

}  // namespace shelvora
