#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/models/member.h"

namespace shelvora {

// The member-id and generated e-mail settings of the members page as local mode shapes them:
// defaults, cleaning and the sample texts the settings dialogs show. Pure functions.
namespace MemberSettingsPreview {

// Domain base, suffix, separator, mode, source and serial digits brought into their allowed forms.
MemberEmailSettings normalizeEmailSettings(const MemberEmailSettings& settings);
// "<sample local part>@<domain base>.<domain suffix>" for normalised settings; "" in manual mode.
// `memberType` is a member type row (its "name" names the sample member).
std::string emailPreview(const MemberEmailSettings& normalized, const std::optional<nlohmann::ordered_json>& memberType);
// The next member id the settings give when the store offers none: "" unless in "auto" mode.
std::string fallbackMemberIdPreview(const MemberIdSettings& settings,
                                    const std::optional<nlohmann::ordered_json>& memberType);
// The member type a preview is drawn for: the row with the id when given and found, else the first.
std::optional<nlohmann::ordered_json> memberTypeForPreview(const std::vector<nlohmann::ordered_json>& rows,
                                                           const std::optional<std::string>& memberTypeId);

// The stored column order kept to the offered columns, with newly offered ones appended.
std::vector<std::string> columnOrder(const std::optional<nlohmann::ordered_json>& stored,
                                     const std::vector<std::string>& offered);
// "grid" only for exactly "grid", else "table".
std::string viewMode(const std::optional<nlohmann::ordered_json>& stored);

}  // namespace MemberSettingsPreview
}  // namespace shelvora
