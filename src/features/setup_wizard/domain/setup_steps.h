#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/app_settings.h"

namespace shelvora {

class AppConfig;

// The pages of the first-run setup wizard.
enum class SetupStep {
    Language,
    Theme,
    Mode,
    Registration,  // administrator details
    OrgDetails,
    SystemSettings,
    PasswordSetup,
    ApiEndpoint,
    Completion,
};

// Local mode: language, theme, mode, administrator, organization, system settings, password,
// completion (8). Cloud mode: language, theme, mode, endpoint, completion (5). The mode page is
// third in both, so switching the mode there keeps the wizard on it.
std::span<const SetupStep> setupStepsFor(AppMode mode);

// The page's name in support-log lines ("RegistrationStep").
std::string_view setupStepTypeName(SetupStep step);

// The last valid position when `index` lies beyond the list (after a switch to the shorter list).
std::size_t clampSetupStepIndex(std::size_t index, std::size_t stepCount);

// Whether Continue reads "Finalize Setup": on the page before the completion page.
bool isFinalizeSetupStep(std::size_t index, std::size_t stepCount);

// Identifies a page shown at a position in a mode's list; a different key makes the page anew.
int setupStepKey(std::size_t index, AppMode mode);

// What the Continue rules read of AppConfig, copied at one moment.
struct SetupWizardValues {
    AppMode mode = AppMode::Local;
    bool isCloudRegistered = false;
    bool isConnectionTested = false;
    std::string adminName;
    std::string adminDesignation;
    std::string adminEmail;
    std::string adminPhone;
    std::optional<std::string> establishmentName;
    std::string currencyCode;
    std::string currencyName;
    std::string currencySymbol;
    std::optional<std::string> backupLocation;
    std::string pendingPassword;
    std::string pendingConfirmation;

    static SetupWizardValues of(const AppConfig& config);
};

// Whether the page lets the user move on.
bool canContinue(SetupStep step, const SetupWizardValues& values);

// Whether the page shows "Please enter all credentials" under its disabled Continue: only the
// administrator page does, while its rule fails and once something has been typed on it.
bool showsCredentialsMessage(SetupStep step, const SetupWizardValues& values);

// The administrator fields the page still waits for, in the page's order: an empty name,
// designation or phone, and an e-mail that is empty or no whole address.
enum class AdminField { Name, Designation, Phone, Email };
std::vector<AdminField> missingAdminFields(const SetupWizardValues& values);

// A whole e-mail address: a local part of letters, digits and . ! # $ % & ' * + / = ? ^ _ ` { | } ~ -,
// "@", then dot-separated domain labels of letters, digits and inner hyphens ending in a
// letters-only label. Nothing may follow the address.
bool isValidSetupEmail(std::string_view email);

// 6 to 128 characters (counted as Unicode characters, not bytes), equal to the confirmation exactly.
bool isValidSetupPassword(std::string_view password, std::string_view confirmation);
inline constexpr std::size_t kSetupPasswordMinLength = 6;
inline constexpr std::size_t kSetupPasswordMaxLength = 128;

// Whether the password page shows the length rule: a password has been typed and its length is
// outside 6 to 128 characters.
bool setupPasswordLengthWrong(std::string_view password);

// Whether the password page shows "Passwords do not match": both typed and different.
bool setupPasswordsMismatch(std::string_view password, std::string_view confirmation);

}  // namespace shelvora
