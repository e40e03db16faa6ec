#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

namespace shelvora::circulation_permissions {

// Whether the signed-in staff member holds a permission key.
using Holds = std::function<bool(std::string_view key)>;

// Renewing needs "circulation.renew"; settling the renewal's fine needs the keys of its "action"
// ("collect_fine": invoice and payment; "collect_at_return": invoice; "waive", "adjust_deposit",
// "settled_externally": override). StateError with the desk's sentence otherwise.
void requireRenewal(const Holds& holds, const std::optional<nlohmann::ordered_json>& fineResolution);
// Returning needs "circulation.return"; collecting money the invoice and payment keys; waiving
// or adjusting "circulation.override"; accepting a replacement copy "collections.update".
void requireReturnResolution(const Holds& holds, ReturnResolutionAction action);
// Settling a lost loan needs "circulation.return"; "collected" also the invoice and payment keys,
// "waived" and "settled_externally" also "circulation.override" (resolution trimmed, lower case).
void requireLostItemResolution(const Holds& holds, const std::string& resolution);
// Marking a rental or deposit "collected" needs the invoice and payment keys; any other decision
// (a waiver, or setting it back to pending) needs "circulation.override".
void requireChargeDecision(const Holds& holds, const std::string& decision);
// A retry key of 1 to 120 characters after trimming, else "A valid retry key is required.".
void requireRetryKey(const std::string& idempotencyKey);

}  // namespace shelvora::circulation_permissions
