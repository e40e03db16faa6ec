#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// Lower case, trimmed, "_"/"-" and white space runs folded to one blank ("System_Admin" ->
// "system admin"). None counts as "".
std::string normalizeSessionRole(std::optional<std::string_view> role);

// A readable label for the signed-in user's role, or "" when the text is not a role name
// (a permission key, path, address or UUID).
std::string displaySessionRole(std::optional<std::string_view> role);

bool isManagementSessionRole(std::optional<std::string_view> role);

// The kind of role a header shows by its small icon beside the user's name.
enum class SessionRoleIconKind { management, librarian, subLibrarian, staff };

// Management roles first; then "librarian", "sub librarian" or "assistant librarian" after
// normalisation; anything else (no role included) is other staff.
SessionRoleIconKind sessionRoleIconKind(std::optional<std::string_view> role);

// The kind's name as the icons' object names carry it ("subLibrarian").
std::string_view sessionRoleIconKindName(SessionRoleIconKind kind);

}  // namespace shelvora
