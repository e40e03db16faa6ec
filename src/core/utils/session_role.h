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

}  // namespace shelvora
