#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"

namespace shelvora::desk_queue {

using Json = nlohmann::ordered_json;

// The service handles at most this many ids per batch, so the queue stops there.
constexpr std::size_t kMaxQueueItems = 100;

// Why an item was not (or not simply) admitted; the page turns each into a catalogue text.
enum class Note {
    none,
    selectMember,
    alreadyQueued,
    queueFull,
    notLinkedToTitle,
    alreadyIssuedToMember,
    completeIssueQueueFirst,
    titleReservationOffered,
    activeCirculation,
    statusRefused,  // detail: the status, "_" shown as blanks
    cannotIssue,
    policyWarning,  // detail: the policy's own text
    referenceOnly,
    needsSpecialApproval,
    sameTitleQueued,        // the limit is one copy
    sameTitleLimitReached,  // detail: the limit
};

enum class Step {
    refuse,    // show the note, queue nothing
    ignore,    // nothing at all (a duplicate scan the desk is told to ignore)
    preview,   // ask the circulation policy before queueing
    approve,   // the policy allows it with a special-approval reason
    queue,     // append `entry`
};

struct Admission {
    Step step = Step::refuse;
    Note note = Note::none;
    std::string detail;
    Json entry;  // for Step::queue
};

// The copy's title ("catalogId", else "libraryCatalogId").
std::string titleId(const Json& item);

// The checks made before the policy is asked, in issue and reserve mode: copy id, duplicates,
// the queue limit, the member and the copy's own state. In reserve mode (and the issue-mode
// title-reservation fallback) the answer is already the entry to queue.
Admission checkBeforePreview(const Json& item, const std::vector<Json>& queue, const Json* member,
                             const std::string& mode, bool ignoreDuplicates);

// The policy preview's answer for one copy: admit, ask for approval, or refuse. The queue is
// looked at again (duplicate, size, same-title limit) because it is the state at the answer.
// `approvalReason` is the reason already given (step approve answered once).
Admission judgePreview(const Json& item, const Json& previewAnswer, const std::vector<Json>& queue,
                       bool mayOverride, const std::optional<std::string>& approvalReason);

// The policy item's non-blank warnings joined with " · ", each said in `language` (by the code the
// preview gives it in "warningCodes", else by its sentence).
std::string joinedWarnings(const Json& previewItem, AppLanguage language = AppLanguage::English);

// Scans waiting for admission: one admission at a time, in arrival order.
class AdmissionLine {
public:
    // True when the item may start now; otherwise it waits its turn.
    bool offer(Json item);
    // The running admission ended: the next waiting item, if any (it is now running).
    std::optional<Json> finished();
    bool running() const { return _running; }
    std::size_t waiting() const { return _waiting.size(); }
    void clear();

private:
    bool _running = false;
    std::deque<Json> _waiting;
};

// The lookup records behind the issue-mode entries, without what admission added, so that they
// can be admitted again for another member.
std::vector<Json> recordsToReadmit(const std::vector<Json>& queue);

// Readiness of one entry in a desk mode.
// Why an entry is not ready, for the screen's own wording; `reason` keeps the English sentence.
enum class EntryReason { None, NotLinkedToTitle, RenewalRefused, NoActiveLoan, AlreadyOnLoan, StatusRefused, CheckStatus };

struct EntryState {
    bool ready = true;
    std::string tone = "normal";  // "normal", "warning", "danger"
    std::string label = "Ready";  // "Ready", "Warning", "Blocked"
    std::string reason;
    EntryReason reasonKind = EntryReason::None;
    // The item's status for the status reasons; the service's words for a refused renewal.
    std::string reasonDetail;
};
EntryState entryState(const Json& entry, const std::string& mode);

// The queue after the select-all box: on ticks every entry in return mode and, in renew mode,
// exactly the entries the policy lets renew; off unticks all. Other modes have no ticks.
std::vector<Json> tickAll(std::vector<Json> queue, const std::string& mode, bool on);

struct Stats {
    int total = 0;
    int ready = 0;
    int blocked = 0;
    int warnings = 0;
};
// In return and renew modes only ticked rows count.
Stats queueStats(const std::vector<Json>& queue, const std::string& mode);

// The outcome of a batch answer.
struct Outcome {
    int success = 0;
    int failed = 0;
    // The first failed item's message, in the language asked for (by its code, else its sentence);
    // empty when none carried one.
    std::string failureMessage;
    // Any failure at all is an error, with or without a message.
    bool error = false;
    // Exactly one row sent and it succeeded.
    bool singleSuccess = false;
};
Outcome batchOutcome(const Json& answer, std::size_t sentCount, AppLanguage language = AppLanguage::English);

// The queue after a batch answer: entries the service completed leave; failed ones stay with
// their message in "queueMessage". `idKey` names the id in the answer's items ("copyId",
// "transactionId"); an entry's id is the first non-empty of `entryIdKeys` (default: `idKey`).
std::vector<Json> keepUnfinished(const std::vector<Json>& queue, const Json& answer, const std::string& idKey,
                                 const std::vector<std::string>& entryIdKeys = {});

// An outstanding amount given as a number or as text ("12", "12.50"); anything else is 0.
double amountDue(const Json& value);

}  // namespace shelvora::desk_queue
