#include "features/collection_manager/domain/periodical_issue_keys.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/utils/text.h"

namespace shelvora::periodicals {

namespace {

// A member taken as text: its text form, trimmed; "" when missing or null.
std::string issueKeyText(const Json& row, const char* key) {
    if (!row.is_object()) return {};
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return trim(it->is_string() ? it->get<std::string>() : it->dump());
}

// The first of the keys whose value taken as text is not empty.
std::string firstIssueKeyText(const Json& row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto text = issueKeyText(row, key);
        if (!text.empty()) return text;
    }
    return {};
}

bool isIssueDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the first yyyy-mm-dd in the text, or npos.
std::size_t isoDateAt(std::string_view text) {
    for (std::size_t at = 0; at + 10 <= text.size(); ++at) {
        const auto part = text.substr(at, 10);
        bool matches = part[4] == '-' && part[7] == '-';
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) matches = matches && isIssueDigit(part[i]);
        if (matches) return at;
    }
    return std::string_view::npos;
}

std::string baseOf(const std::string& titleCode, const Json& row) { return titleCode + "-" + periodicalDateToken(row); }

// The sequence number when the key is the base, "-" and digits (case ignored); none otherwise.
std::optional<std::uint64_t> sequenceAfterBase(const std::string& key, const std::string& base) {
    const std::string lowered = toLowerAscii(key);
    const std::string prefix = toLowerAscii(base) + "-";
    if (lowered.size() <= prefix.size() || lowered.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::uint64_t number = 0;
    for (std::size_t i = prefix.size(); i < lowered.size(); ++i) {
        if (!isIssueDigit(lowered[i])) return std::nullopt;
        // Absurdly long runs of digits saturate instead of wrapping.
        number = number > (UINT64_MAX - 9) / 10 ? UINT64_MAX / 2 : number * 10 + static_cast<unsigned>(lowered[i] - '0');
    }
    return number;
}

std::string sequenceText(std::uint64_t number) {
    std::string digits = std::to_string(number);
    return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

std::string periodicalIssueGroupKey(const Json& row, std::size_t index) {
    if (row.is_object()) {
        for (const char* key : {"issueGroupKey", "issueKey", "periodicalIssueKey"}) {
            const auto it = row.find(key);
            if (it == row.end() || it->is_null()) continue;
            const auto text = toLowerAscii(issueKeyText(row, key));
            if (!text.empty()) return text;
            break;
        }
        std::vector<std::string> parts;
        for (auto part : {firstIssueKeyText(row, {"issueDate", "coverDate", "date"}),
                          firstIssueKeyText(row, {"publicationDate", "publishedDate"}),
                          firstIssueKeyText(row, {"volumeNumber", "volume"}),
                          firstIssueKeyText(row, {"issueNumber", "issue"}), firstIssueKeyText(row, {"edition"}),
                          firstIssueKeyText(row, {"sectionSupplement", "section"})}) {
            if (!part.empty()) parts.push_back(toLowerAscii(part));
        }
        if (!parts.empty()) return join(parts, "|");
    }
    return "issue-" + std::to_string(index + 1);
}

std::string periodicalTitleCode(std::string_view title) {
    const std::string upper = toUpperAscii(trim(title));
    std::string code;
    bool pendingHyphen = false;
    for (char c : upper) {
        if ((c >= 'A' && c <= 'Z') || isIssueDigit(c)) {
            if (pendingHyphen && !code.empty()) code += '-';
            pendingHyphen = false;
            code += c;
        } else {
            pendingHyphen = true;
        }
    }
    code = code.substr(0, 12);
    return code.empty() ? "PERIODICAL" : code;
}

std::string periodicalDateToken(const Json& row) {
    const auto date = firstIssueKeyText(row, {"issueDate", "coverDate", "publicationDate", "publishedDate", "date"});
    const auto at = isoDateAt(date);
    return at == std::string_view::npos ? "UNDATED" : date.substr(at, 10);
}

Json ensureUniquePeriodicalIssueKeys(const Json& rows, std::string_view title) {
    Json result = Json::array();
    if (!rows.is_array()) return result;
    std::map<std::string, int> keyCounts;
    for (const auto& row : rows) {
        const auto key = toLowerAscii(issueKeyText(row, "periodicalIssueKey"));
        if (!key.empty()) ++keyCounts[key];
    }
    const std::string titleCode = periodicalTitleCode(title);
    std::set<std::string> singleKeys;
    for (const auto& [key, count] : keyCounts) {
        if (count == 1) singleKeys.insert(key);
    }
    std::map<std::string, std::uint64_t> highestByBase;
    for (const auto& row : rows) {
        const auto base = baseOf(titleCode, row);
        auto& highest = highestByBase[base];
        if (const auto number = sequenceAfterBase(issueKeyText(row, "periodicalIssueKey"), base)) {
            highest = std::max(highest, *number);
        }
    }
    std::set<std::string> handedOut;
    std::size_t position = 0;
    for (const auto& original : rows) {
        Json row = original.is_object() ? original : Json::object();
        const auto key = issueKeyText(original, "periodicalIssueKey");
        const auto lowered = toLowerAscii(key);
        row["issueGroupKey"] = periodicalIssueGroupKey(original, position);
        if (!key.empty() && singleKeys.count(lowered) > 0 && handedOut.count(lowered) == 0) {
            handedOut.insert(lowered);
            row["periodicalIssueKey"] = key;
        } else {
            const auto base = baseOf(titleCode, original);
            auto& highest = highestByBase[base];
            std::string generated;
            do {
                generated = base + "-" + sequenceText(++highest);
            } while (singleKeys.count(toLowerAscii(generated)) > 0 || handedOut.count(toLowerAscii(generated)) > 0);
            handedOut.insert(toLowerAscii(generated));
            row["periodicalIssueKey"] = generated;
        }
        result.push_back(std::move(row));
        ++position;
    }
    return result;
}

}  // namespace shelvora::periodicals
