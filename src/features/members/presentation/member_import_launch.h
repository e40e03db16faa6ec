#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "core/models/member.h"
#include "core/models/organization_settings.h"
#include "core/services/country_service.h"
#include "core/services/interfaces/member_service.h"

class QWidget;

namespace shelvora {

class MemberService;

// What the members page hands the member import dialog. The two actions reach the member service
// of the page's organization; they block, so the dialog calls them on a worker, never on the UI
// thread. Their failures reach the dialog unchanged (after being logged).
struct MemberImportDialogInputs {
    std::vector<MemberType> memberTypes;
    std::vector<MembershipPlan> membershipPlans;
    std::vector<Library> libraries;
    std::vector<Member> existingMembers;
    MemberIdSettingsPreview memberIdSettings;
    MemberEmailSettingsPreview memberEmailSettings;
    Country country;
    std::string dateFormat = "d/m/Y";
    // Imports one batch of rows; the organization is filled in.
    std::function<MemberImportBatchResult(MemberImport)> onImport;
    bool isCloud = false;
    // Stores the image file as the member's profile image.
    std::function<void(const std::string& memberId, const std::string& imagePath)> onImageUpdate;
    // Finds the stored members with any of the Member IDs or e-mails; none where the mode has no
    // such look-up (the existing members above stand in then).
    std::function<std::optional<std::vector<MemberImportMatch>>(const std::vector<std::string>& memberIds,
                                                                const std::vector<std::string>& emails)>
        findImportMatches;
};

// Shows the import dialog modally and answers the members it imported, or none when it closed
// without importing.
using MemberImportDialogOpener =
    std::function<std::optional<std::vector<Member>>(QWidget* parent, const MemberImportDialogInputs& inputs)>;

// The organization's country for the import: its settings' ISO code, country name and dialing
// code, each taken from the administrator's profile when the settings are missing or leave it
// blank. The date pattern is the settings' one, "d/m/Y" without settings or with a blank one.
const Country& memberImportCountry(const std::optional<OrganizationSettings>& settings, const AppConfig& config);
std::string memberImportDateFormat(const std::optional<OrganizationSettings>& settings);

// The two actions for the organization, with their support-log lines.
std::function<MemberImportBatchResult(MemberImport)> memberImportAction(std::shared_ptr<MemberService> service,
                                                                        std::string tenantId);
std::function<void(const std::string&, const std::string&)> memberImportImageAction(
    std::shared_ptr<MemberService> service, std::string tenantId);

}  // namespace shelvora
