// The member overview (Member 360) of the members page, and the page opened to review one member.
#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/members/presentation/member_360_dialog.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"

namespace shelvora {

void MembersPage::openMember360(const Member& member) {
    Member360Dialog::Actions actions;
    // Editing follows the page's rule for the row action.
    if (_config.hasPermission("members.update")) {
        actions.edit = [this, member] { openForm(member); };
    }
    const std::string organization = _config.tenantId().value_or("");
    AppConfig* config = &_config;
    actions.timeline = [config, organization, id = member.id](QWidget* parent) {
        AuditHistoryRequest request;
        request.tenantId = organization.empty() ? std::string("local-organization") : organization;
        request.entityType = "member";
        request.entityId = id;
        request.title = membersText(&MemberPageTexts::timeline);
        request.allowDelete = false;
        auto* dialog = new AuditHistoryDialog(request, AuditHistoryContext::fromConfig(*config), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    auto* dialog = new Member360Dialog(member, _config.dateTimeFormat(), std::move(actions), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!_config.hasPermission("members.update")) dialog->editButton()->hide();
    dialog->open();
}

void MembersPage::reviewMember(const std::string& memberId, bool edit) {
    if (memberId.empty()) return;
    _pendingReview = std::make_pair(memberId, edit);
    if (!_load.loading && !_reloading) startReview();
}

void MembersPage::startReview() {
    const std::string memberId = _pendingReview->first;
    const bool edit = _pendingReview->second;
    _pendingReview.reset();
    // The member opens only while the page still shows the context it was asked in.
    const std::string context = contextKey() + "|" + _config.currentUserKey();
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    runInBackground(
        this,
        [members, library, config, memberId] { return members->getMember(resolveTenant(*library, *config), memberId); },
        [this, context, edit](Member member) {
            if (context != contextKey() + "|" + _config.currentUserKey()) return;
            if (edit && _config.hasPermission("members.update")) {
                openForm(member);
            } else {
                openMember360(member);
            }
        },
        [](std::exception_ptr failure) { SupportLogger::error("MembersPage", "exact_review", failureLogText(failure)); });
}

}  // namespace shelvora
