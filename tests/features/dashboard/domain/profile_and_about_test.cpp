#include <gtest/gtest.h>

#include "core/config/app_config_fixture.h"
#include "features/dashboard/domain/profile_form.h"
#include "features/dashboard/domain/software_information.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
    return out;
}

TEST(SoftwareInformation, VersionTaglineAndCopyText) {
    EXPECT_EQ(publicAppVersion("3.0.0+112"), "3.0.0");
    EXPECT_EQ(publicAppVersion("  3.0.0 "), "3.0.0");
    EXPECT_EQ(softwareInformationTaglineParts("A - B - C"), std::make_pair(std::string("A"), std::string("B - C")));
    EXPECT_EQ(softwareInformationTaglineParts("  Alone "), std::make_pair(std::string("Alone"), std::string()));

    const auto local = lines(softwareInformationCopyText("2.4.1", std::nullopt, AppMode::Local, "t-1"));
    EXPECT_EQ(local, (std::vector<std::string>{"Software Information", "--------------------",
                                               "Product: Brevant Shelvora", "Version: 2.4.1", "Mode: Standalone",
                                               "OS: Unknown"}));
    const auto cloud = lines(softwareInformationCopyText("2.4.1", "Debian 12", AppMode::Cloud, std::nullopt));
    ASSERT_EQ(cloud.size(), 7u);
    EXPECT_EQ(cloud[4], "Mode: Cloud");
    EXPECT_EQ(cloud[5], "OS: Debian 12");
    EXPECT_EQ(cloud[6], "Last Login Tenant ID: N/A");
    EXPECT_EQ(lines(softwareInformationCopyText("1", "x", AppMode::Cloud, "org-9"))[6], "Last Login Tenant ID: org-9");
}

TEST(ProfileForm, SignatureIgnoresBlanksAroundInputsButNotThePictureRevision) {
    ProfileFormValues values;
    values.name = "Rahim";
    values.country = CountryService::getByCode("BD");
    const std::string baseline = profileSignature(values);

    ProfileFormValues trailing = values;
    trailing.name = "Rahim ";
    EXPECT_EQ(profileSignature(trailing), baseline);
    ProfileFormValues email = values;
    email.email = "other@x.org";
    EXPECT_EQ(profileSignature(email), baseline);
    ProfileFormValues sameCodeOtherCountry = values;
    sameCodeOtherCountry.country = CountryService::getByCode("CA");
    values.country = CountryService::getByCode("US");
    EXPECT_NE(profileSignature(sameCodeOtherCountry), profileSignature(values));
    ProfileFormValues repicked = values;
    repicked.imageRevision = 2;  // a new picture, then the old one again
    EXPECT_NE(profileSignature(repicked), profileSignature(values));
    EXPECT_NE(profileSignature(values).find('\x1F'), std::string::npos);
}

TEST(ProfileForm, DisplayRoleCapitalisesWordsAndFallsBackByMode) {
    EXPECT_EQ(profileDisplayRole("system_admin", AppMode::Local), "System Admin");
    EXPECT_EQ(profileDisplayRole("HEAD-librarian  desk", AppMode::Cloud), "Head Librarian Desk");
    EXPECT_EQ(profileDisplayRole(std::nullopt, AppMode::Local), "Admin");
    EXPECT_EQ(profileDisplayRole(std::nullopt, AppMode::Cloud), "Member");
}

TEST_F(AppConfigTest, ProfileFormTakesSessionValuesElseTheAdministrators) {
    auto config = started();
    config->updateRegistration({.name = "Admin Name", .designation = "Head", .email = "admin@lib.org",
                                .phone = "5551234", .dialingCode = "+1", .countryName = "USA", .countryIso = "us"});
    config->setEstablishmentDetails({.address = "1 Main St", .persistBusinessData = false});
    ProfileFormValues admin = profileFormFromSession(*config);
    EXPECT_EQ(admin.name, "Admin Name");
    EXPECT_EQ(admin.email, "admin@lib.org");
    EXPECT_EQ(admin.address, "1 Main St");
    EXPECT_EQ(admin.country.code, "US");
    EXPECT_EQ(fallbackProfileImageId(*config), "admin@lib.org");

    config->setSessionUser({.userId = "7", .name = "Staff", .email = "staff@lib.org", .phone = "+880 1712 345678",
                            .dialingCode = "+880", .country = "Bangladesh", .countryIso = "bd",
                            .address = "Road 2", .profileImage = "https://cdn/x.png"});
    ProfileFormValues staff = profileFormFromSession(*config);
    EXPECT_EQ(staff.name, "Staff");
    EXPECT_EQ(staff.country.code, "BD");
    EXPECT_EQ(staff.phone, "1712345678");
    EXPECT_EQ(staff.address, "Road 2");
    EXPECT_EQ(staff.remoteImageUrl, "https://cdn/x.png");
    EXPECT_FALSE(staff.localImagePath.has_value());
    EXPECT_EQ(fallbackProfileImageId(*config), "staff@lib.org");
}

TEST_F(AppConfigTest, AStaffSessionKeepsItsEmptyFieldsInsteadOfTheAdministrators) {
    auto config = started();
    config->updateRegistration({.name = "Admin Name", .designation = "Head", .email = "admin@lib.org",
                                .phone = "5551234", .dialingCode = "+880", .countryName = "Bangladesh", .countryIso = "bd"});
    config->setEstablishmentDetails({.address = "1 Main St", .persistBusinessData = false});
    config->setSessionUser({.userId = "9", .name = "Nadia", .designation = "", .role = std::string("staff")});
    ASSERT_TRUE(isStaffSession(*config));
    const ProfileFormValues staff = profileFormFromSession(*config);
    EXPECT_EQ(staff.name, "Nadia");
    EXPECT_EQ(staff.email, "");
    EXPECT_EQ(staff.designation, "");
    EXPECT_EQ(staff.phone, "");
    EXPECT_EQ(staff.address, "");
    EXPECT_NE(staff.country.code, "BD");
    EXPECT_EQ(profileSessionValue(*config, config->sessionDesignation(), config->adminDesignation()), "");

    // The administrator's own session still falls back to the registration.
    config->setSessionUser({.userId = "1", .name = "", .role = std::string("admin")});
    EXPECT_FALSE(isStaffSession(*config));
    const ProfileFormValues admin = profileFormFromSession(*config);
    EXPECT_EQ(admin.name, "Admin Name");
    EXPECT_EQ(admin.designation, "Head");
    EXPECT_EQ(admin.phone, "5551234");
    EXPECT_EQ(admin.address, "1 Main St");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
