// The per-user view preferences of the members page: column order and table or grid. Both are
// applied at once and stored on a worker.
#include <algorithm>

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "features/members/domain/member_table_columns.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

void MembersPage::saveColumnOrder(const std::vector<std::string>& keys) {
    _columnOrder = cleanMemberColumnOrder(keys, memberAvailableColumnKeys(fieldColumns()));
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return;
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const auto order = _columnOrder;
    runInBackground(
        this,
        [members, library, config, order, userKey] {
            const std::string tenant = resolveTenant(*library, *config);
            SupportLogger::action("MembersPage", "save column order",
                                  "tenant=" + tenant + "; columns=" + std::to_string(order.size()));
            members->saveMemberTableColumnOrder(order, tenant, userKey);
            SupportLogger::log("MembersPage: column order SUCCESS");
        },
        [] {},
        [this](std::exception_ptr failure) {
            SupportLogger::error("MembersPage", "save column order", failureLogText(failure));
            showError(membersText(&MemberPageTexts::unableToSaveColumnOrder));
        });
}

void MembersPage::columnMoved() {
    // The tick and the member id stay in front; the other columns follow their visual order.
    QHeaderView* header = _table->horizontalHeader();
    const auto& columns = _model->columns();
    std::vector<std::pair<int, std::string>> placed;
    for (int section = 2; section <= static_cast<int>(columns.size()); ++section) {
        placed.emplace_back(header->visualIndex(section), columns[static_cast<std::size_t>(section - 1)].key);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> keys;
    for (const auto& [visual, key] : placed) keys.push_back(key);
    saveColumnOrder(keys);
}

void MembersPage::saveViewMode(const std::string& mode) {
    _viewMode = mode == "grid" ? "grid" : "table";
    updateLayoutMode();
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return;
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const std::string chosen = _viewMode;
    runInBackground(
        this,
        [members, library, config, chosen, userKey] {
            SupportLogger::action("MembersPage", "changeView:" + chosen);
            members->saveMemberViewMode(resolveTenant(*library, *config), userKey, chosen);
        },
        [] {},
        [](std::exception_ptr failure) {
            SupportLogger::error("MembersPage", "saveViewMode", failureLogText(failure));
        });
}

}  // namespace shelvora
