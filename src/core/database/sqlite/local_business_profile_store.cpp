#include "core/database/sqlite/local_business_profile_store.h"

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

LocalBusinessProfileStore::LocalBusinessProfileStore(std::function<SqliteDatabase&()> store)
    : _store(std::move(store)) {}

std::optional<nlohmann::json> LocalBusinessProfileStore::getUserInfo() {
    auto row = _store().users().getUserInfo();
    if (!row) return std::nullopt;
    return nlohmann::json(*row);
}

void LocalBusinessProfileStore::saveUserInfo(const nlohmann::ordered_json& values) {
    _store().users().saveUserInfo(values);
}

std::optional<nlohmann::json> LocalBusinessProfileStore::getLibraryInfo() {
    auto info = _store().libraries().getLibraryInfo();
    if (!info) return std::nullopt;
    return nlohmann::json(*info);
}

void LocalBusinessProfileStore::saveLibraryInfo(const nlohmann::ordered_json& values) {
    _store().libraries().saveLibraryInfo(values);
}

}  // namespace shelvora
