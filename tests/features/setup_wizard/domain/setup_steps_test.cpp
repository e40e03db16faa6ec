#include "features/setup_wizard/domain/setup_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Values that pass every page's rule; each case spoils one.
SetupWizardValues completeValues() {
    SetupWizardValues v;
    v.adminName = "Rahim";
    v.adminDesignation = "Librarian";
    v.adminEmail = "rahim@my-lib.org";
    v.adminPhone = "1712345678";
    v.establishmentName = "City Library";
    v.currencyCode = "BDT";
    v.currencyName = "Bangladeshi Taka";
    v.currencySymbol = "৳";
    v.backupLocation = "/srv/backups";
    v.pendingPassword = "secret1";
    v.pendingConfirmation = "secret1";
    return v;
}

}  // namespace

TEST(SetupSteps, ModeSwitchOnTheThirdPageKeepsThePositionAndChangesTheLength) {
    const auto local = setupStepsFor(AppMode::Local);
    const auto cloud = setupStepsFor(AppMode::Cloud);
    ASSERT_EQ(local.size(), 8u);
    ASSERT_EQ(cloud.size(), 5u);
    EXPECT_EQ(local[2], SetupStep::Mode);
    EXPECT_EQ(cloud[2], SetupStep::Mode);
    EXPECT_EQ(local[3], SetupStep::Registration);
    EXPECT_EQ(cloud[3], SetupStep::ApiEndpoint);
    EXPECT_EQ(local.back(), SetupStep::Completion);
    EXPECT_EQ(cloud.back(), SetupStep::Completion);

    EXPECT_EQ(clampSetupStepIndex(2, cloud.size()), 2u);
    EXPECT_EQ(clampSetupStepIndex(6, cloud.size()), 4u);
    EXPECT_TRUE(isFinalizeSetupStep(6, local.size()));   // password page
    EXPECT_TRUE(isFinalizeSetupStep(3, cloud.size()));   // endpoint page
    EXPECT_FALSE(isFinalizeSetupStep(2, cloud.size()));
    EXPECT_NE(setupStepKey(3, AppMode::Local), setupStepKey(3, AppMode::Cloud));
    EXPECT_EQ(setupStepTypeName(local[3]), "RegistrationStep");
}

TEST(SetupSteps, ContinueRuleOfEveryPage) {
    struct Case {
        std::string name;
        SetupStep step;
        void (*change)(SetupWizardValues&);
        bool expected;
    };
    const std::vector<Case> cases{
        {"language always", SetupStep::Language, [](SetupWizardValues& v) { v = {}; }, true},
        {"local mode", SetupStep::Mode, [](SetupWizardValues&) {}, true},
        {"cloud mode unregistered", SetupStep::Mode, [](SetupWizardValues& v) { v.mode = AppMode::Cloud; }, false},
        {"cloud mode registered", SetupStep::Mode,
         [](SetupWizardValues& v) { v.mode = AppMode::Cloud; v.isCloudRegistered = true; }, true},
        {"endpoint untested", SetupStep::ApiEndpoint, [](SetupWizardValues&) {}, false},
        {"endpoint tested", SetupStep::ApiEndpoint, [](SetupWizardValues& v) { v.isConnectionTested = true; }, true},
        {"administrator complete", SetupStep::Registration, [](SetupWizardValues&) {}, true},
        {"no name", SetupStep::Registration, [](SetupWizardValues& v) { v.adminName.clear(); }, false},
        {"no designation", SetupStep::Registration, [](SetupWizardValues& v) { v.adminDesignation.clear(); }, false},
        {"no phone", SetupStep::Registration, [](SetupWizardValues& v) { v.adminPhone.clear(); }, false},
        {"bad e-mail", SetupStep::Registration, [](SetupWizardValues& v) { v.adminEmail = "a@b"; }, false},
        {"organization named", SetupStep::OrgDetails, [](SetupWizardValues&) {}, true},
        {"organization blank", SetupStep::OrgDetails, [](SetupWizardValues& v) { v.establishmentName = "   "; }, false},
        {"organization absent", SetupStep::OrgDetails, [](SetupWizardValues& v) { v.establishmentName.reset(); }, false},
        {"settings complete", SetupStep::SystemSettings, [](SetupWizardValues&) {}, true},
        {"no backup folder", SetupStep::SystemSettings, [](SetupWizardValues& v) { v.backupLocation.reset(); }, false},
        {"empty backup folder", SetupStep::SystemSettings, [](SetupWizardValues& v) { v.backupLocation = ""; }, false},
        {"no currency symbol", SetupStep::SystemSettings, [](SetupWizardValues& v) { v.currencySymbol.clear(); }, false},
        {"password 6", SetupStep::PasswordSetup, [](SetupWizardValues&) {}, true},
        {"password 5", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingPassword = v.pendingConfirmation = "abcde"; }, false},
        {"password 128", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingPassword = v.pendingConfirmation = std::string(128, 'a'); }, true},
        {"password 129", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingPassword = v.pendingConfirmation = std::string(129, 'a'); }, false},
        // Twelve Bengali letters are 36 bytes and still twelve characters.
        {"password 12 non-Latin", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingPassword = v.pendingConfirmation = "কখগঘঙচছজঝঞটঠ"; }, true},
        {"confirmation differs", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingConfirmation = "secret2"; }, false},
        {"trailing blank differs", SetupStep::PasswordSetup,
         [](SetupWizardValues& v) { v.pendingPassword = "secret1 "; }, false},
        {"completion", SetupStep::Completion, [](SetupWizardValues& v) { v = {}; }, true},
    };
    for (const Case& c : cases) {
        SetupWizardValues v = completeValues();
        c.change(v);
        EXPECT_EQ(canContinue(c.step, v), c.expected) << c.name;
    }
}

TEST(SetupSteps, EmailMustBeOneWholeAddress) {
    struct Case {
        const char* email;
        bool valid;
    };
    const std::vector<Case> cases{
        {"head@city.example", true},
        {"x@my-lib.org", true},           // hyphen in the domain
        {"first.last+desk@a.b.co", true},
        {"a@b.c and more", false},        // text after the address
        {"a@b", false},                   // no full stop after the at sign
        {"a,b@city.org", false},          // a comma is no address character
        {"@city.org", false},
        {"a@-lib.org", false},
        {"a@lib-.org", false},
        {"a@lib.o2g", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidSetupEmail(c.email), c.valid) << c.email;

    SetupWizardValues v = completeValues();
    EXPECT_FALSE(showsCredentialsMessage(SetupStep::Registration, v));
    v.adminEmail = "a@b.c and more";
    EXPECT_TRUE(showsCredentialsMessage(SetupStep::Registration, v));
    EXPECT_FALSE(showsCredentialsMessage(SetupStep::OrgDetails, v));
    EXPECT_EQ(missingAdminFields(v), std::vector<AdminField>{AdminField::Email});

    // Nothing typed yet: the page waits without a message, though every field is missing.
    const SetupWizardValues untouched;
    EXPECT_FALSE(showsCredentialsMessage(SetupStep::Registration, untouched));
    EXPECT_EQ(missingAdminFields(untouched),
              (std::vector<AdminField>{AdminField::Name, AdminField::Designation, AdminField::Phone, AdminField::Email}));
}

TEST(SetupSteps, PasswordLengthRuleShowsOnlyForATypedPasswordOutsideSixTo128) {
    struct Case {
        std::string password;
        bool wrong;
    };
    for (const Case& c : std::vector<Case>{{"", false},
                                           {"12345", true},
                                           {"123456", false},
                                           {"123456789012", false},
                                           {"1234567890123", false},
                                           {std::string(129, '9'), true},
                                           {"পাসওয়ার্ড১২৩৪", false},  // 14 characters
                                           {"কখগঘঙচ", false}}) {  // 6 characters, 18 bytes
        EXPECT_EQ(setupPasswordLengthWrong(c.password), c.wrong) << c.password;
    }
}

TEST(SetupSteps, MismatchLineNeedsBothPasswordsTyped) {
    EXPECT_FALSE(setupPasswordsMismatch("secret", ""));
    EXPECT_FALSE(setupPasswordsMismatch("", "secret"));
    EXPECT_TRUE(setupPasswordsMismatch("secret", "secreT"));
    EXPECT_FALSE(setupPasswordsMismatch("secret", "secret"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
