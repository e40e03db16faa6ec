#include "features/circulation_manager/domain/lost_item_rules.h"

#include "core/utils/text.h"
#include "core/domain/circulation/circulation_amounts.h"

namespace shelvora::lost_item_rules {

std::optional<long long> lostAmountMinor(const std::string& text) {
    return circulation_amounts::parseMinorUnits(trim(text));
}

long long lostTotalMinor(const LostItemEntry& entry) {
    return lostAmountMinor(entry.replacementText).value_or(0) + lostAmountMinor(entry.fineText).value_or(0);
}

bool lostAmountFieldRefused(const std::string& text) {
    const auto amount = lostAmountMinor(text);
    return !amount || *amount < 0;
}

bool lostEntryValid(const LostItemEntry& entry) {
    const auto replacement = lostAmountMinor(entry.replacementText);
    const auto fine = lostAmountMinor(entry.fineText);
    if (!replacement || !fine) return false;
    if (*replacement < 0 || *fine < 0) return false;
    if (*replacement > kMaxLostAmountMinor || *fine > kMaxLostAmountMinor) return false;
    if (entry.resolution != "waived" && *replacement + *fine <= 0) return false;
    if (entry.resolution == "collected" && !entry.paymentMethod) return false;
    if (entry.resolution == "settled_externally" && trim(entry.reference).empty()) return false;
    if (entry.resolution != "collected" && trim(entry.reason).empty()) return false;
    return true;
}

std::string LostItemRetryKeys::keyFor(const nlohmann::ordered_json& values, long long nowMicroseconds) {
    std::lock_guard lock(_mutex);
    if (!_values || *_values != values) {
        _values = values;
        _key = "lost-" + _transactionId + "-" + std::to_string(nowMicroseconds);
    }
    return _key;
}

void LostItemRetryKeys::succeeded() {
    std::lock_guard lock(_mutex);
    _values.reset();
    _key.clear();
}

}  // namespace shelvora::lost_item_rules
