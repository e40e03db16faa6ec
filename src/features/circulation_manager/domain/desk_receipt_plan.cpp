#include "features/circulation_manager/domain/desk_receipt_plan.h"

#include "core/utils/text.h"
#include "features/circulation_manager/domain/desk_preferences.h"

namespace shelvora::desk_receipt {
namespace {

std::optional<std::string> receiptPlanFilled(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

std::optional<Plan> planFor(const DeskPreferences& preferences, std::string_view kind, long long successCount) {
    const bool automatic = preferences.isOn("autoPrintReceipt");
    if (!automatic && !preferences.isOn("printTransactionMemo")) return std::nullopt;
    if (successCount <= 0) return std::nullopt;
    std::string_view templateKey = "issueSlipTemplate";
    if (kind == "return") templateKey = "returnSlipTemplate";
    if (kind == "renew") templateKey = "renewSlipTemplate";
    if (kind == "reserve") templateKey = "reserveSlipTemplate";
    return Plan{preferences.text(templateKey), automatic && preferences.text("printerTarget") == "system_default"};
}

std::string libraryName(const std::vector<nlohmann::ordered_json>& rows,
                        const std::optional<std::string>& establishmentName) {
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        const auto found = row.find("libraryName");
        if (found == row.end() || !found->is_string()) continue;
        if (auto name = receiptPlanFilled(found->get<std::string>())) return *name;
    }
    return receiptPlanFilled(establishmentName).value_or("-");
}

std::string organizationName(const std::optional<std::string>& establishmentName) {
    return receiptPlanFilled(establishmentName).value_or("Brevant Shelvora");
}

std::string staffName(const std::optional<std::string>& sessionName, const std::optional<std::string>& sessionEmail) {
    if (auto name = receiptPlanFilled(sessionName)) return *name;
    return receiptPlanFilled(sessionEmail).value_or("-");
}

}  // namespace shelvora::desk_receipt
