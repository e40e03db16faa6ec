#include "core/database/sqlite/local_business_profile_store.h"

#include <optional>

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/system_flow.h"

namespace shelvora {
namespace {

// Runs a save as the first-run setup when it is one; otherwise as the signed-in actor.
template <typename Save>
void saveAs(SqliteDatabase& store, ProfileSaveContext context, Save&& save) {
    std::optional<SystemFlowScope> setup;
    if (context == ProfileSaveContext::FirstRunSetup) setup.emplace(store, SystemFlow::FirstRunSetup);
    save();
}

}  // namespace

LocalBusinessProfileStore::LocalBusinessProfileStore(std::function<SqliteDatabase&()> store)
    : _store(std::move(store)) {}

std::optional<nlohmann::json> LocalBusinessProfileStore::getUserInfo() {
    SqliteDatabase& store = _store();
    const SystemFlowScope load(store, SystemFlow::BusinessProfileLoad);
    auto row = store.users().getUserInfo();
    if (!row) return std::nullopt;
    return nlohmann::json(*row);
}

void LocalBusinessProfileStore::saveUserInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) {
    SqliteDatabase& store = _store();
    saveAs(store, context, [&] { store.users().saveUserInfo(values); });
}

std::optional<nlohmann::json> LocalBusinessProfileStore::getLibraryInfo() {
    SqliteDatabase& store = _store();
    const SystemFlowScope load(store, SystemFlow::BusinessProfileLoad);
    auto info = store.libraries().getLibraryInfo();
    if (!info) return std::nullopt;
    return nlohmann::json(*info);
}

void LocalBusinessProfileStore::saveLibraryInfo(const nlohmann::ordered_json& values, ProfileSaveContext context) {
    SqliteDatabase& store = _store();
    saveAs(store, context, [&] { store.libraries().saveLibraryInfo(values); });
}

}  // namespace shelvora
