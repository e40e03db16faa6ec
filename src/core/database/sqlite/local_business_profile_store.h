#pragma once

#include <functional>

#include "core/config/app_config_dependencies.h"

namespace shelvora {

class SqliteDatabase;

// The organization's business profile as the local store keeps it: the profile user in `users`
// and the organization profile row in `library_info`. Its reads run as the start-up profile load
// and its first-run saves as the setup flow; other saves are checked against the signed-in actor.
class LocalBusinessProfileStore final : public BusinessProfileStore {
public:
    explicit LocalBusinessProfileStore(std::function<SqliteDatabase&()> store);

    std::optional<nlohmann::json> getUserInfo() override;
    void saveUserInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) override;
    std::optional<nlohmann::json> getLibraryInfo() override;
    void saveLibraryInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) override;

private:
    std::function<SqliteDatabase&()> _store;
};

}  // namespace shelvora
