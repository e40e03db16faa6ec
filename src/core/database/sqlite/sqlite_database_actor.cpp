// The signed-in staff member a store call acts for: id, organization, libraries and rights, and
// the checks every module makes against them.
#include "core/database/sqlite/sqlite_database.h"

#include <set>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

std::set<std::string> trimmedActorValues(const std::vector<std::string>& values) {
    std::set<std::string> out;
    for (const auto& value : values) {
        std::string trimmed = trim(value);
        if (!trimmed.empty()) out.insert(std::move(trimmed));
    }
    return out;
}

}  // namespace

void SqliteDatabase::setCurrentActorContext(bool hasFullAccess, const std::vector<std::string>& libraryIds,
                                            std::optional<std::string> actorId,
                                            std::optional<std::vector<std::string>> permissions,
                                            std::optional<std::string> tenantId) {
    std::optional<std::string> id;
    if (actorId) id = trim(*actorId);
    std::optional<std::string> tenant;
    if (tenantId && !isBlank(*tenantId)) tenant = trim(*tenantId);
    auto libraries = trimmedActorValues(libraryIds);
    std::optional<std::set<std::string>> keys;
    if (!hasFullAccess) keys = trimmedActorValues(permissions.value_or(std::vector<std::string>{}));

    std::lock_guard lock(_actorMutex);
    _actorId = std::move(id);
    _actorTenantId = std::move(tenant);
    _actorLibraryIds = std::move(libraries);
    _actorHasFullAccess = hasFullAccess;
    _actorPermissions = std::move(keys);
}

std::optional<std::string> SqliteDatabase::currentActorId() const {
    std::lock_guard lock(_actorMutex);
    return _actorId;
}

std::optional<std::string> SqliteDatabase::currentActorTenantId() const {
    std::lock_guard lock(_actorMutex);
    return _actorTenantId;
}

std::optional<std::vector<std::string>> SqliteDatabase::currentActorLibraryIds() const {
    std::lock_guard lock(_actorMutex);
    if (_actorHasFullAccess) return std::nullopt;
    return std::vector<std::string>(_actorLibraryIds.begin(), _actorLibraryIds.end());
}

std::optional<std::vector<std::string>> SqliteDatabase::currentActorPermissions() const {
    std::lock_guard lock(_actorMutex);
    if (_actorHasFullAccess || !_actorPermissions) return std::nullopt;
    return std::vector<std::string>(_actorPermissions->begin(), _actorPermissions->end());
}

bool SqliteDatabase::currentActorHasFullAccess() const {
    std::lock_guard lock(_actorMutex);
    return _actorHasFullAccess;
}

bool SqliteDatabase::currentActorHolds(std::string_view key) const {
    std::lock_guard lock(_actorMutex);
    if (_actorHasFullAccess) return true;
    return _actorPermissions && _actorPermissions->count(std::string(key)) > 0;
}

void SqliteDatabase::requireCurrentActorPermission(std::string_view key) const {
    if (!currentActorHolds(key)) throw StateError(kActorPermissionRefused);
}

void SqliteDatabase::requireCurrentActorPermission(std::string_view key,
                                                   std::initializer_list<SystemFlow> flows) const {
    for (const SystemFlow flow : flows) {
        if (SystemFlowScope::isRunning(*this, flow)) return;
    }
    requireCurrentActorPermission(key);
}

void SqliteDatabase::requireCurrentActorLibraryAccess(const std::vector<std::string>& libraryIds) const {
    const auto requested = trimmedActorValues(libraryIds);
    std::lock_guard lock(_actorMutex);
    if (_actorHasFullAccess) return;
    if (_actorId && !requested.empty()) {
        bool all = true;
        for (const auto& id : requested) all = all && _actorLibraryIds.contains(id);
        if (all) return;
    }
    throw refusalError(RefusalCode::staff_library_inaccessible);
}

// --- Change counter ---------------------------------------------------------------------------

}  // namespace shelvora
