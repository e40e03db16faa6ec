#include "core/database/sqlite/password_hash_salt.h"

#include <gtest/gtest.h>

#include "core/services/security_service.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

TEST(PasswordHashSalt, CreatedOnceAndKeptWithTheDatabase) {
    IsolatedDataFolder folder;
    const auto file = folder.root() / "store.sqlite";
    std::string first;
    {
        SqliteDatabase store(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
        store.init();
        first = getOrCreatePasswordHashSalt(store);
        EXPECT_EQ(first.size(), 44u);
        EXPECT_EQ(getOrCreatePasswordHashSalt(store), first);
    }
    // A reopened (or restored) database answers the same salt, so its hashes still verify.
    SqliteDatabase reopened(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    reopened.init();
    EXPECT_EQ(getOrCreatePasswordHashSalt(reopened), first);

    SecurityService::configureKeys({[&] { return getOrCreatePasswordHashSalt(reopened); }, {}});
    const std::string hash = SecurityService::hashPasswordWithIterations("pw", 10);
    EXPECT_TRUE(SecurityService::verifyPassword("pw", hash));
    SecurityService::configureKeys({});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
