#include "features/circulation_manager/domain/desk_renew_eligibility.h"

#include <map>
#include <string>

#include "core/models/model_value_readers.h"
#include "core/utils/error_text.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"

namespace shelvora::desk_renewal {
namespace {

constexpr const char* kRenewBlocked = "Blocked";

std::string renewalCopyId(const Json& row) { return desk_status::firstText(row, {"copyId"}); }

std::string renewalWarnings(const Json& item) {
    std::string joined;
    const auto warnings = item.find("warnings");
    if (warnings == item.end() || !warnings->is_array()) return joined;
    for (const Json& warning : *warnings) {
        // The policy's refusals carry their error kind; the desk shows the sentence alone.
        const std::string text = withoutErrorKindLabel(model_values::textOf(warning));
        if (text.empty()) continue;
        if (!joined.empty()) joined += " \u00B7 ";
        joined += text;
    }
    return joined;
}

Json renewalValue(const Json& merged, const char* mergedKey, const Json& entry, const char* entryKey) {
    const auto found = merged.find(mergedKey);
    if (found != merged.end() && !found->is_null()) return *found;
    const auto own = entry.find(entryKey);
    return own != entry.end() ? *own : Json();
}

}  // namespace

EligibilityOutcome applyRenewEligibility(const Json& answer, const std::vector<Json>& queue) {
    std::map<std::string, const Json*> queued;
    for (const Json& entry : queue) queued.emplace(renewalCopyId(entry), &entry);

    EligibilityOutcome outcome;
    outcome.eligibility = answer.is_object() ? answer : Json::object();
    Json mergedItems = Json::array();
    std::map<std::string, Json> mergedByCopy;
    const auto items = outcome.eligibility.find("items");
    if (items != outcome.eligibility.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object()) continue;
            const std::string copyId = renewalCopyId(item);
            const auto entry = queued.find(copyId);
            Json merged = entry != queued.end() ? *entry->second : Json::object();
            for (const auto& [key, value] : item.items()) merged[key] = value;
            mergedItems.push_back(merged);
            mergedByCopy[copyId] = std::move(merged);
        }
    }
    outcome.eligibility["items"] = mergedItems;

    for (Json entry : queue) {
        const auto found = mergedByCopy.find(renewalCopyId(entry));
        const Json merged = found != mergedByCopy.end() ? found->second : Json::object();
        const auto allowedValue = merged.find("allowed");
        const bool allowed = allowedValue != merged.end() && allowedValue->is_boolean() && allowedValue->get<bool>();
        std::string reason = renewalWarnings(merged);
        if (!allowed && reason.empty()) reason = kRenewBlocked;
        entry["renewAllowed"] = allowed;
        entry["renewReason"] = reason;
        if (!allowed) entry["returnSelected"] = false;
        for (const char* key : {"activeTransactionId", "currentDueAt", "renewalDays"}) {
            entry[key] = renewalValue(merged, key, entry, key);
        }
        entry["returnDate"] = renewalValue(merged, "dueAt", entry, "returnDate");
        outcome.queue.push_back(std::move(entry));
    }
    return outcome;
}

std::vector<Json> blockAllRenewals(std::vector<Json> queue) {
    for (Json& entry : queue) {
        entry["renewAllowed"] = false;
        entry["renewReason"] = kRenewBlocked;
        entry["returnSelected"] = false;
    }
    return queue;
}

}  // namespace shelvora::desk_renewal
