#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class DeskPreferences;

// Whether and how the desk prints the transaction memo after a batch answer, and the names the
// memo carries.
namespace desk_receipt {

struct Plan {
    // The memo layout setting of the transaction kind ("thermal_60", "thermal_80", "a4", or any
    // stored text, which prints as the 60 mm roll).
    std::string layout;
    // Straight to the system's default printer, without the print dialog.
    bool direct = false;
};

// No memo when neither memo switch is on, or when nothing succeeded: a memo of failures only
// would read like a receipt for loans that were never made.
std::optional<Plan> planFor(const DeskPreferences& preferences, std::string_view kind, long long successCount);

// The first row's library name that is not blank, else the organization's name, else "-".
std::string libraryName(const std::vector<nlohmann::ordered_json>& rows,
                        const std::optional<std::string>& establishmentName);
// The organization's name, else "Brevant Shelvora".
std::string organizationName(const std::optional<std::string>& establishmentName);
// The signed-in staff member's name, else e-mail, else "-".
std::string staffName(const std::optional<std::string>& sessionName, const std::optional<std::string>& sessionEmail);

}  // namespace desk_receipt
}  // namespace shelvora
