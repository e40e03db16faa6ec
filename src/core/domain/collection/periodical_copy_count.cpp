#include "core/domain/collection/periodical_copy_count.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "core/utils/text.h"

namespace shelvora::periodicals {

namespace {

// A value as text, trimmed and lower-cased; "" for a missing or null member.
std::string loweredCopyMember(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return toLowerAscii(trim(it->is_string() ? it->get<std::string>() : it->dump()));
}

// A whole decimal number with an optional sign; none for anything else, also for numbers beyond
// 64 bits.
std::optional<std::int64_t> wholeCopyCount(std::string_view raw) {
    const std::string text = trim(raw);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

}  // namespace

bool hasPeriodicalNoArrivalMarking(const Json& row) {
    if (!row.is_object()) return false;
    if (loweredCopyMember(row, "periodicalArrivalState") == "no_arrival") return true;
    const auto status = row.find("status");
    const std::string statusText = status == row.end() || status->is_null() ? loweredCopyMember(row, "periodicalStatus")
                                                                             : loweredCopyMember(row, "status");
    return statusText == "missing" && loweredCopyMember(row, "shelfLocation") == "not received" &&
           loweredCopyMember(row, "remarks") == "no arrival recorded";
}

bool isPeriodicalNoArrivalRow(const Json& value) {
    if (!value.is_object()) return false;
    const auto copy = value.find("copy");
    if (copy != value.end() && copy->is_object()) return hasPeriodicalNoArrivalMarking(*copy);
    return hasPeriodicalNoArrivalMarking(value);
}

std::int64_t countPeriodicalCopyRows(const std::vector<Json>& groups) {
    std::int64_t count = 0;
    for (const auto& group : groups) {
        if (!group.is_array()) continue;
        for (const auto& row : group) {
            if (!isPeriodicalNoArrivalRow(row)) ++count;
        }
    }
    return count;
}

std::int64_t normalizePeriodicalCopyCount(const Json& value) {
    if (value.is_null()) return 1;
    const auto parsed = wholeCopyCount(value.is_string() ? value.get<std::string>() : value.dump());
    if (!parsed || *parsed <= 0) return 1;
    return std::min(*parsed, kMaxPeriodicalCopyCount);
}

std::int64_t incrementPeriodicalCopyCount(std::string_view text) {
    const auto parsed = wholeCopyCount(text);
    if (!parsed || *parsed < 0) return 1;
    return std::min(*parsed, kMaxPeriodicalCopyCount - 1) + 1;
}

}  // namespace shelvora::periodicals
