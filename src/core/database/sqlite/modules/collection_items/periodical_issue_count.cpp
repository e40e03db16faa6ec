#include "core/database/sqlite/modules/collection_items/periodical_issue_count.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "core/utils/checked_time.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "core/domain/collection/periodical_copy_count.h"

namespace shelvora::collection {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

struct PeriodicalCurrentIssueGroup {
    std::int64_t receivedCount = 0;
    bool allArchived = true;
    std::optional<TimePoint> sortDate;
    std::size_t firstPosition = 0;
};

std::string issueCountValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

// The member's text, trimmed and lower-cased; empty when missing or null.
std::string loweredField(const Json& copy, const char* key) {
    if (!copy.is_object()) return {};
    const auto it = copy.find(key);
    return it == copy.end() ? std::string() : toLowerAscii(trim(issueCountValueText(*it)));
}

// The first member that is present (not null), as text; empty when none is.
std::string firstPresent(const Json& copy, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = copy.find(key);
        if (it != copy.end() && !it->is_null()) return issueCountValueText(*it);
    }
    return {};
}

bool readDigits(std::string_view text, std::size_t& at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    at += count;
    return true;
}

// An ISO-8601 date ("2026-03-01") or date-time with optional seconds, fraction and zone ("Z",
// "+05:30", "+0530", "+05"). Without a zone the wall clock is the machine's local time.
std::optional<TimePoint> parseIsoDateTime(std::string_view text) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, at, 4, year) || at >= text.size() || text[at++] != '-' || !readDigits(text, at, 2, month) ||
        at >= text.size() || text[at++] != '-' || !readDigits(text, at, 2, day)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::chrono::microseconds fraction{0};
    std::optional<std::chrono::minutes> offset;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
        ++at;
        if (!readDigits(text, at, 2, hour) || at >= text.size() || text[at++] != ':' || !readDigits(text, at, 2, minute)) {
            return std::nullopt;
        }
        if (at < text.size() && text[at] == ':') {
            ++at;
            if (!readDigits(text, at, 2, second)) return std::nullopt;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                ++at;
                long long micros = 0;
                int digits = 0;
                while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
                    if (digits < 6) micros = micros * 10 + (text[at] - '0'), ++digits;
                    ++at;
                }
                if (digits == 0) return std::nullopt;
                while (digits++ < 6) micros *= 10;
                fraction = std::chrono::microseconds(micros);
            }
        }
        if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
        if (at < text.size()) {
            const char sign = text[at++];
            if (sign == 'Z' || sign == 'z') {
                offset = std::chrono::minutes(0);
            } else if (sign == '+' || sign == '-') {
                int offsetHours = 0, offsetMinutes = 0;
                if (!readDigits(text, at, 2, offsetHours)) return std::nullopt;
                if (at < text.size() && text[at] == ':') ++at;
                if (at < text.size() && !readDigits(text, at, 2, offsetMinutes)) return std::nullopt;
                const auto total = std::chrono::minutes(offsetHours * 60 + offsetMinutes);
                offset = sign == '+' ? total : -total;
            } else {
                return std::nullopt;
            }
            if (at != text.size()) return std::nullopt;
        }
    }
    using namespace std::chrono;
    // A year outside the stored dates' window would wrap once made an instant.
    if (!checked_time::inWindow(CalendarDate{year, 1, 1})) return std::nullopt;
    // Day overflow (31 April) rolls into the next month, as lenient date readers do.
    const sys_days date = sys_days(std::chrono::year(year) / month / 1) + days(day - 1);
    const date_pattern::Moment wallClock = time_point_cast<microseconds>(date) + hours(hour) + minutes(minute) +
                                           seconds(second) + fraction;
    date_pattern::Moment instant = wallClock;
    if (offset) {
        instant = wallClock - *offset;
    } else {
        const auto zone = zone_time::createLocalZone();
        if (zone) instant = zone_time::instantOfWallClock(*zone, wallClock);
    }
    return time_point_cast<system_clock::duration>(instant);
}

}  // namespace

bool isPeriodicalMaterialType(const std::optional<std::string>& materialTypeKey) {
    if (!materialTypeKey) return false;
    const auto key = toLowerAscii(trim(*materialTypeKey));
    return key == "journal" || key == "magazine" || key == "newspaper" || key == "periodical";
}

std::string periodicalIssueCountKey(const Json& copy, std::size_t position) {
    if (copy.is_object()) {
        for (const char* key : {"issueGroupKey", "issueKey", "periodicalIssueKey"}) {
            auto value = loweredField(copy, key);
            if (!value.empty()) return value;
        }
        const std::vector<std::string> components{
            firstPresent(copy, {"issueDate", "coverDate", "date"}),
            firstPresent(copy, {"publicationDate", "publishedDate"}),
            firstPresent(copy, {"volumeNumber", "volume"}),
            firstPresent(copy, {"issueNumber", "issue"}),
            firstPresent(copy, {"edition"}),
            firstPresent(copy, {"sectionSupplement", "section"}),
        };
        std::vector<std::string> parts;
        for (const auto& component : components) {
            auto text = toLowerAscii(trim(component));
            if (!text.empty()) parts.push_back(std::move(text));
        }
        if (!parts.empty()) return join(parts, "|");
    }
    return "copy-" + std::to_string(position);
}

std::optional<TimePoint> periodicalIssueCountSortDate(const Json& copy) {
    if (!copy.is_object()) return std::nullopt;
    for (const char* key : {"issueDate", "coverDate", "publicationDate", "publishedDate", "createdAt"}) {
        const auto it = copy.find(key);
        if (it == copy.end()) continue;
        const auto text = trim(issueCountValueText(*it));
        if (text.empty()) continue;
        try {
            if (auto parsed = parseIsoDateTime(text)) return parsed;
        } catch (const std::exception&) {
            // A wall-clock time the zone database cannot place is passed over like any unreadable date.
        }
    }
    return std::nullopt;
}

bool periodicalIssueCountIsArchived(const Json& copy) {
    if (!copy.is_object()) return false;
    const auto archived = copy.find("archived");
    if (archived != copy.end() && archived->is_boolean() && archived->get<bool>()) return true;
    const auto status = copy.find("status");
    return status != copy.end() && toLowerAscii(issueCountValueText(*status)).find("archive") != std::string::npos;
}

bool isPeriodicalNoArrivalCopy(const Json& copy) { return periodicals::hasPeriodicalNoArrivalMarking(copy); }

std::int64_t periodicalCurrentIssueCount(const Json& copies) {
    if (!copies.is_array()) return 0;
    std::vector<PeriodicalCurrentIssueGroup> groups;
    std::map<std::string, std::size_t> groupByKey;
    std::size_t position = 0;
    for (const auto& copy : copies) {
        const auto key = periodicalIssueCountKey(copy, position);
        auto found = groupByKey.find(key);
        if (found == groupByKey.end()) {
            PeriodicalCurrentIssueGroup group;
            group.sortDate = periodicalIssueCountSortDate(copy);
            group.firstPosition = position;
            groups.push_back(group);
            found = groupByKey.emplace(key, groups.size() - 1).first;
        }
        auto& group = groups[found->second];
        if (!isPeriodicalNoArrivalCopy(copy)) ++group.receivedCount;
        group.allArchived = group.allArchived && periodicalIssueCountIsArchived(copy);
        ++position;
    }
    std::erase_if(groups, [](const PeriodicalCurrentIssueGroup& group) { return group.allArchived; });
    if (groups.empty()) return 0;
    const auto newest = std::min_element(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        if (a.sortDate.has_value() != b.sortDate.has_value()) return a.sortDate.has_value();
        if (a.sortDate && *a.sortDate != *b.sortDate) return *a.sortDate > *b.sortDate;
        return a.firstPosition > b.firstPosition;
    });
    return newest->receivedCount;
}

}  // namespace shelvora::collection
