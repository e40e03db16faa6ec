#include "features/members/domain/member_export.h"

#include <cstdio>
#include <map>

#include "core/localization/member_page_texts.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/members/domain/member_field_vocabulary.h"

namespace shelvora {

namespace {

constexpr std::string_view kMemberExportSheet = "Members";

std::string memberExportFixedLabel(std::string_view key, AppLanguage language) {
    const MemberPageTexts& texts = language == AppLanguage::Bengali  ? memberPageTextsBengali()
                                   : language == AppLanguage::Arabic ? memberPageTextsArabic()
                                                                     : memberPageTextsEnglish();
    static const std::map<std::string_view, std::string_view MemberPageTexts::*> kLabels{
        {"member_type", &MemberPageTexts::memberType},
        {"membership_plan", &MemberPageTexts::membershipPlan},
        {"libraries", &MemberPageTexts::libraries},
        {"membership_expiry_date", &MemberPageTexts::expiryDate},
        {"created_at", &MemberPageTexts::createdAt},
        {"status", &MemberPageTexts::status},
    };
    const auto found = kLabels.find(key);
    if (found != kLabels.end()) return std::string(texts.*(found->second));
    return memberFieldLabel(key, "", language);
}

bool isMemberExportFixedKey(std::string_view key) {
    for (const char* fixed : {"library_card_number", "full_name", "email", "phone", "member_type", "membership_plan",
                              "libraries", "membership_expiry_date", "created_at", "status"}) {
        if (key == fixed) return true;
    }
    return false;
}

std::string memberExportDate(std::string_view pattern, std::string_view value) {
    const std::string normalized = normalizeMemberDate(value);
    if (normalized.empty()) return "";
    return DateFormatter::formatDateOnly(normalized, pattern);
}

}  // namespace

const std::vector<std::string>& memberExportExtensions() {
    static const std::vector<std::string> kExtensions{"csv", "xlsx", "xls", "ods"};
    return kExtensions;
}

std::vector<MemberExportColumn> memberExportColumns(const std::vector<MemberTypeField>& fieldColumns,
                                                    const std::vector<std::string>& columnOrder,
                                                    AppLanguage language) {
    std::vector<std::string> keys{"library_card_number"};
    for (const auto& key : columnOrder) {
        if (key != "library_card_number" && key != "actions") keys.push_back(key);
    }
    std::vector<MemberExportColumn> columns;
    for (const auto& key : keys) {
        if (isMemberExportFixedKey(key)) {
            columns.push_back({key, memberExportFixedLabel(key, language), false, ""});
            continue;
        }
        for (const auto& field : fieldColumns) {
            if (field.fieldKey != key) continue;
            columns.push_back({key, memberFieldLabel(field, language), true, field.inputType});
            break;
        }
    }
    return columns;
}

std::string memberExportValue(std::string_view datePattern, const Member& member, const MemberExportColumn& column) {
    const std::string& key = column.key;
    if (key == "full_name") return member.fullName;
    if (key == "email") return member.email.value_or("");
    if (key == "phone") {
        // The dialing code alone is the country's, not a phone: a member without a number shows none.
        const std::string phone = member.phone.value_or("");
        if (isBlank(phone)) return "";
        const std::string code = member.dialingCode.value_or("");
        return isBlank(code) ? phone : code + " " + phone;
    }
    if (key == "member_type") return member.memberType ? member.memberType->name : "";
    if (key == "membership_plan") return member.membershipPlan ? member.membershipPlan->name : "";
    if (key == "libraries") {
        std::vector<std::string> names;
        for (const auto& library : member.libraries) names.push_back(library.name);
        return join(names, ", ");
    }
    if (key == "membership_expiry_date") return memberExportDate(datePattern, member.membershipExpiryDate.value_or(""));
    if (key == "created_at") return memberExportDate(datePattern, member.createdAt.value_or(""));
    if (key == "status") return member.status;
    const std::string value = member.fieldDisplay(key);
    if (!column.isField) return value;
    if (isBlank(value)) return "-";
    return column.inputType == "date" ? memberExportDate(datePattern, value) : value;
}

SpreadsheetTable buildMemberExportTable(const std::vector<MemberExportColumn>& columns, std::string_view datePattern,
                                        const std::vector<Member>& members) {
    SpreadsheetTable table;
    table.reserve(members.size() + 1);
    std::vector<std::string> header;
    for (const auto& column : columns) header.push_back(column.label);
    table.push_back(std::move(header));
    for (const auto& member : members) {
        std::vector<std::string> row;
        row.reserve(columns.size());
        for (const auto& column : columns) row.push_back(memberExportValue(datePattern, member, column));
        table.push_back(std::move(row));
    }
    return table;
}

std::string memberExportBytes(const SpreadsheetTable& table, std::string_view extension) {
    if (extension == "csv") return spreadsheetCsv(table);
    if (extension == "xlsx") return spreadsheetXlsx(table, kMemberExportSheet);
    if (extension == "ods") return spreadsheetOds(table, kMemberExportSheet);
    return spreadsheetXml2003(table, kMemberExportSheet);
}

std::string memberExportFileName(int year, int month, int day, int hour, int minute, std::string_view extension) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", year, month, day, hour, minute);
    return "members-export-" + std::string(stamp) + "." + std::string(extension);
}

std::string memberExportPathWithExtension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + std::string(extension);
    std::string chosen(path);
    if (!endsWith(chosen, suffix)) chosen += suffix;
    return chosen;
}

}  // namespace shelvora
