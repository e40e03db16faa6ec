#include "features/auth/domain/login_session_context.h"

#include <stdexcept>
#include <vector>

#include "core/config/app_config.h"
#include "core/models/library.h"
#include "core/services/interfaces/auth_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

std::vector<const LibraryAccess*> usableAccessesOf(const LmsUser& user) {
    std::vector<const LibraryAccess*> usable;
    for (const auto& access : user.libraryAccess) {
        if (usableLibraryAccess(access)) usable.push_back(&access);
    }
    return usable;
}

std::vector<std::string> libraryIdsOf(const std::vector<const LibraryAccess*>& accesses) {
    std::vector<std::string> ids;
    for (const auto* access : accesses) ids.push_back(access->libraryId);
    return ids;
}

// The library object embedded in an access, when it reads as one.
std::optional<Library> embeddedLibrary(const LibraryAccess& access) {
    if (!access.library || !access.library->is_object()) return std::nullopt;
    try {
        return Library::fromJson(nlohmann::ordered_json::parse(access.library->dump()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Tenant> firstOwnedTenant(const LmsUser& user) {
    for (const auto& owned : user.ownedTenants) {
        if (!owned.is_object()) continue;
        return Tenant::fromJson(nlohmann::ordered_json::parse(owned.dump()));
    }
    return std::nullopt;
}

// The profile fields shared by both modes; role, rights and libraries are the caller's.
SessionUserUpdate sessionProfileOf(const LmsUser& user) {
    return SessionUserUpdate{
        .userId = user.id,
        .name = user.name,
        .email = user.email,
        .designation = user.designation,
        .phone = user.phone,
        .dialingCode = user.dialingCode,
        .country = user.country,
        .countryIso = user.countryIso,
        .address = user.address,
        .profileImage = user.profileImage,
    };
}

// The name of the staff role behind an access, from the user's own staff account.
std::optional<std::string> staffRoleNameOf(const LmsUser& user, const LibraryAccess* access) {
    if (!access || !access->staffAccountId) return std::nullopt;
    for (const auto& account : user.staffAccounts) {
        if (!account.is_object() || !account.contains("id") || !account.contains("role")) continue;
        const auto& id = account["id"];
        const std::string idText = id.is_string() ? id.get<std::string>() : id.is_number() ? id.dump() : std::string();
        if (idText != *access->staffAccountId) continue;
        const auto& role = account["role"];
        if (!role.is_object() || !role.contains("name") || !role["name"].is_string()) return std::nullopt;
        std::string name = trim(role["name"].get<std::string>());
        if (name.empty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

// The session user with `role`; rights and staff state come from `first` (none: no rights), the
// libraries from the usable accesses. Hands the actor to the local store as well.
void applySessionUser(AppConfig& config, const LmsUser& user, std::string role, const LibraryAccess* first,
                      const std::vector<const LibraryAccess*>& usable) {
    SessionUserUpdate session = sessionProfileOf(user);
    session.role = std::move(role);
    session.roleName = staffRoleNameOf(user, first);
    session.permissions = first ? first->permissions : std::vector<std::string>{};
    session.libraryIds = libraryIdsOf(usable);
    session.libraryAccess = user.libraryAccess;
    if (first) session.staffStatus = first->staffStatus;
    session.staffRoleActive = first ? first->staffRoleActive : true;
    config.setSessionUser(session);
}

std::optional<std::string> loginNonBlankTrimmed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

bool usableLibraryAccess(const LibraryAccess& access) {
    if (!access.staffRoleActive) return false;
    const std::string status = toLowerAscii(trim(access.staffStatus.value_or("")));
    return status != "blocked" && status != "restricted";
}

void hydrateCloudLoginContext(AppConfig& config, const LmsUser& user) {
    if (config.mode() != AppMode::Cloud) return;
    const LibraryAccess* first = user.libraryAccess.empty() ? nullptr : &user.libraryAccess.front();
    const auto usable = usableAccessesOf(user);
    const bool owner = !user.ownedTenants.empty() || user.isSystemAdmin;

    // The first access names the role even when it is not usable.
    applySessionUser(config, user, owner ? std::string("admin") : first ? first->role : std::string("member"), first,
                     usable);

    if (auto tenant = firstOwnedTenant(user)) {
        config.setTenantId(tenant->id);
        config.setEstablishmentDetails(
            {.name = tenant->name, .logoUrl = tenant->logoUrl, .persistBusinessData = false});
        SupportLogger::log("LoginScreen: Last login tenant hydrated from owned tenant: " + tenant->id);
        return;
    }
    for (const auto* access : usable) {
        const auto tenantId = loginNonBlankTrimmed(access->tenantId);
        if (!tenantId) continue;
        config.setTenantId(*access->tenantId);
        if (auto library = embeddedLibrary(*access)) {
            config.setActiveLibraryId(library->id);
            config.setEstablishmentDetails(
                {.name = library->name, .logoUrl = library->logoUrl, .persistBusinessData = false});
        }
        SupportLogger::log("LoginScreen: Last login tenant hydrated from library access: " + *access->tenantId);
        return;
    }
    SupportLogger::log("LoginScreen: Cloud login did not include owned_tenants or library_access tenant context.");
}

void hydrateLocalLoginContext(AppConfig& config, LibraryService& library, const LmsUser& user) {
    const auto usable = usableAccessesOf(user);
    const LibraryAccess* first = usable.empty() ? nullptr : usable.front();
    const std::optional<Library> firstLibrary = first ? embeddedLibrary(*first) : std::nullopt;

    applySessionUser(config, user, first ? first->role : user.isSystemAdmin ? std::string("admin") : std::string("staff"),
                     first, usable);

    const std::vector<Tenant> tenants = library.getTenants();
    std::string tenantId = AppConfig::kLocalOrganizationId;
    if (auto id = first ? loginNonBlankTrimmed(first->tenantId) : std::nullopt) {
        tenantId = *id;
    } else if (auto libraryTenant = firstLibrary ? loginNonBlankTrimmed(firstLibrary->tenantId) : std::nullopt) {
        tenantId = *libraryTenant;
    } else if (!tenants.empty()) {
        tenantId = tenants.front().id;
    }
    config.setTenantId(tenantId);

    const std::vector<Library> libraries = library.getLibraries(tenantId, user.id);
    std::optional<std::string> activeLibraryId;
    if (auto id = firstLibrary ? loginNonBlankTrimmed(firstLibrary->id) : std::nullopt) {
        activeLibraryId = *id;
    } else if (!libraries.empty()) {
        activeLibraryId = libraries.front().id;
    }
    config.setActiveLibraryId(activeLibraryId);

    const Tenant* tenant = nullptr;
    for (const auto& candidate : tenants) {
        if (candidate.id == tenantId) {
            tenant = &candidate;
            break;
        }
    }
    std::string name = "Local Database Library";
    if (tenant && !tenant->name.empty()) {
        name = tenant->name;
    } else if (firstLibrary && !firstLibrary->name.empty()) {
        name = firstLibrary->name;
    } else if (auto configured = loginNonBlankTrimmed(config.establishmentName())) {
        name = *config.establishmentName();
    }
    std::optional<std::string> logoUrl;
    if (tenant && tenant->logoUrl) {
        logoUrl = tenant->logoUrl;
    } else if (firstLibrary) {
        logoUrl = firstLibrary->logoUrl;
    }
    config.setEstablishmentDetails({.name = name, .logoUrl = logoUrl, .persistBusinessData = false});
    SupportLogger::log("LoginScreen: Local login context hydrated tenant=" + tenantId +
                       " library=" + activeLibraryId.value_or("none"));
}

void refreshSessionAfterPasswordChange(AppConfig& config, const LmsUser& user) {
    const auto usable = usableAccessesOf(user);
    const LibraryAccess* first = usable.empty() ? nullptr : usable.front();
    applySessionUser(config, user, first ? first->role : std::string("staff"), first, usable);
}

void undoSignIn(AppConfig& config, AuthService* auth) {
    try {
        if (auth) auth->logout();
    } catch (const std::exception& failure) {
        SupportLogger::log(std::string("LoginScreen: Sign-out after a failed sign-in failed: ") + failure.what());
    } catch (...) {
        SupportLogger::log("LoginScreen: Sign-out after a failed sign-in failed.");
    }
    try {
        config.setSessionUser({});
    } catch (...) {
        SupportLogger::log("LoginScreen: Unable to clear the session after a failed sign-in.");
    }
}

StaffGateDecision completeSignIn(AppConfig& config, AuthService& auth,
                                 const std::function<std::shared_ptr<LibraryService>()>& library, const LmsUser& user,
                                 const std::function<void()>& prepare) {
    try {
        if (prepare) prepare();
        hydrateCloudLoginContext(config, user);
        if (config.mode() == AppMode::Local) {
            auto libraries = library ? library() : nullptr;
            if (!libraries) throw std::runtime_error("No library service is available.");
            const auto signInContext = auth.openSignInContext();
            hydrateLocalLoginContext(config, *libraries, user);
        } else {
            config.fetchBranding();
        }
        return decideStaffGate(user, config.activeLibraryId());
    } catch (...) {
        // Nothing of a sign-in that could not be completed stays behind.
        undoSignIn(config, &auth);
        throw;
    }
}

StaffGateDecision decideStaffGate(const LmsUser& user, const std::optional<std::string>& activeLibraryId) {
    if (user.mustChangePassword) return {StaffGateDecision::Route::ForcePasswordChange, {}};
    std::vector<const LibraryAccess*> candidates;
    for (const auto& access : user.libraryAccess) {
        if (activeLibraryId && access.libraryId == *activeLibraryId) candidates.push_back(&access);
    }
    if (candidates.empty() && !user.libraryAccess.empty()) candidates.push_back(&user.libraryAccess.front());
    for (const auto* access : candidates) {
        const std::string status = toLowerAscii(access->staffStatus.value_or(""));
        if (status == "blocked" || status == "restricted") return {StaffGateDecision::Route::StaffAccessGate, status};
        if (!access->staffRoleActive) return {StaffGateDecision::Route::StaffAccessGate, "role_inactive"};
    }
    return {};
}

}  // namespace shelvora
