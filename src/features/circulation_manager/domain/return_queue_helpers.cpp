#include "features/circulation_manager/domain/return_queue_helpers.h"

#include <future>
#include <map>
#include <stdexcept>
#include <utility>

#include "core/models/model_value_readers.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/return_resolution_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kBorrowerLookupsAtOnce = 6;
constexpr const char* kBorrowerUnavailable = "The borrower details could not be loaded.";
constexpr const char* kLoanUnavailable = "The active loan details could not be loaded.";

// The value under the first key that is present and not null, else null.
Json firstPresent(const Json& map, std::initializer_list<const char*> keys) {
    if (!map.is_object()) return Json();
    for (const char* key : keys) {
        const auto found = map.find(key);
        if (found != map.end() && !found->is_null()) return *found;
    }
    return Json();
}

Json firstPresentOr(const Json& map, std::initializer_list<const char*> keys, Json fallback) {
    Json value = firstPresent(map, keys);
    return value.is_null() ? std::move(fallback) : value;
}

std::string queueText(const Json& value) { return model_values::textOf(value); }

// The member's loans: "activeLoanItems", else "activeLoansList" (null when neither is a list).
const Json* memberLoans(const Json& member) {
    if (!member.is_object()) return nullptr;
    for (const char* key : {"activeLoanItems", "activeLoansList"}) {
        const auto found = member.find(key);
        if (found != member.end() && !found->is_null()) return found->is_array() ? &*found : nullptr;
    }
    return nullptr;
}

bool isSelected(const Json& row) {
    const auto found = row.find("returnSelected");
    return found != row.end() && found->is_boolean() && found->get<bool>();
}

// A loan's own transaction id: "activeTransactionId", else "id", as text.
std::string loanTransactionId(const Json& loan) { return queueText(firstPresent(loan, {"activeTransactionId", "id"})); }

}  // namespace

std::vector<Json> activeReturnLoans(const Json& member) {
    std::vector<Json> rows;
    const Json* loans = memberLoans(member);
    if (!loans) return rows;
    for (const Json& loan : *loans) {
        if (!loan.is_object()) continue;
        Json row = loan;
        row["activeTransactionId"] = firstPresent(loan, {"activeTransactionId", "id"});
        row["activeTransactionType"] = firstPresentOr(loan, {"activeTransactionType", "transactionType"}, "issue");
        row["activeStatus"] = firstPresentOr(loan, {"activeStatus", "status"}, "issued");
        row["status"] = firstPresentOr(loan, {"status"}, "issued");
        row["returnSelected"] = false;
        row["renewAllowed"] = nullptr;
        row["renewReason"] = "";
        row["returnCondition"] = firstPresentOr(loan, {"returnCondition"}, "ok");
        row["returnResolutionIdempotencyKey"] = returnResolutionIdempotencyKey(loan);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Json> preserveReturnQueueState(const std::vector<Json>& loans, const std::vector<Json>& previousQueue,
                                           const std::set<std::string>& excludedTransactionIds,
                                           const std::string& selectedCopyId) {
    std::map<std::string, const Json*> previousById;
    for (const Json& row : previousQueue) {
        const std::string id = returnRowTransactionId(row);
        if (!id.empty()) previousById[id] = &row;
    }
    std::vector<Json> queue;
    for (const Json& loan : loans) {
        const std::string id = returnRowTransactionId(loan);
        if (excludedTransactionIds.count(id)) continue;
        const auto previousEntry = previousById.find(id);
        const Json* previous = previousEntry == previousById.end() ? nullptr : previousEntry->second;
        Json row = loan;
        bool selected = false;
        if (previous && isSelected(*previous)) {
            selected = true;
        } else if (!selectedCopyId.empty()) {
            selected = queueText(firstPresent(loan, {"copyId"})) == selectedCopyId;
        }
        row["returnSelected"] = selected;
        Json condition = previous ? firstPresent(*previous, {"returnCondition"}) : Json();
        if (condition.is_null()) condition = firstPresentOr(loan, {"returnCondition"}, "ok");
        row["returnCondition"] = condition;
        row["returnResolutionIdempotencyKey"] = returnResolutionIdempotencyKey(previous ? *previous : loan);
        queue.push_back(std::move(row));
    }
    return queue;
}

std::vector<Json> retainUnresolvedReturnRows(const std::vector<Json>& rows,
                                             const std::set<std::string>& resolvedTransactionIds) {
    std::vector<Json> kept;
    for (const Json& row : rows) {
        const std::string id =
            queueText(firstPresent(row, {"activeTransactionId", "activeLoanTransactionId", "id"}));
        if (!resolvedTransactionIds.count(id)) kept.push_back(row);
    }
    return kept;
}

Json mergeReturnLookupContext(const Json& member, const Json& lookup) {
    const std::string copyId = trim(queueText(firstPresent(lookup, {"copyId"})));
    const std::string loanId = trim(queueText(firstPresent(lookup, {"activeLoanTransactionId", "activeTransactionId"})));
    if (copyId.empty() && loanId.empty()) return member;
    const Json* loans = memberLoans(member);
    if (!loans) return member;

    Json merged = Json::array();
    for (const Json& loan : *loans) {
        if (!loan.is_object()) continue;
        const bool matches = (!copyId.empty() && queueText(firstPresent(loan, {"copyId"})) == copyId) ||
                             (!loanId.empty() && loanTransactionId(loan) == loanId);
        if (!matches) {
            merged.push_back(loan);
            continue;
        }
        Json updated = loan;
        if (lookup.is_object()) {
            for (const auto& [key, value] : lookup.items()) updated[key] = value;
        }
        updated["activeTransactionId"] = firstPresent(lookup, {"activeLoanTransactionId"}).is_null()
                                             ? firstPresent(loan, {"activeTransactionId", "id"})
                                             : lookup["activeLoanTransactionId"];
        updated["activeTransactionType"] = firstPresent(lookup, {"activeLoanTransactionType"}).is_null()
                                               ? firstPresent(loan, {"activeTransactionType", "transactionType"})
                                               : lookup["activeLoanTransactionType"];
        updated["activeStatus"] = firstPresent(lookup, {"activeLoanStatus"}).is_null()
                                      ? firstPresent(loan, {"activeStatus", "status"})
                                      : lookup["activeLoanStatus"];
        merged.push_back(std::move(updated));
    }
    Json result = member;
    result["activeLoanItems"] = std::move(merged);
    return result;
}

Json mergeManagerReturnLookupContext(const Json& recordRow, const Json& loan) {
    const std::string transactionId = trim(queueText(firstPresent(recordRow, {"id", "activeTransactionId"})));
    Json row = recordRow.is_object() ? recordRow : Json::object();
    if (loan.is_object()) {
        for (const auto& [key, value] : loan.items()) row[key] = value;
    }
    row["id"] = transactionId;
    row["activeTransactionId"] = transactionId;
    row["activeLoanTransactionId"] = transactionId;
    row["returnSelected"] = true;

    // A key carried by the record row wins over one carried by the loan.
    Json keySource = loan.is_object() ? loan : Json::object();
    if (recordRow.is_object()) {
        for (const auto& [key, value] : recordRow.items()) keySource[key] = value;
    }
    keySource["id"] = transactionId;
    keySource.erase("activeTransactionId");
    keySource.erase("activeLoanTransactionId");
    row["returnResolutionIdempotencyKey"] = returnResolutionIdempotencyKey(keySource);
    return row;
}

std::vector<Json> hydrateManagerReturnRows(const std::vector<Json>& rows, CirculationService& circulation,
                                           const std::string& tenantId,
                                           const std::optional<std::string>& activeLibraryId) {
    struct BorrowerKey {
        std::string libraryId;
        std::string memberId;
    };
    std::vector<std::string> rowKeys;
    std::vector<std::string> keyOrder;
    std::map<std::string, BorrowerKey> borrowers;
    for (const Json& row : rows) {
        const std::string memberId = trim(queueText(firstPresent(row, {"memberId"})));
        if (memberId.empty()) throw std::runtime_error(kBorrowerUnavailable);
        const Json library = firstPresent(row, {"libraryId"});
        const std::string libraryId = trim(library.is_null() ? activeLibraryId.value_or("") : queueText(library));
        const std::string key = libraryId + "|" + memberId;
        if (borrowers.emplace(key, BorrowerKey{libraryId, memberId}).second) keyOrder.push_back(key);
        rowKeys.push_back(key);
    }

    std::map<std::string, Json> members;
    for (std::size_t start = 0; start < keyOrder.size(); start += kBorrowerLookupsAtOnce) {
        std::vector<std::pair<std::string, std::future<std::vector<Json>>>> round;
        for (std::size_t at = start; at < keyOrder.size() && at < start + kBorrowerLookupsAtOnce; ++at) {
            const BorrowerKey borrower = borrowers[keyOrder[at]];
            round.emplace_back(keyOrder[at], std::async(std::launch::async, [&circulation, tenantId, borrower] {
                                   return circulation.lookupMembers(tenantId, borrower.memberId, borrower.libraryId, 10);
                               }));
        }
        // Every lookup of the round is awaited before any failure is reported.
        std::exception_ptr failure;
        for (auto& [key, future] : round) {
            try {
                const std::vector<Json> found = future.get();
                const std::string& memberId = borrowers[key].memberId;
                for (const Json& member : found) {
                    if (queueText(firstPresent(member, {"memberId"})) == memberId) {
                        members.emplace(key, member);
                        break;
                    }
                }
                if (!members.count(key) && !failure) {
                    failure = std::make_exception_ptr(std::runtime_error(kBorrowerUnavailable));
                }
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
    }

    std::vector<Json> hydrated;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Json& row = rows[index];
        const std::string rowId = trim(queueText(firstPresent(row, {"id"})));
        const Json* loans = memberLoans(members[rowKeys[index]]);
        const Json* loan = nullptr;
        if (loans) {
            for (const Json& candidate : *loans) {
                if (candidate.is_object() && loanTransactionId(candidate) == rowId) {
                    loan = &candidate;
                    break;
                }
            }
        }
        if (!loan) throw std::runtime_error(kLoanUnavailable);
        hydrated.push_back(mergeManagerReturnLookupContext(row, *loan));
    }
    return hydrated;
}

std::string circulationDateDisplay(const Json& value, const std::string& datePattern) {
    const std::string text = trim(queueText(value));
    if (text.empty()) return "-";
    return DateFormatter::formatDateOnly(text, datePattern.empty() ? "d/m/Y" : datePattern);
}

Json successfulReturnReceiptResult(const Json& result) {
    Json reduced = result.is_object() ? result : Json::object();
    Json items = Json::array();
    const auto found = reduced.find("items");
    if (found != reduced.end() && found->is_array()) {
        for (const Json& item : *found) {
            if (item.is_object() && item.value("status", Json()).is_string() && item["status"] == "success") {
                items.push_back(item);
            }
        }
    }
    reduced["items"] = std::move(items);
    reduced["failed"] = 0;
    return reduced;
}

std::string circulationBatchFeedback(const std::string& operation, int succeeded, int failed) {
    if (failed == 0 && succeeded >= 2) {
        if (operation == "issue") return "All selected items have been issued successfully.";
        if (operation == "return") return "All selected items have been returned successfully.";
        if (operation == "renew") return "All selected items have been renewed successfully.";
        if (operation == "reserve") return "All selected items have been reserved successfully.";
    }
    return std::to_string(succeeded) + " completed \u00B7 " + std::to_string(failed) + " failed";
}

}  // namespace shelvora
