#include "features/circulation_manager/domain/desk_queue_rules.h"

#include <algorithm>
#include <set>
#include <re2/re2.h>

#include "core/errors/refusal_fields.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/error_text.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/circulation_item_state.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"

namespace shelvora::desk_queue {
namespace {

const std::set<std::string> kQueueIssuableStatuses = {"available", "in_stock",       "ready",             "active",
                                                 "reference", "reference_only", "reading_room_only", "not_for_loan"};
const std::set<std::string> kQueueOnLoanStatuses = {"issued", "issue", "renewal", "unavailable", "under_repair", "repair"};

// Keys admission adds to a lookup record.
const char* const kQueueAdmissionKeys[] = {"returnDate", "readingRoomOnly", "specialApprovalReason", "reservationOnly",
                                      "queueMessage"};

bool queueFlag(const Json& row, const char* key) {
    const auto found = row.find(key);
    return found != row.end() && found->is_boolean() && found->get<bool>();
}

bool queueHasValue(const Json& row, const char* key) {
    const auto found = row.find(key);
    return found != row.end() && !found->is_null();
}

Admission queueRefusal(Note note, std::string detail = {}) {
    Admission answer;
    answer.step = Step::refuse;
    answer.note = note;
    answer.detail = std::move(detail);
    return answer;
}

Admission queueEntry(Json entry, Note note = Note::none) {
    Admission answer;
    answer.step = Step::queue;
    answer.note = note;
    answer.entry = std::move(entry);
    return answer;
}

bool queueHoldsCopy(const std::vector<Json>& queue, const std::string& copyId) {
    return std::any_of(queue.begin(), queue.end(),
                       [&](const Json& entry) { return circulationRowText(entry, "copyId") == copyId; });
}

// Duplicate and size: the checks every admission repeats when it commits.
std::optional<Admission> queueRoomCheck(const Json& item, const std::vector<Json>& queue, bool ignoreDuplicates) {
    const std::string copyId = circulationRowText(item, "copyId");
    if (copyId.empty()) {
        Admission ignored;
        ignored.step = Step::ignore;
        return ignored;
    }
    if (queueHoldsCopy(queue, copyId)) {
        if (ignoreDuplicates) {
            Admission ignored;
            ignored.step = Step::ignore;
            return ignored;
        }
        return queueRefusal(Note::alreadyQueued);
    }
    if (queue.size() >= kMaxQueueItems) return queueRefusal(Note::queueFull, std::to_string(kMaxQueueItems));
    return std::nullopt;
}

Json queueReservationEntry(const Json& item) {
    Json entry = item;
    entry["reservationOnly"] = true;
    return entry;
}

}  // namespace

namespace {

// One warning of a preview in `language`, by the code at its place in `codes`.
std::string localizedWarning(AppLanguage language, const Json& codes, std::size_t index, std::string text) {
    const bool coded = codes.is_array() && index < codes.size() && codes[index].is_string();
    return localizedRefusalText(language, coded ? codes[index].get_ref<const std::string&>() : std::string_view(), {},
                                std::move(text));
}

}  // namespace

std::string joinedWarnings(const Json& previewItem, AppLanguage language) {
    std::string joined;
    if (!previewItem.is_object()) return joined;
    const auto found = previewItem.find("warnings");
    if (found == previewItem.end() || !found->is_array()) return joined;
    const auto codes = previewItem.find("warningCodes");
    const Json noCodes;
    for (std::size_t index = 0; index < found->size(); ++index) {
        const Json& warning = (*found)[index];
        std::string text = trim(warning.is_string() ? warning.get<std::string>() : warning.dump());
        if (text.empty()) continue;
        text = localizedWarning(language, codes == previewItem.end() ? noCodes : *codes, index, std::move(text));
        if (!joined.empty()) joined += " \xC2\xB7 ";
        joined += text;
    }
    return joined;
}

namespace {

std::optional<long long> queueWholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) return static_cast<long long>(value.get<unsigned long long>());
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (text.empty() || !std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(),
                                         [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        try {
            return std::stoll(text);
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string titleId(const Json& item) {
    std::string id = circulationRowText(item, "catalogId");
    return id.empty() ? circulationRowText(item, "libraryCatalogId") : id;
}

Admission checkBeforePreview(const Json& item, const std::vector<Json>& queue, const Json* member,
                             const std::string& mode, bool ignoreDuplicates) {
    if (auto stop = queueRoomCheck(item, queue, ignoreDuplicates)) return *stop;
    if (!member) return queueRefusal(Note::selectMember);
    const std::string title = titleId(item);
    if (mode == "reserve") {
        if (title.empty()) return queueRefusal(Note::notLinkedToTitle);
        const bool titleQueued = std::any_of(queue.begin(), queue.end(),
                                             [&](const Json& entry) { return titleId(entry) == title; });
        if (titleQueued) {
            Admission ignored;
            ignored.step = Step::ignore;
            return ignored;
        }
        return queueEntry(queueReservationEntry(item));
    }

    const std::string status = desk_status::normalizedStatus(item);
    const bool hasTransaction = queueHasValue(item, "activeTransactionId") || queueHasValue(item, "activeTransactionType");
    const bool unavailable = hasTransaction || !kQueueIssuableStatuses.count(status);
    if (!unavailable) {
        Admission ask;
        ask.step = Step::preview;
        return ask;
    }
    if (queueHasValue(item, "activeLoanTransactionType") || kQueueOnLoanStatuses.count(status)) {
        const std::string borrower = circulationRowText(item, "borrowerMemberId");
        if (!borrower.empty() && borrower == circulationRowText(*member, "memberId")) {
            return queueRefusal(Note::alreadyIssuedToMember);
        }
        if (std::any_of(queue.begin(), queue.end(), [](const Json& e) { return !queueFlag(e, "reservationOnly"); })) {
            return queueRefusal(Note::completeIssueQueueFirst);
        }
        const bool titleQueued = std::any_of(queue.begin(), queue.end(), [&](const Json& entry) {
            return queueFlag(entry, "reservationOnly") && titleId(entry) == title;
        });
        if (titleQueued) {
            Admission noted;
            noted.step = Step::ignore;
            noted.note = Note::titleReservationOffered;
            return noted;
        }
        return queueEntry(queueReservationEntry(item), Note::titleReservationOffered);
    }
    if (hasTransaction) return queueRefusal(Note::activeCirculation);
    std::string shown = status;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return queueRefusal(Note::statusRefused, shown);
}

Admission judgePreview(const Json& item, const Json& previewAnswer, const std::vector<Json>& queue,
                       bool mayOverride, const std::optional<std::string>& approvalReason) {
    if (!previewAnswer.is_object() || !previewAnswer.contains("items") || !previewAnswer["items"].is_array()) {
        throw std::runtime_error("the policy preview has no items");
    }
    const Json& items = previewAnswer["items"];
    if (items.empty() || !items.front().is_object()) return queueRefusal(Note::cannotIssue);
    const Json& previewItem = items.front();
    if (!queueFlag(previewItem, "allowed")) {
        if (!queueFlag(previewItem, "specialApprovalRequired")) {
            if (circulationRowText(previewItem, "lendingRestriction") == "reference_only") {
                return queueRefusal(Note::referenceOnly);
            }
            std::string warning = joinedWarnings(previewItem);
            return warning.empty() ? queueRefusal(Note::cannotIssue) : queueRefusal(Note::policyWarning, warning);
        }
        if (!mayOverride) return queueRefusal(Note::needsSpecialApproval);
        if (!approvalReason) {
            Admission ask;
            ask.step = Step::approve;
            return ask;
        }
    }
    if (auto stop = queueRoomCheck(item, queue, false)) return *stop;
    const auto limitValue = previewItem.find("sameTitleActiveCopyLimit");
    if (limitValue != previewItem.end()) {
        if (const auto limit = queueWholeNumber(*limitValue)) {
            const std::string title = titleId(item);
            const auto queued = std::count_if(queue.begin(), queue.end(),
                                              [&](const Json& entry) { return titleId(entry) == title; });
            if (queued >= *limit) {
                return *limit == 1 ? queueRefusal(Note::sameTitleQueued)
                                   : queueRefusal(Note::sameTitleLimitReached, std::to_string(*limit));
            }
        }
    }
    Json entry = item;
    const auto due = previewItem.find("dueAt");
    entry["returnDate"] = due == previewItem.end() ? Json() : *due;
    entry["readingRoomOnly"] = queueFlag(previewItem, "readingRoomOnly");
    entry["specialApprovalReason"] = queueFlag(previewItem, "allowed") || !approvalReason ? Json() : Json(*approvalReason);
    return queueEntry(std::move(entry));
}

bool AdmissionLine::offer(Json item) {
    if (_running) {
        _waiting.push_back(std::move(item));
        return false;
    }
    _running = true;
    return true;
}

std::optional<Json> AdmissionLine::finished() {
    if (_waiting.empty()) {
        _running = false;
        return std::nullopt;
    }
    Json next = std::move(_waiting.front());
    _waiting.pop_front();
    return next;
}

void AdmissionLine::clear() { _waiting.clear(); }

std::vector<Json> recordsToReadmit(const std::vector<Json>& queue) {
    std::vector<Json> records;
    records.reserve(queue.size());
    for (Json record : queue) {
        for (const char* key : kQueueAdmissionKeys) record.erase(key);
        records.push_back(std::move(record));
    }
    return records;
}

EntryState entryState(const Json& entry, const std::string& mode) {
    const auto blocked = [](EntryReason kind, std::string reason, std::string detail = {}) {
        EntryState state;
        state.ready = false;
        state.tone = "danger";
        state.label = "Blocked";
        state.reason = std::move(reason);
        state.reasonKind = kind;
        state.reasonDetail = std::move(detail);
        return state;
    };
    if (mode == "reserve") {
        return titleId(entry).empty()
                   ? blocked(EntryReason::NotLinkedToTitle, "This item is not linked to a catalogue title.")
                   : EntryState{};
    }
    if (mode == "renew" && !queueFlag(entry, "renewAllowed")) {
        const std::string reason = circulationRowText(entry, "renewReason");
        return blocked(EntryReason::RenewalRefused, reason.empty() ? "Blocked" : reason, reason);
    }
    const bool onLoan = circulationItemHasActiveLoan(entry);
    if ((mode == "return" || mode == "renew") && !onLoan) {
        return blocked(EntryReason::NoActiveLoan, "No active loan found for this item.");
    }
    if (mode == "issue" && onLoan) return blocked(EntryReason::AlreadyOnLoan, "This item is already on loan.");
    std::string status = circulationRowText(entry, "activeStatus");
    if (status.empty()) status = circulationRowText(entry, "status");
    const std::string lowered = toLowerAscii(status);
    static const re2::RE2 refused("repair|lost|damaged|withdrawn|blocked|unavailable|reference[_ -]?only");
    static const re2::RE2 usual("available|ready|active|issued|loan|reserved");
    if (re2::RE2::PartialMatch(lowered, refused)) {
        return blocked(EntryReason::StatusRefused, "Item status is " + status + ".", status);
    }
    if (!status.empty() && !re2::RE2::PartialMatch(lowered, usual)) {
        EntryState state;
        state.tone = "warning";
        state.label = "Warning";
        state.reason = "Check item status: " + status + ".";
        state.reasonKind = EntryReason::CheckStatus;
        state.reasonDetail = status;
        return state;
    }
    return {};
}

std::vector<Json> tickAll(std::vector<Json> queue, const std::string& mode, bool on) {
    if (mode != "return" && mode != "renew") return queue;
    for (Json& entry : queue) entry["returnSelected"] = on && (mode == "return" || queueFlag(entry, "renewAllowed"));
    return queue;
}

Stats queueStats(const std::vector<Json>& queue, const std::string& mode) {
    const bool ticked = mode == "return" || mode == "renew";
    Stats stats;
    for (const Json& entry : queue) {
        if (ticked && !queueFlag(entry, "returnSelected")) continue;
        const EntryState state = entryState(entry, mode);
        ++stats.total;
        if (state.ready) {
            ++stats.ready;
        } else {
            ++stats.blocked;
        }
        if (state.tone == "warning") ++stats.warnings;
    }
    return stats;
}

Outcome batchOutcome(const Json& answer, std::size_t sentCount, AppLanguage language) {
    Outcome outcome;
    const auto count = [&](const char* key) {
        if (!answer.is_object() || !answer.contains(key)) return 0;
        const auto value = queueWholeNumber(answer[key]);
        return value ? static_cast<int>(*value) : 0;
    };
    outcome.success = count("success");
    outcome.failed = count("failed");
    bool anyFailedItem = false;
    if (answer.is_object() && answer.contains("items") && answer["items"].is_array()) {
        for (const Json& item : answer["items"]) {
            if (!item.is_object() || circulationRowText(item, "status") != "failed") continue;
            anyFailedItem = true;
            // The service words a refusal "Bad state: <sentence>"; the desk shows the sentence.
            if (outcome.failureMessage.empty()) {
                const std::string message = withoutErrorKindLabel(circulationRowText(item, "message"));
                outcome.failureMessage =
                    message.empty() ? message
                                    : localizedRefusalText(language, circulationRowText(item, "code"),
                                                           refusalValuesAt(item), message);
            }
        }
    }
    outcome.error = outcome.failed > 0 || anyFailedItem;
    outcome.singleSuccess = sentCount == 1 && outcome.success == 1 && !outcome.error;
    return outcome;
}

std::vector<Json> keepUnfinished(const std::vector<Json>& queue, const Json& answer, const std::string& idKey,
                                 const std::vector<std::string>& entryIdKeys) {
    const auto entryId = [&](const Json& entry) {
        if (entryIdKeys.empty()) return circulationRowText(entry, idKey.c_str());
        for (const std::string& key : entryIdKeys) {
            std::string id = circulationRowText(entry, key.c_str());
            if (!id.empty()) return id;
        }
        return std::string();
    };
    std::set<std::string> done;
    std::vector<std::pair<std::string, std::string>> failures;
    if (answer.is_object() && answer.contains("items") && answer["items"].is_array()) {
        for (const Json& item : answer["items"]) {
            if (!item.is_object()) continue;
            const std::string id = circulationRowText(item, idKey.c_str());
            if (circulationRowText(item, "status") == "failed") {
                failures.emplace_back(id, withoutErrorKindLabel(circulationRowText(item, "message")));
            } else if (!id.empty()) {
                done.insert(id);
            }
        }
    }
    std::vector<Json> kept;
    for (const Json& entry : queue) {
        const std::string id = entryId(entry);
        if (done.count(id)) continue;
        Json row = entry;
        for (const auto& [failedId, message] : failures) {
            if (failedId == id) row["queueMessage"] = message;
        }
        kept.push_back(std::move(row));
    }
    return kept;
}

double amountDue(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return 0;
    const std::string text = trim(value.get<std::string>());
    if (const auto whole = queueWholeNumber(Json(text))) return static_cast<double>(*whole);
    try {
        std::size_t used = 0;
        const double parsed = std::stod(text, &used);
        return used == text.size() ? parsed : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace shelvora::desk_queue
