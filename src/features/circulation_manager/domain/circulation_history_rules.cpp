#include "features/circulation_manager/domain/circulation_history_rules.h"

#include <algorithm>
#include <cmath>

#include "core/localization/circulation_records_texts.h"
#include "core/models/model_value_readers.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/circulation_row_text.h"

namespace shelvora::circulation_history {

namespace {

std::string historyUnderscoresAsBlanks(std::string_view text) {
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return shown;
}

}  // namespace

const std::vector<std::string>& historyEventTypes() {
    static const std::vector<std::string> kTypes = {
        "all", "issue", "return", "return_lost_resolved", "return_damaged_resolved", "renew", "reserve",
        "reservation_ready", "reservation_fulfilled", "expire", "fine", "fine_payment", "lost_item_collected",
        "lost_item_settled_externally", "lost_item_waived", "rental_pending", "rental_collected", "rental_waived",
        "deposit_pending", "deposit_collected", "deposit_waived", "cancel"};
    return kTypes;
}

EventLabel historyEventLabel(std::string_view eventType) {
    if (eventType == "return_lost_resolved") return {"Return Lost Resolved", true};
    if (eventType == "return_damaged_resolved") return {"Return Damaged Resolved", true};
    if (eventType == "lost_item_collected") return {"Lost item cost collected", true};
    if (eventType == "lost_item_settled_externally") return {"Lost item settled externally", true};
    if (eventType == "lost_item_waived") return {"Lost item cost waived", true};
    if (eventType.empty()) return {"-", false};
    return {historyUnderscoresAsBlanks(eventType), false};
}

std::string_view historyEventFilterLabel(std::string_view eventType, const CirculationRecordsTexts& t) {
    static const std::pair<const char*, std::string_view CirculationRecordsTexts::*> kLabels[] = {
        {"all", &CirculationRecordsTexts::eventAll},
        {"issue", &CirculationRecordsTexts::eventIssue},
        {"return", &CirculationRecordsTexts::eventReturn},
        {"return_lost_resolved", &CirculationRecordsTexts::eventReturnLostResolved},
        {"return_damaged_resolved", &CirculationRecordsTexts::eventReturnDamagedResolved},
        {"renew", &CirculationRecordsTexts::eventRenew},
        {"reserve", &CirculationRecordsTexts::eventReserve},
        {"reservation_ready", &CirculationRecordsTexts::eventReservationReady},
        {"reservation_fulfilled", &CirculationRecordsTexts::eventReservationFulfilled},
        {"expire", &CirculationRecordsTexts::eventExpire},
        {"fine", &CirculationRecordsTexts::eventFine},
        {"fine_payment", &CirculationRecordsTexts::eventFinePayment},
        {"lost_item_collected", &CirculationRecordsTexts::eventLostCollected},
        {"lost_item_settled_externally", &CirculationRecordsTexts::eventLostSettled},
        {"lost_item_waived", &CirculationRecordsTexts::eventLostWaived},
        {"rental_pending", &CirculationRecordsTexts::eventRentalPending},
        {"rental_collected", &CirculationRecordsTexts::eventRentalCollected},
        {"rental_waived", &CirculationRecordsTexts::eventRentalWaived},
        {"deposit_pending", &CirculationRecordsTexts::eventDepositPending},
        {"deposit_collected", &CirculationRecordsTexts::eventDepositCollected},
        {"deposit_waived", &CirculationRecordsTexts::eventDepositWaived},
        {"cancel", &CirculationRecordsTexts::eventCancel}};
    for (const auto& [key, member] : kLabels) {
        if (eventType == key) return t.*member;
    }
    return {};
}

std::string historyEventText(std::string_view eventType, const CirculationRecordsTexts& texts) {
    if (const std::string_view label = historyEventFilterLabel(eventType, texts); !label.empty() && eventType != "all") {
        return std::string(label);
    }
    return historyEventLabel(eventType).text;
}

std::string historyStatusText(std::string_view status, const CirculationRecordsTexts& t) {
    static const std::pair<const char*, std::string_view CirculationRecordsTexts::*> kLabels[] = {
        {"issued", &CirculationRecordsTexts::statusIssued},
        {"renewed", &CirculationRecordsTexts::statusRenewed},
        {"returned", &CirculationRecordsTexts::statusReturned},
        {"reserved", &CirculationRecordsTexts::statusReserved},
        {"ready", &CirculationRecordsTexts::statusReady},
        {"ready_for_pickup", &CirculationRecordsTexts::statusReady},
        {"fulfilled", &CirculationRecordsTexts::eventReservationFulfilled},
        {"expired", &CirculationRecordsTexts::eventExpire},
        {"cancelled", &CirculationRecordsTexts::eventCancel},
        {"overdue", &CirculationRecordsTexts::statusOverdue},
        {"lost", &CirculationRecordsTexts::statusLost},
        {"damaged", &CirculationRecordsTexts::statusDamaged},
        {"blocked", &CirculationRecordsTexts::statusBlocked},
        {"missing", &CirculationRecordsTexts::statusMissing}};
    const std::string key = toLowerAscii(trim(status));
    for (const auto& [name, member] : kLabels) {
        if (key == name) return std::string(t.*member);
    }
    return historyPillLabel(status);
}

PillTone historyPillTone(std::string_view key) {
    const std::string lower = toLowerAscii(key);
    const auto is = [&lower](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&lower](const char* k) { return lower == k; });
    };
    if (is({"issue", "issued", "active"})) return PillTone::blue;
    if (is({"return", "returned", "return_lost_resolved", "return_damaged_resolved", "reservation_fulfilled"})) {
        return PillTone::green;
    }
    if (is({"renew", "renewed", "rental_waived", "deposit_waived"})) return PillTone::violet;
    if (is({"reserve", "reservation_ready", "ready_for_pickup"})) return PillTone::amber;
    if (is({"cancel", "cancelled", "expired", "overdue"})) return PillTone::red;
    return PillTone::neutral;
}

PillColours historyPillColours(PillTone tone) {
    switch (tone) {
        case PillTone::blue: return {0xDBEAFE, 0x1D4ED8};
        case PillTone::green: return {0xD1FAE5, 0x047857};
        case PillTone::violet: return {0xEDE9FE, 0x6D28D9};
        case PillTone::amber: return {0xFEF3C7, 0xB45309};
        case PillTone::red: return {0xFEE2E2, 0xB91C1C};
        case PillTone::neutral: break;
    }
    return {0xF1F5F9, 0x475569};
}

std::string historyPillLabel(std::string_view label) { return historyUnderscoresAsBlanks(label); }

const std::vector<HistoryTile>& historyTiles() {
    static const std::vector<HistoryTile> kTiles = {
        {"issuedToday", 0x2196F3, false},       {"returnedToday", 0x4CAF50, false},
        {"activeLoans", 0x673AB7, false},       {"overdue", 0xF44336, false},
        {"reservations", 0xFF9800, false},      {"referenceIssued", 0xFFC107, false},
        {"finesCollectedToday", 0x009688, true}, {"lostItems", 0xFF5252, false},
        {"damagedItems", 0xFFAB40, false}};
    return kTiles;
}

int historyTilesPerLine(int width) {
    if (width >= 1200) return 7;
    if (width >= 760) return 4;
    if (width >= 480) return 2;
    return 1;
}

std::string historyFirstText(const Json& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string text = circulationRowText(row, key);
        if (!text.empty()) return text;
    }
    return "-";
}

std::string historyDateTime(const Json& value, std::string_view timezone, std::string_view datePattern,
                            std::string_view timePattern) {
    const std::string text = value.is_null() ? std::string() : model_values::textOf(value);
    if (trim(text).empty()) return "-";
    const auto reading = DateFormatter::readIsoTimestamp(text);
    if (!reading) return text;
    return DateFormatter::formatDateTimeWithSettings(reading->instant, datePattern.empty() ? "Y-m-d" : datePattern,
                                                     timePattern.empty() ? "H:i" : timePattern, timezone);
}

std::string historyDateOnly(const Json& value, std::string_view datePattern) {
    const std::string text = value.is_null() ? std::string() : trim(model_values::textOf(value));
    if (text.empty()) return "-";
    return DateFormatter::formatDateOnly(text, datePattern.empty() ? "Y-m-d" : datePattern);
}

TwoLines historyTwoLines(const std::string& primary, const std::string& secondary) {
    TwoLines lines;
    lines.primary = trim(primary).empty() ? "-" : trim(primary);
    const std::string second = trim(secondary);
    if (!second.empty() && second != lines.primary) lines.secondary = second;
    return lines;
}

int historyScrollTarget(ScrollKey key, int current, int maximum, int visibleWidth, bool rightToLeft) {
    const int limit = std::max(maximum, 0);
    int step = std::max(static_cast<int>(std::lround(visibleWidth * 0.42)), 160);
    if (rightToLeft) step = -step;
    int target = current;
    switch (key) {
        case ScrollKey::right: target = current + step; break;
        case ScrollKey::left: target = current - step; break;
        case ScrollKey::home: target = 0; break;
        case ScrollKey::end: target = limit; break;
    }
    return std::clamp(target, 0, limit);
}

}  // namespace shelvora::circulation_history
