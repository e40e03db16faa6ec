#include "core/database/sqlite/local_business_profile_store.h"

#include <gtest/gtest.h>

#include "core/services/security_service.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

TEST(LocalBusinessProfileStore, ProfileRoundTripsThroughTheStore) {
    IsolatedDataFolder folder;
    SqliteDatabase store(storeOptions(folder.root() / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
    store.init();
    LocalBusinessProfileStore profiles([&]() -> SqliteDatabase& { return store; });

    EXPECT_FALSE(profiles.getLibraryInfo().has_value());
    profiles.saveLibraryInfo({{"name", "City Library"}, {"currency_code", "BDT"}, {"timezone", "Asia/Dhaka"}},
                             ProfileSaveContext::FirstRunSetup);
    const auto info = profiles.getLibraryInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ((*info)["name"], "City Library");
    EXPECT_EQ((*info)["currency_code"], "BDT");

    profiles.saveUserInfo({{"name", "Head Librarian"}, {"email", "head@city.example"}},
                          ProfileSaveContext::FirstRunSetup);
    const auto user = profiles.getUserInfo();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ((*user)["email"], "head@city.example");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
