// The member import from the page: the import dialog gets the page's lists and settings and two
// actions that reach the member service; the members it answers join the page before a reload.
#include <QPointer>

#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/members/presentation/member_import_launch.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

// The settings' value, or the administrator's when the settings are missing or leave it blank.
std::string memberImportSettingOr(const std::optional<OrganizationSettings>& settings,
                                  std::string OrganizationSettings::*field, const std::string& fallback) {
    if (settings && !trim(settings.value().*field).empty()) return settings.value().*field;
    return fallback;
}

}  // namespace

const Country& memberImportCountry(const std::optional<OrganizationSettings>& settings, const AppConfig& config) {
    const std::string dialing = memberImportSettingOr(settings, &OrganizationSettings::dialingCode, config.adminDialingCode());
    const std::string iso = memberImportSettingOr(settings, &OrganizationSettings::countryIso, config.adminCountryIso());
    const std::string name = memberImportSettingOr(settings, &OrganizationSettings::country, config.adminCountry());
    return CountryService::getByCodeOrDialingCode(dialing, iso, name);
}

std::string memberImportDateFormat(const std::optional<OrganizationSettings>& settings) {
    if (settings && !trim(settings->dateFormat).empty()) return settings->dateFormat;
    return "d/m/Y";
}

std::function<MemberImportBatchResult(MemberImport)> memberImportAction(std::shared_ptr<MemberService> service,
                                                                        std::string tenantId) {
    return [service = std::move(service), tenantId = std::move(tenantId)](MemberImport import) {
        const std::string detail =
            "tenant=" + tenantId + "; mode=" + import.mode + "; rows=" + std::to_string(import.rows.size());
        SupportLogger::action("MembersPage", "importMembers", detail);
        import.tenantId = tenantId;
        try {
            MemberImportBatchResult result = service->importMembers(import);
            SupportLogger::log("MembersPage: importMembers SUCCESS success=" + std::to_string(result.success) +
                               " failed=" + std::to_string(result.failed));
            return result;
        } catch (const std::exception& error) {
            SupportLogger::error("MembersPage", "importMembers", error.what(), detail);
            throw;
        }
    };
}

std::function<void(const std::string&, const std::string&)> memberImportImageAction(
    std::shared_ptr<MemberService> service, std::string tenantId) {
    return [service = std::move(service), tenantId = std::move(tenantId)](const std::string& memberId,
                                                                           const std::string& imagePath) {
        SupportLogger::action("MembersPage", "importMemberImage", "tenant=" + tenantId + "; member=" + memberId);
        service->updateMemberProfileImage(memberId, imagePath);
        SupportLogger::log("MembersPage: importMemberImage SUCCESS member=" + memberId);
    };
}

bool MembersPage::importOffered() const {
    // Creating is the least an import does; updating members is checked by the store per row.
    return _services.importDialog && _config.hasPermission("members.create");
}

void MembersPage::openImport() {
    // The organization the last load resolved for the current mode (a change of mode or
    // organization clears it until the next load).
    const std::string tenant = _lookupTenantId;
    if (!importOffered() || tenant.empty()) return;
    MemberImportDialogInputs inputs;
    inputs.memberTypes = _memberTypes;
    inputs.membershipPlans = _membershipPlans;
    inputs.libraries = _libraries;
    inputs.existingMembers = _model->members();
    inputs.memberIdSettings = _memberIdSettingsPreview;
    inputs.memberEmailSettings = _memberEmailSettingsPreview;
    inputs.country = memberImportCountry(_organizationSettings, _config);
    inputs.dateFormat = memberImportDateFormat(_organizationSettings);
    inputs.onImport = memberImportAction(memberService(), tenant);
    inputs.isCloud = _config.mode() == AppMode::Cloud;
    inputs.onImageUpdate = memberImportImageAction(memberService(), tenant);
    inputs.findImportMatches = [service = memberService(), tenant](const std::vector<std::string>& memberIds,
                                                                   const std::vector<std::string>& emails) {
        return service->findImportMatches(tenant, memberIds, emails);
    };
    QPointer<MembersPage> self(this);
    const auto imported = _services.importDialog(this, inputs);
    // The page may have closed while the dialog was open.
    if (!self || !imported) return;
    for (const Member& member : *imported) _model->putMember(member);
    renderMembers();
    showStatus(membersText(&MemberPageTexts::membersImported));
    load(false);
}

}  // namespace shelvora
