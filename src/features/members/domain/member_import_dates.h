#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/members/domain/member_import_header_aliases.h"
#include "features/members/domain/member_import_spreadsheet.h"

// Date cells of a member spreadsheet, written in PHP-style patterns ("d/m/Y"), read into
// "yyyy-MM-dd"; and the one pattern settled for a whole file before its rows are checked.
namespace shelvora {

// A spreadsheet day serial between 20000 and 80000 (digits, optional fraction) as its date.
std::optional<std::string> parseMemberImportDateSerial(std::string_view value);

// The value read with one pattern: Y four digits, y two (20xx), M a month name of three or more
// letters, m n d j one or two digits, any other character itself. Only real calendar dates.
std::optional<std::string> parseMemberImportDateByPattern(std::string_view value, std::string_view pattern);

// The pattern, then the common patterns, blanks and repeats left out.
std::vector<std::string> memberImportDateCandidates(std::string_view pattern);

struct CompiledDatePattern;

// Reads the date cells of one spreadsheet: serials first, then the settled pattern (or the
// organization's), then every candidate of the organization's pattern when they agree on one date.
class MemberImportDateReader {
public:
    MemberImportDateReader(std::string organizationFormat, std::optional<std::string> importFormat);
    std::optional<std::string> parse(std::string_view value) const;
    const std::string& organizationFormat() const { return _organizationFormat; }

private:
    std::string _organizationFormat;
    std::string _primary;
    std::vector<std::string> _candidates;
    std::shared_ptr<const CompiledDatePattern> _compiledPrimary;
    std::vector<std::shared_ptr<const CompiledDatePattern>> _compiledCandidates;
};

struct MemberImportDateSample {
    long long rowNumber = 0;
    std::string fieldLabel;
    std::string rawValue;

    bool operator==(const MemberImportDateSample&) const = default;
};

// The result of looking at every date cell of a file.
struct MemberImportDateDecision {
    bool needsDecision = false;
    std::optional<std::string> format;              // decided without asking
    std::optional<std::string> organizationFormat;  // preselected when asking
    std::vector<std::string> options;
    std::vector<MemberImportDateSample> samples;  // at most 6
};

inline constexpr std::size_t kMemberImportDateSampleLimit = 6;

// Looks at the date fields' cells of every row (fixes not consulted) and settles the pattern that
// reads them all, or asks when day and month order stays open.
MemberImportDateDecision analyzeMemberImportDateFormat(const MemberImportSpreadsheet& sheet,
                                                       const MemberImportFieldCatalog& fields,
                                                       std::string_view organizationFormat);

}  // namespace shelvora
