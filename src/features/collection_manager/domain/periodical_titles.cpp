#include "features/collection_manager/domain/periodical_titles.h"

#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/utils/spreadsheet_writers.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"
#include "features/collection_manager/domain/periodical_schedule.h"

namespace shelvora::periodicals {

namespace {

using material_json::member;

// A map entry that must be a map when present.
Json mapEntry(const Json& map, const char* key, const char* what) {
    const Json& value = member(map, key);
    if (value.is_null()) return Json::object();
    if (!value.is_object()) throw std::invalid_argument(std::string(what) + " must be a map.");
    return value;
}

long long wholeCount(const Json& value) {
    long long count = 0;
    if (value.is_number_integer()) {
        count = value.get<long long>();
    } else if (value.is_number()) {
        count = static_cast<long long>(value.get<double>());
    } else if (value.is_string()) {
        try {
            std::size_t used = 0;
            const std::string text = trim(value.get<std::string>());
            count = std::stoll(text, &used);
            if (used != text.size()) count = 0;
        } catch (const std::exception&) {
            count = 0;
        }
    }
    return count < 0 ? 0 : count;
}

}  // namespace

Json periodicalDataFieldsWithIssueSummary(const SessionCollectionRow& row, const Json& copyRows, const CalendarDate& today,
                                          bool clearEmptySchedule) {
    const Json rows = copyRows.is_array() ? copyRows : Json::array();
    if (clearEmptySchedule && rows.empty()) {
        Json fields = row.dataFields.is_object() ? row.dataFields : Json::object();
        Json group = mapEntry(fields, "periodical", "The periodical group");
        group["frequency"] = collection::periodicalFrequencyValue(fields);
        for (const char* key : {"latestIssueDate", "upcomingIssueDate", "latestScheduleDate"}) group[key] = "";
        fields["periodical"] = std::move(group);
        return fields;
    }
    Json fields = collection::periodicalDataFieldsWithIssueSummary(row.dataFields, row.typeKey, rows, today);
    if (!fields.is_object()) fields = Json::object();
    SessionCollectionRow withRows = row;
    withRows.copyRows = rows;
    withRows.dataFields = fields;
    Json group = mapEntry(fields, "periodical", "The periodical group");
    group["frequency"] = collection::periodicalFrequencyValue(fields);
    const std::string noArrival = periodicalLatestNoArrivalDateText(withRows);
    group["latestNoArrivalDate"] = noArrival == "-" ? std::string() : noArrival;
    fields["periodical"] = std::move(group);
    return fields;
}

Json periodicalPayloadWithIssueSummary(const Json& payload, const CalendarDate& today, const PeriodicalArrivalStamp& stamp) {
    const std::string issueDateDefault = collection::periodicalFormatDate(today);
    Json copyFields = mapEntry(payload, "copyFields", "The copy fields");
    Json standard = mapEntry(copyFields, "standard", "The standard copy fields");
    if (trim(material_json::trimmedText(standard, "issueDate")).empty()) standard["issueDate"] = issueDateDefault;
    const Json& givenRows = member(payload, "copyRows");
    if (!givenRows.is_null() && !givenRows.is_array()) throw std::invalid_argument("The copy rows must be a list.");
    const Json dataFields = mapEntry(payload, "dataFields", "The data fields");
    const Json basic = mapEntry(dataFields, "basic", "The basic data fields");

    const long long count = wholeCount(member(payload, "copyCount"));
    Json rows = Json::array();
    for (long long i = 0; i < count; ++i) {
        Json row = standard;
        const Json* own = givenRows.is_array() && i < static_cast<long long>(givenRows.size()) ? &givenRows[i] : nullptr;
        if (own && own->is_object()) {
            for (const auto& [key, value] : own->items()) row[key] = value;
        }
        const std::string ownDate = own ? material_json::trimmedText(*own, "issueDate") : std::string();
        row["issueDate"] = ownDate.empty() ? issueDateDefault : ownDate;
        std::string copyId = own ? material_json::trimmedText(*own, "copyId") : std::string();
        if (copyId.empty() && own) copyId = material_json::trimmedText(*own, "id");
        row["copyId"] = copyId.empty() ? "periodical-copy-" + std::to_string(stamp.micros) + "-" + std::to_string(i) : copyId;
        row["receivedAt"] = stamp.localIso;
        row["periodicalStatus"] = "received";
        row["status"] = "available";
        rows.push_back(std::move(row));
    }
    const Json& title = member(basic, "title");
    rows = ensureUniquePeriodicalIssueKeys(rows, title.is_string() ? title.get<std::string>() : std::string());

    SessionCollectionRow summaryRow;
    summaryRow.id = material_json::trimmedText(payload, "id");
    summaryRow.typeKey = material_json::trimmedText(payload, "materialTypeKey");
    summaryRow.type = material_json::trimmedText(payload, "materialTypeName");
    summaryRow.dataFields = dataFields;
    summaryRow.copyRows = rows;
    summaryRow.copies = static_cast<long long>(rows.size());
    summaryRow.currentIssuesCount = summaryRow.copies;

    Json result = payload.is_object() ? payload : Json::object();
    copyFields["standard"] = std::move(standard);
    result["copyCount"] = rows.size();
    result["copyFields"] = std::move(copyFields);
    result["dataFields"] = periodicalDataFieldsWithIssueSummary(summaryRow, rows, today);
    result["copyRows"] = std::move(rows);
    return result;
}

CollectionMaterialTypePreset withPeriodicalIssueDateDefault(const CollectionMaterialTypePreset& type,
                                                            const std::string& issueDate) {
    Json copyFields = type.copyFields && type.copyFields->is_object() ? *type.copyFields : Json::object();
    const Json& standard = member(copyFields, "standard");
    if (standard.is_array()) {
        Json fields = Json::array();
        for (const auto& field : standard) {
            if (!field.is_object()) continue;
            Json copy = field;
            if (material_json::fieldKey(copy) == "issueDate") copy["defaultValue"] = issueDate;
            fields.push_back(std::move(copy));
        }
        copyFields["standard"] = std::move(fields);
    }
    CollectionMaterialTypePreset::Changes changes;
    changes.copyFields = std::make_shared<const Json>(std::move(copyFields));
    return type.copyWith(changes);
}

std::string defaultPeriodicalTypeKey(const std::vector<CollectionMaterialTypePreset>& periodicalTypes) {
    for (const auto& type : periodicalTypes) {
        if (type.key == "newspaper") return type.key;
    }
    return periodicalTypes.empty() ? "book" : periodicalTypes.front().key;
}

std::string periodicalCsvLine(const std::vector<std::string>& cells) {
    std::vector<std::string> quoted;
    quoted.reserve(cells.size());
    for (const auto& cell : cells) quoted.push_back(spreadsheetCsvCell(cell, CsvQuoting::Always));
    return join(quoted, ",");
}

std::string periodicalsExportCsv(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::string> text;
    text.reserve(lines.size());
    for (const auto& line : lines) text.push_back(periodicalCsvLine(line));
    return join(text, "\n");
}

std::vector<std::vector<std::string>> periodicalBatchSlices(const std::vector<std::string>& ids,
                                                            const std::map<std::string, long long>& knownCopies) {
    std::vector<std::vector<std::string>> slices;
    std::vector<std::string> known;
    long long knownSum = 0;
    std::vector<std::string> unknown;
    for (const auto& id : ids) {
        const auto found = knownCopies.find(id);
        if (found == knownCopies.end()) {
            unknown.push_back(id);
            if (unknown.size() == kPeriodicalBatchUnknownSlice) slices.push_back(std::move(unknown)), unknown.clear();
            continue;
        }
        const long long copies = std::max(found->second, 0LL);
        if (!known.empty() && (knownSum + copies > kPeriodicalBatchCopyLimit || known.size() == kPeriodicalBatchTitleLimit)) {
            slices.push_back(std::move(known));
            known.clear();
            knownSum = 0;
        }
        known.push_back(id);
        knownSum += copies;
    }
    if (!known.empty()) slices.push_back(std::move(known));
    if (!unknown.empty()) slices.push_back(std::move(unknown));
    return slices;
}

bool periodicalBatchReachedLimit(const Json& answer) {
    long long reached = 0;
    const Json& affected = member(answer, "affected");
    if (affected.is_number()) reached += static_cast<long long>(affected.get<double>());
    const Json& skipped = member(answer, "skippedCopyIds");
    if (skipped.is_array()) reached += static_cast<long long>(skipped.size());
    return reached >= kPeriodicalBatchCopyLimit;
}

}  // namespace shelvora::periodicals
