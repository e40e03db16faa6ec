#include "core/utils/holiday_csv_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "core/errors/errors.h"
#include "core/utils/csv_records.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

constexpr std::array<char, 4> kDelimiterCandidates = {',', ';', '\t', '|'};
constexpr std::size_t kDetectionLines = 10;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isCandidate(char c) {
    return std::find(kDelimiterCandidates.begin(), kDelimiterCandidates.end(), c) !=
           kDelimiterCandidates.end();
}

std::size_t lineEndingAt(std::string_view text, std::size_t i) { return csvLineEndingAt(text, i); }

// The candidate found on every non-blank line with the same count wins, then the one on the
// most lines, then the most frequent; earlier candidates win ties. Quotes open only where a
// field can begin, so quoted delimiters do not count.
std::string detectDelimiter(std::string_view text) {
    std::vector<std::array<std::size_t, kDelimiterCandidates.size()>> lines;
    std::array<std::size_t, kDelimiterCandidates.size()> counts{};
    bool blank = true;
    bool inQuotes = false;
    bool fieldStart = true;
    std::size_t seen = 0;
    std::size_t i = 0;
    while (i < text.size() && seen < kDetectionLines) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') ++i;
                else inQuotes = false;
            }
            ++i;
            continue;
        }
        if (const std::size_t ending = lineEndingAt(text, i)) {
            if (!blank) lines.push_back(counts);
            counts = {};
            blank = true;
            fieldStart = true;
            ++seen;
            i += ending;
            continue;
        }
        blank = false;
        if (c == '"' && fieldStart) {
            inQuotes = true;
        } else if (isCandidate(c)) {
            const auto index = static_cast<std::size_t>(
                std::find(kDelimiterCandidates.begin(), kDelimiterCandidates.end(), c) -
                kDelimiterCandidates.begin());
            ++counts[index];
        }
        fieldStart = isCandidate(c);
        ++i;
    }
    if (!blank && seen < kDetectionLines) lines.push_back(counts);

    std::optional<std::size_t> best;
    std::tuple<bool, std::size_t, std::size_t> bestScore{};
    for (std::size_t k = 0; k < kDelimiterCandidates.size(); ++k) {
        std::size_t total = 0;
        std::size_t linesWith = 0;
        bool steady = !lines.empty();
        for (const auto& line : lines) {
            total += line[k];
            if (line[k] > 0) ++linesWith;
            if (line[k] == 0 || line[k] != lines.front()[k]) steady = false;
        }
        if (total == 0) continue;
        const std::tuple<bool, std::size_t, std::size_t> score{steady, linesWith, total};
        if (!best || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    return std::string(1, best ? kDelimiterCandidates[*best] : ',');
}

// The delimiter a "sep=" line names: the rest of the line, trimmed. A tab is kept although
// trimming would remove it, and text that cannot delimit fields names nothing.
std::optional<std::string> namedDelimiter(std::string_view rest) {
    std::string named = trim(rest);
    if (named.empty() && rest.find('\t') != std::string_view::npos) named = "\t";
    if (named.empty() || named.find('"') != std::string::npos) return std::nullopt;
    return named;
}

}  // namespace

std::vector<std::vector<std::string>> readHolidayCsvRows(std::string_view bytes) {
    const std::string decoded = decodeUtf8Lossy(bytes);
    std::string_view text = decoded;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    std::optional<std::string> delimiter;
    if (text.starts_with("sep=")) {
        std::size_t end = 0;
        while (end < text.size() && !lineEndingAt(text, end)) ++end;
        delimiter = namedDelimiter(text.substr(4, end - 4));
        text.remove_prefix(end + lineEndingAt(text, end));
    }
    if (!delimiter) delimiter = detectDelimiter(text);
    return readCsvRecords(text, *delimiter);
}

}  // namespace shelvora
