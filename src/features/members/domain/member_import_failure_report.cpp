#include "features/members/domain/member_import_failure_report.h"

#include <chrono>

#include "core/utils/holiday_spreadsheet_parser.h"
#include "features/members/domain/member_import_header_aliases.h"

namespace shelvora {
namespace {

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += separator;
        text += items[index];
    }
    return text;
}

const std::string kSampleEmail = "amina.rahman@example.org";

}  // namespace

std::vector<std::vector<std::string>> buildMemberImportFailureReport(const std::string& errorReasonHeader,
                                                                     const std::vector<std::string>& headers,
                                                                     const std::vector<MemberImportFailureReportRow>& rows) {
    std::vector<std::vector<std::string>> report;
    report.push_back(headers);
    report.front().push_back(errorReasonHeader);
    for (const MemberImportFailureReportRow& row : rows) {
        if (row.reasons.empty()) continue;
        std::vector<std::string> line;
        line.reserve(headers.size() + 1);
        for (std::size_t index = 0; index < headers.size(); ++index) {
            line.push_back(index < row.values.size() ? row.values[index] : std::string());
        }
        line.push_back(joined(row.reasons, " | "));
        report.push_back(std::move(line));
    }
    return report;
}

std::vector<MemberImportFailureReportRow> memberImportFailureRows(const std::vector<const MemberPreviewRow*>& rows) {
    std::vector<MemberImportFailureReportRow> report;
    report.reserve(rows.size());
    for (const MemberPreviewRow* row : rows) report.push_back({row->reportValues, row->errors});
    return report;
}

std::string memberImportCsv(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (std::size_t line = 0; line < rows.size(); ++line) {
        if (line > 0) text += "\r\n";
        for (std::size_t cell = 0; cell < rows[line].size(); ++cell) {
            if (cell > 0) text += ',';
            text += '"';
            for (char c : rows[line][cell]) {
                if (c == '"') text += '"';
                text += c;
            }
            text += '"';
        }
    }
    return text;
}

std::string memberImportDateExample(std::string_view pattern) {
    using namespace std::chrono;
    return holidayTemplateDate(date_pattern::Moment{sys_days{year{2025} / December / 25}}, pattern);
}

std::string memberImportTemplateExample(const MemberTypeField& field, const std::string& datePattern) {
    if (field.fieldKey == "profile_image") return "member.webp";
    if (field.fieldKey == "library_card_number") return "MB0001";
    if (field.fieldKey == "full_name") return "Amina Rahman";
    if (field.fieldKey == "email" || field.inputType == "email") return kSampleEmail;
    if (field.fieldKey == "phone" || field.inputType == "phone") return "9876543210";
    if (field.fieldKey == "date_of_birth" || field.inputType == "date") return memberImportDateExample(datePattern);
    if (field.inputType == "number") return "1";
    if (field.inputType == "single_select") return field.options.empty() ? "Option A" : field.options.front();
    if (field.inputType == "multi_select") {
        if (field.options.empty()) return "";
        if (field.options.size() == 1) return field.options.front();
        return field.options[0] + ", " + field.options[1];
    }
    if (field.inputType == "checkbox") return "Yes";
    return field.label;
}

std::vector<std::vector<std::string>> memberImportTemplateRows(const std::vector<MemberType>& memberTypes,
                                                               const std::vector<MembershipPlan>& plans,
                                                               const std::vector<Library>& libraries,
                                                               const std::string& datePattern) {
    std::vector<std::string> header{"Member Type Code", "Membership Plan Code", "Libraries", "Status"};
    std::vector<std::string> guidance{"Required", "Required",
                                      "Required when more than one library exists; blank uses the only library",
                                      "Optional"};
    const std::string typeCode =
        !memberTypes.empty() && !memberTypes.front().code.empty() ? memberTypes.front().code : "STUDENT";
    const std::string planCode =
        !plans.empty() && !plans.front().code.empty() ? plans.front().code : "BASIC";
    std::vector<std::string> example{typeCode, planCode, libraries.empty() ? "Main Library" : libraries.front().name,
                                     "active"};
    const MemberImportFieldCatalog catalog(memberTypes);
    for (const MemberTypeField& field : catalog.templateFields()) {
        header.push_back(field.fieldKey == "profile_image" ? "Photo" : field.label);
        guidance.push_back(field.required ? "Required" : "Optional");
        example.push_back(memberImportTemplateExample(field, datePattern));
    }
    return {header, guidance, example};
}

}  // namespace shelvora
