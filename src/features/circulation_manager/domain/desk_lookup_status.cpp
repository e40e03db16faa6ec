#include "features/circulation_manager/domain/desk_lookup_status.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "core/domain/circulation/circulation_overdue_policy.h"

namespace shelvora::desk_status {
namespace {

// The value of the first key present with a non-null value.
const Json* deskFirstPresent(const Json& row, std::initializer_list<const char*> keys) {
    if (!row.is_object()) return nullptr;
    for (const char* key : keys) {
        const auto found = row.find(key);
        if (found != row.end() && !found->is_null()) return &*found;
    }
    return nullptr;
}

std::string deskLowerTrimmed(const Json* value) {
    return value ? toLowerAscii(trim(model_values::textOf(*value))) : std::string();
}

template <std::size_t N>
bool deskStatusIn(const std::string& status, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), status) != words.end();
}

constexpr std::array<std::string_view, 6> kDangerStatuses = {"blocked", "suspended", "lost",
                                                             "missing", "withdrawn", "unavailable"};
constexpr std::array<std::string_view, 4> kDamageStatuses = {"damaged", "repair", "under_repair", "maintenance"};
constexpr std::array<std::string_view, 5> kRestrictedStatuses = {"inactive", "reference", "reference_only",
                                                                 "reading_room_only", "not_for_loan"};
constexpr std::array<std::string_view, 3> kHeldStatuses = {"reserved", "hold", "on_hold"};
constexpr std::array<std::string_view, 5> kPendingStatuses = {"expired", "membership_expired", "processing",
                                                              "cataloging", "in_transit"};

}  // namespace

std::string firstText(const Json& row, std::initializer_list<const char*> keys) {
    if (!row.is_object()) return "";
    for (const char* key : keys) {
        const auto found = row.find(key);
        if (found == row.end()) continue;
        std::string text = trim(model_values::textOf(*found));
        if (!text.empty() && text != "null") return text;
    }
    return "";
}

std::string normalizeStatus(const std::string& status) {
    const std::string lowered = toLowerAscii(trim(status));
    std::string normalized;
    bool inRun = false;
    for (const char c : lowered) {
        if (isAsciiSpace(c) || c == '-') {
            if (!inRun) normalized += '_';
            inRun = true;
        } else {
            normalized += c;
            inRun = false;
        }
    }
    return normalized;
}

std::string normalizedStatus(const Json& row) {
    const Json* status = deskFirstPresent(row, {"activeStatus", "status"});
    return normalizeStatus(status ? model_values::textOf(*status) : "");
}

std::string itemStatusGroup(const Json& row) {
    if (deskFirstPresent(row, {"activeTransactionId"})) return "issued";
    const std::string type = deskLowerTrimmed(deskFirstPresent(row, {"activeTransactionType"}));
    if (type == "issue" || type == "issued" || type == "loan" || type == "on_loan") return "issued";
    const std::string status = normalizedStatus(row);
    if (status == "issued" || status == "on_loan" || status == "checked_out" || status == "unavailable") {
        return "issued";
    }
    if (status == "available" || status == "in_stock" || status == "ready" || status.empty()) return "available";
    if (status == "reference" || status == "reference_only" || status == "not_for_loan") return "reference";
    return "other";
}

bool isOverdue(const Json& row, const CirculationOverduePolicy& policy, std::chrono::system_clock::time_point now) {
    const Json* dueStatus = deskFirstPresent(row, {"dueStatus", "activeLoanStatus"});
    if (dueStatus && normalizeStatus(model_values::textOf(*dueStatus)) == "overdue") return true;
    if (const Json* days = deskFirstPresent(row, {"overdueDays"})) {
        const auto minor = circulation_amounts::minorUnitsOf(*days);
        if (minor && *minor > 0) return true;
    }
    const std::string due = firstText(row, {"activeLoanDueAt", "activeDueAt", "currentDueAt", "dueAt", "dueDate"});
    if (due.empty()) return false;
    const auto reading = DateFormatter::readIsoTimestamp(due);
    return reading && policy.assessAt(reading->instant, now).isOverdue;
}

long long fineMinor(const Json& row) {
    const Json* fine = deskFirstPresent(row, {"fineAmountDue"});
    return fine ? std::max(0LL, circulation_amounts::minorUnitsOr0(*fine)) : 0;
}

std::string fineCurrency(const Json& row, const std::string& organizationCurrency) {
    const std::string own = firstText(row, {"currencySymbol"});
    return own.empty() ? organizationCurrency : own;
}

std::string fineAmountText(const Json& row, const std::string& organizationCurrency) {
    return fineCurrency(row, organizationCurrency) + circulation_amounts::formatMinorUnits(fineMinor(row));
}

std::string statusLabel(const Json& row, bool isMember, bool overdue, const std::string& organizationCurrency,
                        const std::string& fineCaption, const std::string& okLabel) {
    if (!isMember && itemStatusGroup(row) == "issued") {
        if (!overdue) return okLabel;
        return fineCaption + fineAmountText(row, organizationCurrency);
    }
    if (const Json* status = deskFirstPresent(row, {"activeStatus", "status"})) return model_values::textOf(*status);
    return isMember ? "active" : "available";
}

Tone tone(const Json& row, bool isMember, bool overdue) {
    const std::string group = isMember ? std::string() : itemStatusGroup(row);
    if (group == "issued" && overdue) return Tone::IssuedOverdue;
    if (group == "issued") return Tone::Issued;
    const std::string status = normalizedStatus(row);
    if (deskStatusIn(status, kDangerStatuses)) return Tone::Danger;
    if (deskStatusIn(status, kDamageStatuses)) return Tone::Damage;
    if (group == "reference" || deskStatusIn(status, kRestrictedStatuses)) return Tone::Restricted;
    if (deskStatusIn(status, kHeldStatuses)) return Tone::Held;
    if (deskStatusIn(status, kPendingStatuses)) return Tone::Pending;
    return Tone::Normal;
}

ToneColours toneColours(Tone tone) {
    switch (tone) {
        case Tone::IssuedOverdue:
        case Tone::Danger: return {0xD32F2F, 0xF44336, 11};
        case Tone::Issued: return {0x388E3C, 0x4CAF50, 8};
        case Tone::Damage: return {0xE64A19, 0xFF9800, 12};
        case Tone::Restricted: return {0xFF8F00, 0xFFC107, 13};
        case Tone::Held: return {0x1976D2, 0x2196F3, 10};
        case Tone::Pending: return {0x7B1FA2, 0x9C27B0, 10};
        case Tone::Normal: break;
    }
    return {0x14B8A6, 0, 0};
}

bool isDigitalItem(const Json& item) {
    const std::string material = deskLowerTrimmed(deskFirstPresent(item, {"materialType"}));
    for (const char* word : {"digital", "ebook", "e-book", "electronic", "online"}) {
        if (material.find(word) != std::string::npos) return true;
    }
    return false;
}

Json borrowerMember(const Json& item) {
    return Json{{"name", firstText(item, {"borrowerName"})},
                {"profileImageUrl", firstText(item, {"borrowerProfileImageUrl", "borrower_profile_image_url",
                                                     "borrowerProfileImage", "borrower_profile_image"})}};
}

std::string dateTimeText(const Json& value) {
    const std::string text = value.is_null() ? std::string() : model_values::textOf(value);
    if (trim(text).empty()) return "-";
    const auto reading = DateFormatter::readIsoTimestamp(text);
    if (!reading) return text;
    return DateFormatter::formatDateTimeWithSettings(reading->instant, "Y-m-d", "H:i", "");
}

std::string itemCoverSource(const Json& item) {
    if (item.is_object()) {
        const auto image = item.find("image");
        if (image != item.end() && image->is_object()) {
            std::string source = firstText(*image, {"src"});
            if (!source.empty()) return source;
        }
    }
    return firstText(item, {"imageUrl", "coverUrl", "coverImageUrl", "cover_image_url", "coverImage", "cover_image",
                            "thumbnailUrl"});
}

std::string memberImageSource(const Json& member) {
    return firstText(member, {"profile_image_url", "profileImageUrl", "profile_image", "profileImage", "photoUrl",
                              "photo", "avatarUrl", "imageUrl"});
}

}  // namespace shelvora::desk_status
