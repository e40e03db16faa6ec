#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Circulation rules (features/circulation_manager/domain): the return rules (permitted actions,
// retry key, plain return), the sequential runner with its four steps, the return queue helpers,
// the overdue policy (core/domain/circulation; days counted on the organization calendar's zone,
// fines in minor units; the store and the desk share it) and lookup matching.
// ReturnResolutionSubmitter is the service side of a return run: validation, resolution and the
// process-wide, mutex-guarded table of cloud resolutions whose outcome is unknown, which are only
// ever sent again unchanged (same retry key, payload and prepared resources).
// core/services/copy_resource_preparer plans replacement copy files (streamed SHA-256, opaque
// names, stored-path checks) and copies or uploads them, hashing while it copies so content that
// changed after the check is refused. The dialogs and the page's run live in
// features/circulation_manager/presentation behind CirculationDeskState, the small interface the
// circulation page implements.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

// The rules every step of a return shares: which resolutions a member of staff may choose, the
// transaction id and retry key of a return row, and the plain return of a loan with nothing due.
// A return row is the desk's map of one open loan waiting to be returned.
namespace shelvora {

// The actions offered for the condition, in their fixed order, filtered by the three permission
// flags (collect = invoice and payment, override = circulation override, replacement = collection
// update). The plain return is never offered.
std::vector<ReturnResolutionAction> permittedReturnResolutionActions(bool mayAddReplacementCopy, bool mayCollect,
                                                                     bool mayOverride, ReturnItemCondition condition);

// The first of "activeTransactionId", "activeLoanTransactionId" and "id" that is present (not
// null), as trimmed text; "" when none is. A present empty value does not fall through.
std::string returnRowTransactionId(const nlohmann::ordered_json& row);

// The row's own "returnResolutionIdempotencyKey" when not blank, else "return-" + transaction id,
// else "". The same for every attempt on one loan, so the service can replay its first answer.
std::string returnResolutionIdempotencyKey(const nlohmann::ordered_json& row);

// "lost" and "damaged" by name; any other text is ok.
ReturnItemCondition returnItemConditionFromText(const std::string& text);

// The fine due on the row in minor units: "fineAmountDue" read as a number, 0 when absent or not
// numeric.
long long returnRowFineDueMinor(const nlohmann::ordered_json& row);

// The check-in of a loan in order with nothing due.
ReturnResolutionRequest plainReturnRequest(const nlohmann::ordered_json& row, nlohmann::ordered_json metadata);

}  // namespace shelvora
