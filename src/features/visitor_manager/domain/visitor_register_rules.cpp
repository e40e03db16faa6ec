#include "features/visitor_manager/domain/visitor_register_rules.h"

#include <algorithm>
#include <cstdio>

#include "core/utils/checked_time.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"

namespace shelvora::visitor_register {
namespace {

using namespace std::chrono;
using visitor_desk::textForm;
using visitor_desk::valueAt;

year_month_day civil(const CalendarDate& date) {
    return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)}, day{static_cast<unsigned>(date.day)}};
}

CalendarDate calendar(const year_month_day& date) {
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

CalendarDate addDays(const CalendarDate& date, int days) {
    return calendar(year_month_day{sys_days{civil(date)} + std::chrono::days{days}});
}

std::string trimmedText(const Json& visit, std::string_view key) { return trim(textForm(valueAt(visit, key))); }

}  // namespace

int pageCount(long long total, int pageSize) {
    const long long size = std::max(1, pageSize);
    const long long pages = total <= 0 ? 0 : (total + size - 1) / size;
    return static_cast<int>(std::clamp(pages, 1LL, 999'999LL));
}

std::string visitorLocation(std::string_view zoneName) {
    const std::string name = trim(std::string(zoneName));
    return !name.empty() && zone_time::isDatabaseZone(name) ? name : std::string("UTC");
}

CalendarDate todayIn(std::string_view zoneName, system_clock::time_point now) {
    const auto zone = zone_time::createZone(visitorLocation(zoneName));
    const auto moment = time_point_cast<microseconds>(now);
    if (!zone) {
        return calendar(year_month_day{floor<std::chrono::days>(moment)});
    }
    const auto fields = zone_time::fieldsAt(*zone, moment);
    return {fields.year, fields.month, fields.day};
}

std::string dateText(const CalendarDate& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::optional<CalendarDate> readDate(std::string_view text) {
    const std::string value = trim(std::string(text));
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (value.size() != 10 || std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const CalendarDate date{y, m, d};
    if (!civil(date).ok()) return std::nullopt;
    return date;
}

DateRange presetRange(std::string_view key, const CalendarDate& today) {
    if (key == "yesterday") {
        const CalendarDate day = addDays(today, -1);
        return {day, day};
    }
    if (key == "week") {
        const unsigned iso = std::chrono::weekday{sys_days{civil(today)}}.iso_encoding();  // Monday 1 … Sunday 7
        return {addDays(today, -static_cast<int>(iso - 1)), today};
    }
    if (key == "month") return {{today.year, today.month, 1}, today};
    if (key == "last_month") {
        const CalendarDate first{today.year, today.month, 1};
        const CalendarDate last = addDays(first, -1);
        return {{last.year, last.month, 1}, last};
    }
    if (key == "year") return {{today.year, 1, 1}, today};
    return {today, today};
}

const std::vector<std::string>& presetKeys() {
    static const std::vector<std::string> kKeys{"today", "yesterday", "week", "month", "last_month", "year", "custom"};
    return kKeys;
}

std::string methodKey(const Json& method) {
    const std::string text = textForm(method);
    for (const char* known : {"card_scan", "manual", "circulation", "system"}) {
        if (text == known) return text;
    }
    return {};
}

std::string methodShown(const Json& method) {
    std::string text = textForm(method);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::string identityDetail(const Json& visit) {
    const std::string visibleId = trimmedText(visit, "member_visible_id");
    return visibleId.empty() ? trimmedText(visit, "guest_phone") : visibleId;
}

std::vector<Json> assignedItems(const Json& visit) {
    std::vector<Json> items;
    const Json& list = valueAt(visit, "assigned_items");
    if (!list.is_array()) return items;
    for (const Json& item : list) {
        if (item.is_object()) items.push_back(item);
    }
    return items;
}

std::string itemValue(const Json& item, std::string_view key) {
    const Json& value = valueAt(item, key);
    return value.is_null() ? std::string("—") : textForm(value);
}

std::string assignedItemText(const Json& visit) {
    const std::vector<Json> items = assignedItems(visit);
    if (items.empty()) return "—";
    std::string text;
    for (const Json& item : items) {
        if (!text.empty()) text += ", ";
        text += itemValue(item, "title") + " (" + itemValue(item, "accession_number") + ")";
    }
    return text;
}

std::string itemCover(const Json& item) {
    for (const char* key : {"cover_url", "coverUrl", "imageUrl"}) {
        const Json& value = valueAt(item, key);
        if (!value.is_null()) return trim(textForm(value));
    }
    return {};
}

bool isOpen(const Json& visit) { return textForm(valueAt(visit, "status")) == "inside"; }

std::string exitAllCode(system_clock::time_point now) {
    const long long micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    const long long rest = ((micros % 9000) + 9000) % 9000;
    return std::to_string(rest + 1000);
}

bool exitAllCodeMatches(std::string_view typed, std::string_view code) {
    return !code.empty() && trim(std::string(typed)) == code;
}

std::optional<std::string> deleteReason(std::string_view typed) {
    std::string reason = trim(std::string(typed));
    if (static_cast<int>(reason.size()) < kDeleteReasonMin) return std::nullopt;
    return reason;
}

std::string isoText(Instant instant) { return formatUtcIsoTime(instant); }

std::optional<Instant> readIso(std::string_view text) {
    const std::string value = trim(std::string(text));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    if (std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // A year outside the stored dates' window would wrap once made an instant.
    if (!checked_time::inWindow(date) || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t at = static_cast<std::size_t>(used);
    long long micros = 0;
    if (at < value.size() && value[at] == '.') {
        ++at;
        int digits = 0;
        while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
            if (digits < 6) micros = micros * 10 + (value[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return std::nullopt;
        for (int pad = std::min(digits, 6); pad < 6; ++pad) micros *= 10;
    }
    long long offsetMinutes = 0;
    if (at < value.size() && (value[at] == 'Z' || value[at] == 'z')) {
        ++at;
    } else if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        int oh = 0, om = 0;
        if (std::sscanf(value.c_str() + at + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
        offsetMinutes = (value[at] == '-' ? -1 : 1) * (oh * 60 + om);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != value.size()) return std::nullopt;
    const auto instant = sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros} - minutes{offsetMinutes};
    return time_point_cast<system_clock::duration>(instant);
}

Instant normalizeVisitorCorrectionExit(Instant entered, Instant exit) {
    if (exit < entered && floor<minutes>(exit) == floor<minutes>(entered)) return entered;
    return exit;
}

bool isGuestVisit(const Json& visit) {
    const std::string type = textForm(valueAt(visit, "visitor_type"));
    if (!type.empty()) return type == "guest";
    return valueAt(visit, "member_id").is_null();
}

CorrectionDraft correctionDraft(const Json& visit) {
    CorrectionDraft draft;
    const Json& purpose = valueAt(visit, "purpose");
    draft.purpose = purpose.is_null() ? std::string("other") : textForm(purpose);
    draft.notes = textForm(valueAt(visit, "notes"));
    draft.guestName = textForm(valueAt(visit, "guest_name"));
    draft.guestPhone = textForm(valueAt(visit, "guest_phone"));
    draft.enteredAt = readIso(textForm(valueAt(visit, "entered_at")));
    draft.exitedAt = readIso(textForm(valueAt(visit, "exited_at")));
    return draft;
}

bool correctionChanged(const Json& visit, const CorrectionDraft& draft) {
    const CorrectionDraft before = correctionDraft(visit);
    return draft.purpose != textForm(valueAt(visit, "purpose")) || draft.notes != before.notes ||
           draft.guestName != before.guestName || draft.guestPhone != before.guestPhone ||
           draft.enteredAt != before.enteredAt || draft.exitedAt != before.exitedAt;
}

bool canSaveCorrection(const Json& visit, const CorrectionDraft& draft) {
    if (!correctionChanged(visit, draft)) return false;
    if (static_cast<int>(trim(draft.reason).size()) < kCorrectionReasonMin) return false;
    if (isGuestVisit(visit) && trim(draft.guestName).empty()) return false;
    if (!draft.enteredAt) return false;
    return !draft.exitedAt || *draft.exitedAt >= *draft.enteredAt;
}

std::vector<std::pair<std::string, std::string>> correctionResult(const Json& visit, const CorrectionDraft& draft) {
    std::vector<std::pair<std::string, std::string>> result;
    result.emplace_back("purpose", draft.purpose);
    result.emplace_back("notes", trim(draft.notes));
    if (draft.enteredAt) result.emplace_back("enteredAt", isoText(*draft.enteredAt));
    if (draft.exitedAt) {
        result.emplace_back("exitedAt", isoText(*draft.exitedAt));
    } else if (correctionDraft(visit).exitedAt) {
        result.emplace_back("clearExit", "true");
    }
    if (isGuestVisit(visit)) {
        result.emplace_back("guestName", trim(draft.guestName));
        result.emplace_back("guestPhone", trim(draft.guestPhone));
    }
    result.emplace_back("reason", trim(draft.reason));
    return result;
}

}  // namespace shelvora::visitor_register
