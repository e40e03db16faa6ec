#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models/member.h"
#include "features/members/domain/member_import_rows.h"

// The documents of the member import: the sample template, the errors file and the report of the
// rows that failed, all as CSV.
namespace shelvora {

// One row of a failure report: the spreadsheet cells and the reasons it failed.
struct MemberImportFailureReportRow {
    std::vector<std::string> values;
    std::vector<std::string> reasons;
};

// The headers plus the reason column, then one line per row with reasons (cells padded to the
// headers, reasons joined by " | ").
std::vector<std::vector<std::string>> buildMemberImportFailureReport(const std::string& errorReasonHeader,
                                                                     const std::vector<std::string>& headers,
                                                                     const std::vector<MemberImportFailureReportRow>& rows);

// The report rows of preview rows: their cells and their error messages (warnings are no reason).
std::vector<MemberImportFailureReportRow> memberImportFailureRows(const std::vector<const MemberPreviewRow*>& rows);

// Every cell quoted with inner quotes doubled, cells joined by ",", rows by CR LF, no break after
// the last row and no byte-order mark. Cells are written as they are, so a saved errors file
// reads back into the import unchanged.
std::string memberImportCsv(const std::vector<std::vector<std::string>>& rows);

// The sample template: header, guidance and example rows over the organization's lists, with
// date examples in the organization's pattern.
std::vector<std::vector<std::string>> memberImportTemplateRows(const std::vector<MemberType>& memberTypes,
                                                               const std::vector<MembershipPlan>& plans,
                                                               const std::vector<Library>& libraries,
                                                               const std::string& datePattern);

// The example cell of one template field.
std::string memberImportTemplateExample(const MemberTypeField& field, const std::string& datePattern);

// 25 December 2025 in a PHP-style pattern ("d/m/Y" gives "25/12/2025", "d M Y" "25 Dec 2025").
std::string memberImportDateExample(std::string_view pattern);

inline constexpr std::string_view kMemberImportTemplateFileName = "member-import-template.csv";

}  // namespace shelvora
