#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member.h"
#include "core/utils/spreadsheet_writers.h"

namespace shelvora {

// The export file formats, in the order offered: "csv", "xlsx", "xls" (XML Spreadsheet 2003),
// "ods".
const std::vector<std::string>& memberExportExtensions();

// One column of the export: its key, its header and, for a field column, its input type.
struct MemberExportColumn {
    std::string key;
    std::string label;
    bool isField = false;
    std::string inputType;
};

// The member id first, then the table's column order without "actions"; keys that are neither
// fixed columns nor current field columns are left out.
std::vector<MemberExportColumn> memberExportColumns(const std::vector<MemberTypeField>& fieldColumns,
                                                    const std::vector<std::string>& columnOrder,
                                                    AppLanguage language);

// The text of one cell; dates in the organization's pattern without time.
std::string memberExportValue(std::string_view datePattern, const Member& member, const MemberExportColumn& column);

// Row 0 the labels, then one row per member in the given order.
SpreadsheetTable buildMemberExportTable(const std::vector<MemberExportColumn>& columns, std::string_view datePattern,
                                        const std::vector<Member>& members);

// The file's bytes for the extension; the sheet is named "Members".
std::string memberExportBytes(const SpreadsheetTable& table, std::string_view extension);

// "members-export-YYYYMMDDHHMM.<extension>" for the local time given as its fields.
std::string memberExportFileName(int year, int month, int day, int hour, int minute, std::string_view extension);

// The chosen path, with ".<extension>" appended unless it already ends with it.
std::string memberExportPathWithExtension(std::string_view path, std::string_view extension);

}  // namespace shelvora
