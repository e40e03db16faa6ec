#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/models/library_access.h"
#include "core/models/lms_user.h"

namespace shelvora {

class AppConfig;
class AuthService;
class LibraryService;

// Whether staff may work through this access: its role is active and its staff status (trimmed,
// any letter case, may be absent) is neither "blocked" nor "restricted".
bool usableLibraryAccess(const LibraryAccess& access);

// Turns a signed-in cloud user into the session: user, role, permissions and libraries (which
// also hand the actor to the local store), the organization and the active library. Does nothing
// in local mode. Failures of the setters reach the caller.
void hydrateCloudLoginContext(AppConfig& config, const LmsUser& user);

// The same for a local user; the organization and its libraries come from `library`.
void hydrateLocalLoginContext(AppConfig& config, LibraryService& library, const LmsUser& user);

// Undoes a sign-in whose later steps failed: signs the service out and clears the session user
// (and with it the local store's actor), so nothing of it stays behind on the login screen.
// Never throws.
void undoSignIn(AppConfig& config, AuthService* auth);

// Sets the session user again from the user a forced password change answers: the role and
// permissions of its first usable access ("staff" when it has none). Organization and library stay.
void refreshSessionAfterPasswordChange(AppConfig& config, const LmsUser& user);

struct StaffGateDecision;

// The steps after a successful sign-in: `prepare` (the caller's own, such as remembering the
// password), the session for the current mode (cloud: context and branding; local: context from
// `library`), then the gate decision. Any failure undoes the session and is rethrown.
StaffGateDecision completeSignIn(AppConfig& config, AuthService& auth,
                                 const std::function<std::shared_ptr<LibraryService>()>& library, const LmsUser& user,
                                 const std::function<void()>& prepare = {});

// Where a signed-in user goes before the dashboard.
struct StaffGateDecision {
    enum class Route { Dashboard, ForcePasswordChange, StaffAccessGate };
    Route route = Route::Dashboard;
    // For the access gate: "blocked", "restricted" or "role_inactive".
    std::string status;

    bool operator==(const StaffGateDecision&) const = default;
};

// A forced password change wins; then the accesses of the active library (or, when none matches,
// only the first access) are checked in order for a blocked or restricted status or an inactive
// role.
StaffGateDecision decideStaffGate(const LmsUser& user, const std::optional<std::string>& activeLibraryId);

}  // namespace shelvora
