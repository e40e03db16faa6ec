#pragma once

#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The lost-item resolution's entry rules and its retry key. Amounts are minor units of the
// organization currency, each within 0 ... 999,999,999.99.
namespace shelvora::lost_item_rules {

inline constexpr long long kMaxLostAmountMinor = 99999999999;

struct LostItemEntry {
    std::string resolution;  // "collected", "settled_externally" or "waived"
    std::string replacementText;
    std::string fineText;
    std::optional<std::string> paymentMethod;
    std::string reference;
    std::string reason;
};

// A typed amount (trimmed) in minor units; nothing when it is not a number.
std::optional<long long> lostAmountMinor(const std::string& text);
// Replacement plus fine, a missing amount counting 0.
long long lostTotalMinor(const LostItemEntry& entry);
// Both amounts numbers within range; above 0 together unless waived; a payment method when
// collected; a reference when settled externally; a reason unless collected.
bool lostEntryValid(const LostItemEntry& entry);
// The field message rule: the amount is not a number or is negative.
bool lostAmountFieldRefused(const std::string& text);

// The idempotency key of one lost-item resolution. A retry after a failure (whose answer may
// have been lost) sends the same key as long as the entered values are the same, so the store
// records the settlement once; changed values are a new request with a new key. Submits come one
// at a time, from workers.
class LostItemRetryKeys {
public:
    explicit LostItemRetryKeys(std::string transactionId) : _transactionId(std::move(transactionId)) {}

    std::string keyFor(const nlohmann::ordered_json& values, long long nowMicroseconds);
    void succeeded();

private:
    std::mutex _mutex;
    std::string _transactionId;
    std::optional<nlohmann::ordered_json> _values;
    std::string _key;
};

}  // namespace shelvora::lost_item_rules
