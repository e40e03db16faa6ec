#include "core/database/sqlite/migrations/periodical_issue_count.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include "core/utils/text.h"
#include "core/utils/linear_pattern.h"

namespace shelvora::migrations {
namespace {

using Json = nlohmann::ordered_json;

// The text form of map[key]; nothing when it is missing or null.
std::optional<std::string> textAt(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string trimmedTextAt(const Json& map, std::string_view key) { return trim(textAt(map, key).value_or("")); }

// The first of the keys whose value is present and not null (an empty value stops the search).
std::string firstNonNullText(const Json& map, std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
        if (auto text = textAt(map, key)) return trim(*text);
    }
    return {};
}

std::string issueKey(const Json& copy, size_t position) {
    for (const auto key : {"issueGroupKey", "issueKey", "periodicalIssueKey"}) {
        const auto text = trimmedTextAt(copy, key);
        if (!text.empty()) return toLowerAscii(text);
    }
    std::vector<std::string> parts;
    for (auto text : {firstNonNullText(copy, {"issueDate", "coverDate", "date"}),
                      firstNonNullText(copy, {"publicationDate", "publishedDate"}),
                      firstNonNullText(copy, {"volumeNumber", "volume"}),
                      firstNonNullText(copy, {"issueNumber", "issue"}), trimmedTextAt(copy, "edition"),
                      firstNonNullText(copy, {"sectionSupplement", "section"})}) {
        if (!text.empty()) parts.push_back(std::move(text));
    }
    const std::string key = toLowerAscii(join(parts, "|"));
    return key.empty() ? "copy-" + std::to_string(position) : key;
}

long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
long long daysFromCivil(long long year, long long month, long long day) {
    year -= month <= 2;
    const long long era = floorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Microseconds since 1970 of an ISO-8601 date or date and time ("2026-03-11", "20260311",
// "2026-03-11T10:15", "2026-03-11 10:15:30.5+05:30", ...). Out-of-range fields roll over into the
// next unit, as calendar arithmetic does; a time without a zone is read as UTC so that every
// value compares on one scale.
std::optional<long long> parseIsoInstant(const std::string& text) {
    static const re2::RE2 pattern(
        R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)");
    // A fraction longer than this is no time a store wrote.
    if (text.size() > 64) return std::nullopt;
    const auto groups = fullMatchGroups(pattern, text);
    if (!groups) return std::nullopt;
    const auto group = [&](int index) -> const std::string& { return (*groups)[static_cast<std::size_t>(index - 1)]; };
    const auto number = [&](int index) { return group(index).empty() ? 0LL : std::stoll(group(index)); };
    const long long year = number(1);
    const long long monthIndex = number(2) - 1;
    const long long days = daysFromCivil(year + floorDiv(monthIndex, 12), monthIndex - floorDiv(monthIndex, 12) * 12 + 1, 1) +
                           number(3) - 1;
    long long seconds = days * 86400 + number(4) * 3600 + number(5) * 60 + number(6);
    long long micros = 0;
    if (!group(7).empty()) {
        std::string fraction = group(7).substr(0, 6);
        fraction.append(6 - fraction.size(), '0');
        micros = std::stoll(fraction);
    }
    if (!group(9).empty()) {
        const long long offset = number(10) * 3600 + number(11) * 60;
        seconds -= group(9) == "-" ? -offset : offset;
    }
    return seconds * 1000000 + micros;
}

std::optional<long long> sortDate(const Json& copy) {
    for (const auto key : {"issueDate", "coverDate", "publicationDate", "publishedDate", "createdAt"}) {
        const auto text = trimmedTextAt(copy, key);
        if (text.empty()) continue;
        if (auto instant = parseIsoInstant(text)) return instant;
    }
    return std::nullopt;
}

std::string normalizedTextAt(const Json& copy, std::string_view key) { return toLowerAscii(trimmedTextAt(copy, key)); }

// A copy that only records that an issue did not arrive.
bool isNoArrival(const Json& copy) {
    if (normalizedTextAt(copy, "periodicalArrivalState") == "no_arrival") return true;
    const bool hasStatus = textAt(copy, "status").has_value();
    return normalizedTextAt(copy, hasStatus ? "status" : "periodicalStatus") == "missing" &&
           normalizedTextAt(copy, "shelfLocation") == "not received" &&
           normalizedTextAt(copy, "remarks") == "no arrival recorded";
}

bool isArchived(const Json& copy) {
    const auto archived = copy.find("archived");
    if (archived != copy.end() && archived->is_boolean() && archived->get<bool>()) return true;
    return toLowerAscii(textAt(copy, "status").value_or("")).find("archive") != std::string::npos;
}

Json decodeMap(const std::optional<std::string>& json) {
    if (!json || isBlank(*json)) return Json::object();
    auto parsed = Json::parse(*json, nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

struct IssueGroup {
    int arrived = 0;
    bool allArchived = true;
    std::optional<long long> sortDate;
    size_t firstPosition = 0;
};

}  // namespace

int currentPeriodicalIssueCount(const std::vector<PeriodicalIssueCopy>& copies) {
    std::map<std::string, IssueGroup> groups;
    for (size_t position = 0; position < copies.size(); ++position) {
        const auto& stored = copies[position];
        Json copy = decodeMap(stored.metadataJson);
        const std::string status = trim(stored.status.value_or(""));
        if (!status.empty()) copy["status"] = status;
        copy["createdAt"] = stored.createdAt ? Json(*stored.createdAt) : Json(nullptr);

        auto [it, created] = groups.try_emplace(issueKey(copy, position));
        auto& group = it->second;
        if (created) {
            group.sortDate = sortDate(copy);
            group.firstPosition = position;
        }
        if (!isNoArrival(copy)) ++group.arrived;
        group.allArchived = group.allArchived && isArchived(copy);
    }

    const IssueGroup* current = nullptr;
    const auto newer = [](const IssueGroup& a, const IssueGroup& b) {
        if (a.sortDate.has_value() != b.sortDate.has_value()) return a.sortDate.has_value();
        if (a.sortDate && *a.sortDate != *b.sortDate) return *a.sortDate > *b.sortDate;
        return a.firstPosition > b.firstPosition;
    };
    for (const auto& [key, group] : groups) {
        if (group.allArchived) continue;
        if (!current || newer(group, *current)) current = &group;
    }
    return current ? current->arrived : 0;
}

}  // namespace shelvora::migrations
