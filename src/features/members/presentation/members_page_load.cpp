// The list load of the members page: one request on a worker, its answer applied only while it
// is the newest.
#include <chrono>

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

struct MembersPage::LoadAnswer {
    std::string tenantId;
    MemberListResult list;
    std::optional<OrganizationSettings> settings;
    std::vector<std::string> columnOrder;
    std::optional<std::string> viewMode;
    long long milliseconds = 0;
};

std::string MembersPage::resolveTenant(LibraryService& library, const AppConfig& config) {
    std::vector<std::string> ids;
    for (const auto& tenant : library.getTenants()) ids.push_back(tenant.id);
    return config.tenantIdForCurrentMode(ids);
}

void MembersPage::load(bool showLoading) {
    const bool lookups = showLoading || _lookupTenantId.empty() || _memberTypes.empty() || _membershipPlans.empty() ||
                         _libraries.empty();
    _reloading = true;
    if (showLoading) _load.loading = true;
    SupportLogger::action("MembersPage", "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    const MemberListQuery query = _query.listQuery(fieldColumns(), _config.activeLibraryId(), lookups);
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const std::string userKey = _config.currentUserKey();
    const std::vector<std::string> order = _columnOrder;
    const std::vector<MemberType> knownTypes = _memberTypes;
    runInBackground(
        this,
        [=]() {
            const auto started = std::chrono::steady_clock::now();
            LoadAnswer answer;
            answer.tenantId = resolveTenant(*library, *config);
            answer.list = members->getMembers(answer.tenantId, query);
            if (lookups) {
                try {
                    answer.settings = library->getOrganizationSettings(answer.tenantId);
                } catch (const std::exception& error) {
                    SupportLogger::error("MembersPage", "loadOrganizationSettingsForImport", error.what());
                }
            }
            std::vector<MemberType> types;
            for (const auto& type : lookups ? answer.list.memberTypes : knownTypes) {
                if (type.isActive()) types.push_back(type);
            }
            const auto keys = memberAvailableColumnKeys(memberTableFieldColumns(types));
            answer.columnOrder = order.empty() ? keys : cleanMemberColumnOrder(order, keys);
            if (lookups && !userKey.empty()) {
                answer.columnOrder =
                    cleanMemberColumnOrder(members->getMemberTableColumnOrder(keys, answer.tenantId, userKey), keys);
                answer.viewMode = members->getMemberViewMode(answer.tenantId, userKey);
            }
            answer.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count();
            return answer;
        },
        [this, lookups](LoadAnswer answer) { applyLoad(std::move(answer), lookups); },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MembersPage", "load", failureLogText(failure));
            _reloading = false;
            _load.loading = false;
            _load.refreshing = false;
            showError(membersText(&MemberPageTexts::unableToLoad));
            renderMembers();
            emit loadFinished(false);
        },
        BackgroundOptions{&_loadSequence});
    renderMembers();
}

void MembersPage::applyLoad(LoadAnswer answer, bool lookups) {
    _load.total = answer.list.total;
    _load.loadTimeMs = answer.milliseconds;
    _overallTotal = answer.list.overallTotal;
    if (lookups) {
        _memberTypes.clear();
        for (auto& type : answer.list.memberTypes) {
            if (type.isActive()) _memberTypes.push_back(std::move(type));
        }
        _membershipPlans.clear();
        for (auto& plan : answer.list.membershipPlans) {
            if (plan.isActive()) _membershipPlans.push_back(std::move(plan));
        }
        _libraries = std::move(answer.list.libraries);
        _organizationSettings = std::move(answer.settings);
        _memberIdSettingsPreview = answer.list.memberIdSettings;
        _memberEmailSettingsPreview = answer.list.memberEmailSettings;
        _lookupTenantId = answer.tenantId;
        if (answer.viewMode) _viewMode = *answer.viewMode == "grid" ? "grid" : "table";
        fillSearchFields();
        fillFilterChoices();
    }
    _columnOrder = std::move(answer.columnOrder);
    const std::string datePattern = _config.dateTimeFormat();
    _model->setPage(std::move(answer.list.members),
                    memberExportColumns(fieldColumns(), _columnOrder, LocalizationScope::current().language()),
                    datePattern);
    const auto& columns = _model->columns();
    for (std::size_t column = 0; column < columns.size(); ++column) {
        _table->setColumnWidth(static_cast<int>(column) + 1, memberColumnWidth(columns[column].key));
    }
    if (_bannerIsError) showError({});
    if (_load.refreshing) showStatus(membersText(&MemberPageTexts::refreshed));
    _load.refreshing = false;
    _reloading = false;
    _load.loading = false;
    SupportLogger::log("MembersPage: load SUCCESS count=" + std::to_string(_model->members().size()));
    renderMembers();
    emit loadFinished(true);
    if (_pendingReview) startReview();
}

}  // namespace shelvora
