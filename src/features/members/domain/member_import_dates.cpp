#include "features/members/domain/member_import_dates.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <re2/re2.h>

#include "core/utils/date_pattern.h"
#include "core/utils/linear_pattern.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

// A pattern compiled once: the expression and the token letter of each group.
struct CompiledDatePattern {
    std::unique_ptr<re2::RE2> expression;
    std::string tokens;
};

namespace {

constexpr std::array<std::string_view, 9> kImportCommonDatePatterns = {"d/m/Y", "m/d/Y", "Y-m-d", "d-m-Y", "m-d-Y",
                                                             "d.M.Y", "m.d.Y", "d M Y",  "M d Y"};
constexpr std::array<std::string_view, 12> kImportMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};


std::shared_ptr<const CompiledDatePattern> compileDatePattern(std::string_view pattern) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const CompiledDatePattern>> cache;
    std::lock_guard lock(mutex);
    if (const auto found = cache.find(std::string(pattern)); found != cache.end()) return found->second;

    auto compiled = std::make_shared<CompiledDatePattern>();
    std::string expression;
    for (char c : pattern) {
        switch (c) {
            case 'Y': expression += "([0-9]{4})"; break;
            case 'y': expression += "([0-9]{2})"; break;
            case 'M': expression += "([A-Za-z]{3,})"; break;
            case 'm': case 'n': case 'd': case 'j': expression += "([0-9]{1,2})"; break;
            default: expression += re2::RE2::QuoteMeta(re2::StringPiece(&c, 1)); continue;
        }
        compiled->tokens.push_back(c);
    }
    re2::RE2::Options options;
    options.set_log_errors(false);
    compiled->expression = std::make_unique<re2::RE2>(expression, options);
    // Patterns come from settings and a short fixed list; the cache stays small, but a caller
    // looping over odd patterns must not grow it without end.
    if (cache.size() < 256) cache.emplace(std::string(pattern), compiled);
    return compiled;
}

int datePartNumber(const std::string& digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::string isoDateText(int year, int month, int day) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

}  // namespace

std::optional<std::string> parseMemberImportDateSerial(std::string_view value) {
    const std::string_view text = trimView(value);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (!text_shape::isDigits(whole)) return std::nullopt;
    if (point != std::string_view::npos && !text_shape::isDigits(text.substr(point + 1))) return std::nullopt;
    // Longer digit runs are compact dates or identifiers, never serials in range.
    if (whole.size() > 6) return std::nullopt;
    const int days = datePartNumber(std::string(whole));
    if (days < 20000 || days > 80000) return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{days}};
    return isoDateText(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                   static_cast<int>(static_cast<unsigned>(date.day())));
}

namespace {

std::optional<std::string> parseDateByCompiledPattern(std::string_view value, const CompiledDatePattern& compiled) {
    if (!compiled.expression->ok()) return std::nullopt;
    const auto groups = fullMatchGroups(*compiled.expression, trimView(value));
    if (!groups) return std::nullopt;
    int year = 2000;
    int month = 1;
    int day = 1;
    for (std::size_t i = 0; i < compiled.tokens.size() && i < groups->size(); ++i) {
        const std::string& text = (*groups)[i];
        switch (compiled.tokens[i]) {
            case 'd': case 'j': day = datePartNumber(text); break;
            case 'm': case 'n': month = datePartNumber(text); break;
            case 'Y': year = datePartNumber(text); break;
            case 'y': year = 2000 + datePartNumber(text); break;
            case 'M': {
                const std::string lowered = toLowerAscii(text.substr(0, 3));
                const auto found = std::find(kImportMonthNames.begin(), kImportMonthNames.end(), lowered);
                if (found != kImportMonthNames.end()) month = static_cast<int>(found - kImportMonthNames.begin()) + 1;
                break;
            }
            default: break;
        }
    }
    if (!date_pattern::isValidDate(year, month, day)) return std::nullopt;
    return isoDateText(year, month, day);
}

// Each pattern compiled once for a whole file's cells.
std::vector<std::shared_ptr<const CompiledDatePattern>> compileDatePatterns(const std::vector<std::string>& patterns) {
    std::vector<std::shared_ptr<const CompiledDatePattern>> compiled;
    compiled.reserve(patterns.size());
    for (const std::string& pattern : patterns) compiled.push_back(compileDatePattern(pattern));
    return compiled;
}

}  // namespace

std::optional<std::string> parseMemberImportDateByPattern(std::string_view value, std::string_view pattern) {
    return parseDateByCompiledPattern(value, *compileDatePattern(pattern));
}

std::vector<std::string> memberImportDateCandidates(std::string_view pattern) {
    std::vector<std::string> candidates;
    const auto add = [&](std::string_view candidate) {
        if (trim(candidate).empty()) return;
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
            candidates.emplace_back(candidate);
        }
    };
    add(pattern);
    for (std::string_view common : kImportCommonDatePatterns) add(common);
    return candidates;
}

MemberImportDateReader::MemberImportDateReader(std::string organizationFormat, std::optional<std::string> importFormat)
    : _organizationFormat(std::move(organizationFormat)),
      _primary(importFormat && !trim(*importFormat).empty() ? *importFormat : _organizationFormat),
      _candidates(memberImportDateCandidates(_organizationFormat)),
      _compiledPrimary(compileDatePattern(_primary)),
      _compiledCandidates(compileDatePatterns(_candidates)) {}

std::optional<std::string> MemberImportDateReader::parse(std::string_view value) const {
    const std::string_view text = trimView(value);
    if (text.empty()) return std::nullopt;
    if (auto serial = parseMemberImportDateSerial(text)) return serial;
    if (auto primary = parseDateByCompiledPattern(text, *_compiledPrimary)) return primary;
    std::optional<std::string> only;
    for (const auto& candidate : _compiledCandidates) {
        auto date = parseDateByCompiledPattern(text, *candidate);
        if (!date) continue;
        if (only && *only != *date) return std::nullopt;
        only = std::move(date);
    }
    return only;
}

MemberImportDateDecision analyzeMemberImportDateFormat(const MemberImportSpreadsheet& sheet,
                                                       const MemberImportFieldCatalog& fields,
                                                       std::string_view organizationFormat) {
    std::vector<const MemberTypeField*> dateFields;
    for (const MemberTypeField& field : fields.templateFields()) {
        if (field.inputType == "date") dateFields.push_back(&field);
    }
    if (dateFields.empty() || sheet.rows.empty()) return {};

    const std::vector<std::string> candidates = memberImportDateCandidates(organizationFormat);
    const auto compiled = compileDatePatterns(candidates);
    MemberImportDateDecision decision;
    decision.options = candidates;
    std::vector<long long> matches(candidates.size(), 0);
    std::vector<long long> unique(candidates.size(), 0);
    long long analysed = 0;

    // Each date field's columns found once; a row is then read by position.
    std::vector<std::string> headers;
    for (const std::string& header : sheet.headers) headers.push_back(normalizeMemberImportHeader(header));
    std::vector<MemberImportFieldColumns> dateColumns;
    dateColumns.reserve(dateFields.size());
    for (const MemberTypeField* field : dateFields) dateColumns.push_back(fields.columnsFor(headers, field->fieldKey));
    for (const auto& row : sheet.rows) {
        if (decision.samples.size() >= kMemberImportDateSampleLimit) break;
        for (std::size_t f = 0; f < dateFields.size(); ++f) {
            const MemberTypeField* field = dateFields[f];
            const std::string value = dateColumns[f].read(row.values);
            if (value.empty() || parseMemberImportDateSerial(value)) continue;
            std::optional<std::size_t> first;
            std::optional<std::string> firstDate;
            bool differ = false;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const auto date = parseDateByCompiledPattern(value, *compiled[i]);
                if (!date) continue;
                ++matches[i];
                if (!first) {
                    first = i;
                    firstDate = date;
                } else if (*date != *firstDate) {
                    differ = true;
                }
            }
            if (!first) continue;
            ++analysed;
            if (!differ) {
                ++unique[*first];
            } else {
                decision.samples.push_back({row.rowNumber, field->label, value});
                if (decision.samples.size() >= kMemberImportDateSampleLimit) break;
            }
        }
    }

    const std::string organization(organizationFormat);
    if (analysed == 0) {
        decision.format = organization;
        decision.samples.clear();
        return decision;
    }
    std::vector<std::size_t> full;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (matches[i] == analysed) full.push_back(i);
    }
    if (full.size() == 1) {
        decision.format = candidates[full.front()];
        decision.samples.clear();
        return decision;
    }
    std::stable_sort(full.begin(), full.end(), [&](std::size_t a, std::size_t b) { return unique[a] > unique[b]; });
    const bool ambiguous = full.empty() || unique[full[0]] == 0 || (full.size() > 1 && unique[full[1]] >= unique[full[0]]);
    if (!ambiguous) {
        decision.format = candidates[full.front()];
        decision.samples.clear();
        return decision;
    }
    if (!decision.samples.empty()) {
        decision.needsDecision = true;
        decision.organizationFormat = organization;
        return decision;
    }
    decision.format = organization;
    return decision;
}

}  // namespace shelvora
