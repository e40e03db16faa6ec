#include "features/library_locations/data/shelf_location_exports.h"

#include <stdexcept>

#include "core/reports/report_export_builder.h"
#include "core/utils/iso_time.h"
#include "core/utils/spreadsheet_writers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string nowUtc(const Clock& clock) { return formatUtcIsoTime(clock.now()); }

std::string labelOf(const Json& labels, const char* key) {
    const auto it = labels.find(key);
    return it != labels.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string requiredLabel(const Json& labels, const char* key) {
    const auto it = labels.find(key);
    if (it == labels.end() || !it->is_string()) throw std::invalid_argument(std::string("Missing export label: ") + key);
    return it->get<std::string>();
}

// The sum of the rows' "items"; a missing count is 0, one that is not a number is refused.
long long totalItems(const std::vector<Json>& rows) {
    long long total = 0;
    for (const auto& row : rows) {
        const auto it = row.find("items");
        if (it == row.end() || it->is_null()) continue;
        if (!it->is_number()) throw std::invalid_argument("A shelf location's item count is not a number.");
        total += it->is_number_integer() ? it->get<long long>() : static_cast<long long>(it->get<double>());
    }
    return total;
}

Json basePayload(const std::string& title, const std::string& organizationName, const std::string& libraryName,
                 const Clock& clock) {
    Json payload = Json::object();
    payload["title"] = title;
    payload["generated_at"] = nowUtc(clock);
    payload["organization_name"] = organizationName;
    payload["library_name"] = libraryName;
    return payload;
}

void finishPayload(Json& payload, const std::string& locale, Json localizedLabels, bool summary) {
    payload["groups"] = Json::array();
    payload["chart"] = nullptr;
    payload["applied"] = Json::object();
    payload["locale"] = locale;
    payload["localized_labels"] = std::move(localizedLabels);
    payload["text"] = Json::object();
    payload["options"] = Json{{"include_table", true},      {"include_summary", summary}, {"include_chart", false},
                              {"include_filters", false},   {"orientation", "landscape"}, {"paper", "A4"}};
}

}  // namespace

std::string ShelfLocationsExport::csv(const Json& labels, const std::string& libraryName,
                                      const std::string& organizationName, const std::vector<Json>& rows,
                                      const std::string& title, const Clock& clock) {
    SpreadsheetTable lines;
    lines.push_back({title});
    lines.push_back({labelOf(labels, "organization"), organizationName});
    lines.push_back({labelOf(labels, "library"), libraryName});
    lines.push_back({labelOf(labels, "generatedAt"), nowUtc(clock)});
    lines.push_back({labelOf(labels, "selectedLocations"), std::to_string(rows.size())});
    lines.push_back({labelOf(labels, "totalItems"), std::to_string(totalItems(rows))});
    lines.push_back({});
    lines.push_back({labelOf(labels, "location"), labelOf(labels, "items"), labelOf(labels, "description")});
    for (const auto& row : rows) {
        lines.push_back({reportExportCellText(row, "location"), reportExportCellText(row, "items"),
                         reportExportCellText(row, "description")});
    }
    return spreadsheetCsv(lines, CsvQuoting::Always);
}

Json ShelfLocationsExport::payload(const Json& labels, const std::string& libraryName, const std::string& locale,
                                   const std::string& organizationName, const std::vector<Json>& rows,
                                   const std::string& title, const Clock& clock) {
    const long long total = totalItems(rows);
    Json payload = basePayload(title, organizationName, libraryName, clock);
    payload["columns"] = Json::array({Json{{"key", "location"}, {"label", requiredLabel(labels, "location")}},
                                      Json{{"key", "items"}, {"label", requiredLabel(labels, "items")}},
                                      Json{{"key", "description"}, {"label", requiredLabel(labels, "description")}}});
    payload["rows"] = rows;
    payload["kpis"] =
        Json::array({Json{{"label", requiredLabel(labels, "selectedLocations")}, {"value", rows.size()}},
                     Json{{"label", requiredLabel(labels, "totalItems")}, {"value", total}}});
    finishPayload(payload, locale, labels, true);
    return payload;
}

std::string ShelfLocationsExport::build(std::string_view format, const Json& labels, const std::string& libraryName,
                                        const std::string& locale, const std::string& organizationName,
                                        const std::vector<Json>& rows, const std::string& title, const Clock& clock) {
    return ReportExportBuilder::generate(payload(labels, libraryName, locale, organizationName, rows, title, clock),
                                         format);
}

Json ShelfItemsExport::payload(const std::vector<shelf_items::ShelfItemsColumn>& columns, const std::string& locale,
                               const std::vector<Json>& rows, const std::string& title, const Clock& clock) {
    Json payload = basePayload(title, "", "", clock);
    Json list = Json::array();
    Json labels = Json::object();
    for (const auto& column : columns) {
        list.push_back(Json{{"key", column.key}, {"label", column.label}});
        labels[column.key] = column.label;
    }
    payload["columns"] = std::move(list);
    payload["rows"] = rows;
    payload["kpis"] = Json::array();
    finishPayload(payload, locale, std::move(labels), false);
    return payload;
}

std::string ShelfItemsExport::build(const std::vector<shelf_items::ShelfItemsColumn>& columns, std::string_view format,
                                    const std::string& locale, const std::vector<Json>& rows,
                                    const std::string& title, const Clock& clock) {
    return ReportExportBuilder::generate(payload(columns, locale, rows, title, clock), format);
}

}  // namespace shelvora
