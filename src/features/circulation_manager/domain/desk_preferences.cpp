#include "features/circulation_manager/domain/desk_preferences.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The settings the page keeps in fields of their own, in their stored order. The five texts
// are among them.
const char* const kDeskFieldSlots[] = {
    "exactScan", "keepFocus", "autoReturn", "showMemberPhoto", "showItemCover", "showMemberMetrics",
    "showPreviousLoans", "showCharges", "showActiveMembers", "showInactiveMembers", "showExpiredMembers",
    "showBlockedMembers", "showAvailableItems", "showIssuedItems", "showReferenceItems", "showOtherItems",
    "printTransactionMemo", "sendEmailNotification", "sendAppNotification", "sendSmsNotification",
    "sendWhatsAppNotification", "sendTelegramNotification", "printerTarget", "issueSlipTemplate",
    "returnSlipTemplate", "renewSlipTemplate", "reserveSlipTemplate", "autoClearMemberSearch",
    "ignoreDuplicateMemberScan", "memberSuccessSound", "memberErrorSound", "searchMemberByName",
    "searchMemberById", "searchMemberByCard", "searchMemberByRfid", "searchMemberByMobile",
    "searchMemberByEmail", "showMembershipExpiry", "showMemberRemarks", "warnMemberOverdue", "warnMemberFine",
    "warnExpiredMembership", "warnBlockedMember", "showCurrentLoans", "showBorrowingHistory", "showFineHistory",
};

// The switch map of the page, in its order (keys shared with the fields included).
const char* const kDeskMapOrder[] = {
    "printTransactionMemo", "keepFocus", "exactScan", "searchMemberByName", "searchMemberById",
    "searchMemberByCard", "searchMemberByRfid", "searchMemberByMobile", "searchMemberByEmail", "showMemberPhoto",
    "showMemberMetrics", "showCharges", "showCurrentLoans", "showReservations", "showMembershipExpiry",
    "showMemberClassSection", "showMemberProgramSemester", "showMemberRemarks", "warnExpiredMembership",
    "warnBlockedMember", "showItemCover", "showActiveMembers", "showInactiveMembers", "showExpiredMembers",
    "showBlockedMembers", "showAvailableItems", "showIssuedItems", "showReferenceItems",
    "globalIgnoreDuplicateScans", "globalSuccessSound", "globalErrorSound", "autoClearAfterTransaction",
    "fastScanMode", "allowKeyboardShortcuts", "confirmBeforeIssue", "confirmBeforeReturn", "confirmBeforeRenew",
    "confirmBeforeReserve", "autoPrintReceipt", "emailReceipt", "messageReceipt", "warnBorrowingLimitReached",
    "openRenewPopupForExpired", "searchItemByBarcode", "searchItemByRfid", "searchItemByAccession",
    "searchItemByCallNumber", "searchItemByTitle", "searchItemByIdentifier", "showItemCallNumber",
    "showItemBorrower", "showItemShelf", "showItemCollection", "showRentalWarning", "showDepositWarning",
    "warnItemReserved", "warnItemDamaged", "warnItemMissing", "includeStudentMembers", "includeFacultyMembers",
    "includeStaffMembers", "includeVisitorMembers", "resultShowMemberPhotos", "resultShowMemberEmail",
    "resultShowMemberPhone", "resultShowMemberDepartment", "includeReservedItems", "includeMissingItems",
    "includeLostItems", "includeDigitalItems", "includeRareBooks", "includeJournals", "resultShowItemCover",
    "resultShowAccession", "resultShowBarcode", "resultShowShelf",
};

// Every switch is on by default except these.
const std::set<std::string, std::less<>> kDeskSwitchesOffByDefault = {
    "exactScan", "searchMemberByName", "showMemberClassSection", "showMemberProgramSemester", "autoReturn",
    "printTransactionMemo", "autoPrintReceipt", "emailReceipt", "messageReceipt", "confirmBeforeIssue",
    "confirmBeforeReturn", "confirmBeforeRenew", "confirmBeforeReserve", "sendEmailNotification",
    "sendAppNotification", "sendSmsNotification", "sendWhatsAppNotification", "sendTelegramNotification",
};

const std::vector<std::pair<std::string, std::string>> kDeskTextDefaults = {
    {"printerTarget", "system_default"},  {"issueSlipTemplate", "thermal_60"},
    {"returnSlipTemplate", "thermal_60"}, {"renewSlipTemplate", "thermal_60"},
    {"reserveSlipTemplate", "thermal_60"},
};

bool isDeskTextKey(std::string_view key) {
    return std::any_of(kDeskTextDefaults.begin(), kDeskTextDefaults.end(),
                       [&](const auto& entry) { return entry.first == key; });
}

}  // namespace

const std::vector<std::string>& DeskPreferences::deskModes() {
    static const std::vector<std::string> kModes = {"issue", "return", "renew", "reserve"};
    return kModes;
}

const std::vector<std::pair<std::string, bool>>& DeskPreferences::switchDefaults() {
    static const std::vector<std::pair<std::string, bool>> kDefaults = [] {
        std::vector<std::pair<std::string, bool>> all;
        std::set<std::string> seen;
        const auto add = [&](const char* key) {
            if (isDeskTextKey(key) || !seen.insert(key).second) return;
            all.emplace_back(key, !kDeskSwitchesOffByDefault.contains(std::string_view(key)));
        };
        for (const char* key : kDeskFieldSlots) add(key);
        for (const char* key : kDeskMapOrder) add(key);
        return all;
    }();
    return kDefaults;
}

const std::vector<std::string>& DeskPreferences::textKeys() {
    static const std::vector<std::string> kKeys = [] {
        std::vector<std::string> keys;
        for (const auto& entry : kDeskTextDefaults) keys.push_back(entry.first);
        return keys;
    }();
    return kKeys;
}

DeskPreferences::DeskPreferences() { reset(); }

void DeskPreferences::setMode(const std::string& mode) {
    const auto& modes = deskModes();
    if (std::find(modes.begin(), modes.end(), mode) != modes.end()) _mode = mode;
}

bool DeskPreferences::isOn(std::string_view key) const {
    const auto found = _switches.find(key);
    return found == _switches.end() || found->second;
}

void DeskPreferences::set(const std::string& key, bool on) {
    if (auto found = _switches.find(key); found != _switches.end()) found->second = on;
}

std::string DeskPreferences::text(std::string_view key) const {
    const auto found = _texts.find(key);
    return found == _texts.end() ? std::string() : found->second;
}

void DeskPreferences::setText(const std::string& key, const std::string& value) {
    if (value.empty()) return;
    if (auto found = _texts.find(key); found != _texts.end()) found->second = value;
}

void DeskPreferences::apply(const Json& stored) {
    if (!stored.is_object()) return;
    for (auto& [key, value] : _switches) {
        const auto found = stored.find(key);
        if (found != stored.end() && found->is_boolean()) value = found->get<bool>();
    }
    const auto memo = stored.find("printTransactionMemo");
    const auto legacy = stored.find("printTransactionSlip");
    if ((memo == stored.end() || !memo->is_boolean()) && legacy != stored.end() && legacy->is_boolean() &&
        legacy->get<bool>()) {
        _switches["printTransactionMemo"] = true;
    }
    if (const auto mode = stored.find("mode"); mode != stored.end()) setMode(model_values::textOf(*mode));
    for (auto& [key, value] : _texts) {
        const auto found = stored.find(key);
        if (found != stored.end() && !found->is_null()) value = model_values::textOf(*found);
    }
}

Json DeskPreferences::toRecord() const {
    Json record = Json::object();
    record["mode"] = _mode;
    for (const char* key : kDeskFieldSlots) {
        if (isDeskTextKey(key)) {
            record[key] = text(key);
        } else {
            record[key] = isOn(key);
        }
    }
    for (const char* key : kDeskMapOrder) record[key] = isOn(key);
    return record;
}

void DeskPreferences::reset() {
    _switches.clear();
    for (const auto& [key, on] : switchDefaults()) _switches[key] = on;
    _texts.clear();
    for (const auto& [key, value] : kDeskTextDefaults) _texts[key] = value;
}

Json DeskPreferences::memberSearchSwitches() const {
    Json switches = Json::object();
    for (const char* key : {"searchMemberByName", "searchMemberById", "searchMemberByCard", "searchMemberByRfid",
                            "searchMemberByMobile", "searchMemberByEmail"}) {
        switches[key] = isOn(key);
    }
    return switches;
}

Json DeskPreferences::switchesJson() const {
    Json switches = Json::object();
    for (const auto& [key, on] : switchDefaults()) switches[key] = isOn(key);
    return switches;
}

std::optional<Json> DeskPreferenceSaveQueue::offer(Json record) {
    if (_saving) {
        _waiting = std::move(record);
        return std::nullopt;
    }
    _saving = true;
    return record;
}

std::optional<Json> DeskPreferenceSaveQueue::finished() {
    if (!_waiting) {
        _saving = false;
        return std::nullopt;
    }
    std::optional<Json> next = std::move(_waiting);
    _waiting.reset();
    return next;
}

}  // namespace shelvora
