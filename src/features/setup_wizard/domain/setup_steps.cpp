#include "features/setup_wizard/domain/setup_steps.h"

#include <array>
#include <re2/re2.h>

#include "core/config/app_config.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

constexpr std::array<SetupStep, 8> kLocalSetupSteps{
    SetupStep::Language,       SetupStep::Theme,         SetupStep::Mode,       SetupStep::Registration,
    SetupStep::OrgDetails,     SetupStep::SystemSettings, SetupStep::PasswordSetup, SetupStep::Completion};
constexpr std::array<SetupStep, 5> kCloudSetupSteps{SetupStep::Language, SetupStep::Theme, SetupStep::Mode,
                                                    SetupStep::ApiEndpoint, SetupStep::Completion};

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t setupCharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool registrationComplete(const SetupWizardValues& v) {
    return !v.adminName.empty() && !v.adminDesignation.empty() && isValidSetupEmail(v.adminEmail) &&
           !v.adminPhone.empty();
}

}  // namespace

std::span<const SetupStep> setupStepsFor(AppMode mode) {
    if (mode == AppMode::Cloud) return kCloudSetupSteps;
    return kLocalSetupSteps;
}

std::string_view setupStepTypeName(SetupStep step) {
    switch (step) {
        case SetupStep::Language: return "LanguageStep";
        case SetupStep::Theme: return "ThemeStep";
        case SetupStep::Mode: return "ModeStep";
        case SetupStep::Registration: return "RegistrationStep";
        case SetupStep::OrgDetails: return "OrgDetailsStep";
        case SetupStep::SystemSettings: return "SystemSettingsStep";
        case SetupStep::PasswordSetup: return "PasswordSetupStep";
        case SetupStep::ApiEndpoint: return "ApiEndpointStep";
        case SetupStep::Completion: return "CompletionStep";
    }
    return "UnknownStep";
}

std::size_t clampSetupStepIndex(std::size_t index, std::size_t stepCount) {
    if (stepCount == 0) return 0;
    return index >= stepCount ? stepCount - 1 : index;
}

bool isFinalizeSetupStep(std::size_t index, std::size_t stepCount) { return stepCount >= 2 && index == stepCount - 2; }

int setupStepKey(std::size_t index, AppMode mode) {
    return static_cast<int>(index) + 100 * (mode == AppMode::Cloud ? 1 : 0);
}

SetupWizardValues SetupWizardValues::of(const AppConfig& config) {
    SetupWizardValues v;
    v.mode = config.mode();
    v.isCloudRegistered = config.isCloudRegistered();
    v.isConnectionTested = config.isConnectionTested();
    v.adminName = config.adminName();
    v.adminDesignation = config.adminDesignation();
    v.adminEmail = config.adminEmail();
    v.adminPhone = config.adminPhone();
    v.establishmentName = config.establishmentName();
    v.currencyCode = config.currencyCode();
    v.currencyName = config.currencyName();
    v.currencySymbol = config.currencySymbol();
    v.backupLocation = config.backupLocation();
    v.pendingPassword = config.pendingPassword();
    v.pendingConfirmation = config.pendingConfirmPassword();
    return v;
}

bool canContinue(SetupStep step, const SetupWizardValues& v) {
    switch (step) {
        case SetupStep::Language:
        case SetupStep::Theme:
        case SetupStep::Completion: return true;
        case SetupStep::Mode: return v.mode == AppMode::Local || v.isCloudRegistered;
        case SetupStep::ApiEndpoint: return v.isConnectionTested;
        case SetupStep::Registration: return registrationComplete(v);
        case SetupStep::OrgDetails: return v.establishmentName && !trim(*v.establishmentName).empty();
        case SetupStep::SystemSettings:
            return !v.currencyCode.empty() && !v.currencyName.empty() && !v.currencySymbol.empty() &&
                   v.backupLocation && !v.backupLocation->empty();
        case SetupStep::PasswordSetup: return isValidSetupPassword(v.pendingPassword, v.pendingConfirmation);
    }
    return false;
}

bool showsCredentialsMessage(SetupStep step, const SetupWizardValues& values) {
    // An untouched page is not yet wrong: the message waits for the first typed value.
    const bool typed = !values.adminName.empty() || !values.adminDesignation.empty() ||
                       !values.adminEmail.empty() || !values.adminPhone.empty();
    return step == SetupStep::Registration && typed && !registrationComplete(values);
}

std::vector<AdminField> missingAdminFields(const SetupWizardValues& values) {
    std::vector<AdminField> missing;
    if (values.adminName.empty()) missing.push_back(AdminField::Name);
    if (values.adminDesignation.empty()) missing.push_back(AdminField::Designation);
    if (values.adminPhone.empty()) missing.push_back(AdminField::Phone);
    if (!isValidSetupEmail(values.adminEmail)) missing.push_back(AdminField::Email);
    return missing;
}

bool isValidSetupEmail(std::string_view email) {
    static const re2::RE2 pattern(
        R"([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z]+)");
    return email.size() <= text_shape::kMaxEmailLength &&
           re2::RE2::FullMatch(re2::StringPiece(email.data(), email.size()), pattern);
}

bool isValidSetupPassword(std::string_view password, std::string_view confirmation) {
    const std::size_t length = setupCharacterCount(password);
    return length >= kSetupPasswordMinLength && length <= kSetupPasswordMaxLength && password == confirmation;
}

bool setupPasswordLengthWrong(std::string_view password) {
    const std::size_t length = setupCharacterCount(password);
    return length > 0 && (length < kSetupPasswordMinLength || length > kSetupPasswordMaxLength);
}

bool setupPasswordsMismatch(std::string_view password, std::string_view confirmation) {
    return !password.empty() && !confirmation.empty() && password != confirmation;
}

}  // namespace shelvora
