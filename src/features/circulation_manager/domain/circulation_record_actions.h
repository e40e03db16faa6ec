#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"

// What a row of the circulation records table offers, and the batch actions of the selection
// bar: the service takes at most 100 transactions a call, so a selection goes out in slices and
// the answers are added up before the message is chosen.
namespace shelvora::circulation_records {

using Json = nlohmann::ordered_json;
using HoldsPermission = std::function<bool(std::string_view key)>;

// An open issue or renewal.
bool isActiveLoanRow(const Json& row);
// A row with a borrower.
bool isNotifiableRow(const Json& row);

enum class RecordAction {
    details,
    issueReserved,
    cancelReservation,
    collectRental,
    collectDeposit,
    waiveRental,
    waiveDeposit,
    returnItem,
    renewItem,
    sendNotification,
    checkInFound,
    collectCost,
    settleExternally,
    waiveWriteOff,
};

// The row's menu in order; the exceptions view keeps only details, return and notification.
std::vector<RecordAction> recordRowActions(const Json& row, const std::string& view, const HoldsPermission& holds);
bool isDestructiveRecordAction(RecordAction action);
// "rental" or "deposit" for the charge actions; empty otherwise.
std::string recordActionChargeType(RecordAction action);

// Who may send notifications ("circulation.return" or "collections.update").
bool maySendRecordNotifications(const HoldsPermission& holds);

// The pending charge of a row ("metadata"/"{type}_amount") in minor units; nothing when the
// amount is missing or not a number, so a collection is refused until it is known.
std::optional<long long> recordChargeAmountMinor(const Json& row, const std::string& chargeType);

// The notification dialog's channels: "app" is offered only in cloud mode; every offered channel
// starts ticked. In local mode WhatsApp needs the consent box ticked before anything is sent.
std::vector<std::string> offeredReminderChannels(bool cloud);
bool reminderConsentShown(bool cloud, const std::vector<std::string>& chosen);
bool reminderSendEnabled(bool cloud, const std::vector<std::string>& chosen, bool consentTicked);

inline constexpr std::size_t kRecordsBatchLimit = 100;

// The ids in selection order, 100 a call.
std::vector<std::vector<std::string>> recordBatchSlices(const std::vector<std::string>& ids);

// Answers of the slices added up into one: "success" and "failed" summed, "items" and
// "completedTransactionIds" joined in order.
Json mergeRecordBatchAnswers(const std::vector<Json>& answers);

// Which message a batch of the selection bar ends with.
struct RecordBatchFeedback {
    enum class Kind { failureMessage, partialReturn, renewedOne, returnedOne, returnedAll, renewedAll, counts };
    Kind kind = Kind::counts;
    std::string message;  // the first failed item's message
    int success = 0;
    int failed = 0;
    int remaining = 0;
    bool error = false;
};
// `action` is "return" or "renew"; `selected` the ticked ids, `handled` the rows sent; a failed
// item's message is said in `language`.
RecordBatchFeedback recordBatchFeedback(const std::string& action, std::size_t selected, std::size_t handled,
                                        const Json& answer, AppLanguage language = AppLanguage::English);

// Ids the return batch completed.
std::vector<std::string> completedTransactionIds(const Json& answer);

}  // namespace shelvora::circulation_records
