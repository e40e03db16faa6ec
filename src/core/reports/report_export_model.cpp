// The export payload of a report result: what the export files and the export preview show.
#include <string>
#include <vector>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_values.h"
#include "core/utils/text.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

namespace report_export {

namespace {

// A preview shows this many rows; "preview_truncated" tells whether the report has more.
constexpr std::size_t kPreviewRows = 50;

const Json& objectOrEmpty(const Json& object, std::string_view key) {
    static const Json empty = Json::object();
    const Json* value = given(object, key);
    return value && value->is_object() ? *value : empty;
}

const Json& listOrEmpty(const Json& object, std::string_view key) {
    static const Json empty = Json::array();
    const Json* value = given(object, key);
    return value && value->is_array() ? *value : empty;
}

bool requestFlagIsFalse(const Json& request, std::string_view key) { return !optionNotFalse(request, key); }

std::string firstText(std::initializer_list<std::optional<std::string>> choices, std::string fallback) {
    for (const auto& choice : choices) {
        if (choice) return *choice;
    }
    return fallback;
}

// The figure of the KPI with the key, else 0.
Json kpiFigure(const Json& kpis, std::string_view key, std::string_view figure) {
    for (const auto& kpi : kpis) {
        if (kpi.is_object() && memberText(kpi, "key") == key) {
            const Json* value = given(kpi, figure);
            return value ? *value : Json(0);
        }
    }
    return 0;
}

// The applied columns with their labels and the value formats the result declares.
Json columnsOf(const Json& applied, const Json& definition, const Json& localizedLabels, const Json& formats) {
    const Json& definitionColumns = listOrEmpty(definition, "columns");
    Json columns = Json::array();
    for (const auto& entry : listOrEmpty(applied, "columns")) {
        const std::string key = textOf(entry);
        if (key.empty()) continue;
        std::optional<std::string> label = givenText(localizedLabels, key);
        for (auto column = definitionColumns.begin(); !label && column != definitionColumns.end(); ++column) {
            if (column->is_object() && memberText(*column, "key") == key) {
                label = givenText(*column, "label");
            }
        }
        columns.push_back(exportColumn(key, label ? *label : ReportExportBuilder::_label(key), formats));
    }
    return columns;
}

Json kpisOf(const Json& kpis, const Json& localizedLabels) {
    Json copies = Json::array();
    for (const auto& kpi : kpis) {
        Json copy = kpi;
        if (copy.is_object()) {
            if (auto label = givenText(localizedLabels, memberText(copy, "key"))) copy["label"] = *label;
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

Json chartOf(const Json& chart, const std::string& otherLabel) {
    Json copy = chart;
    if (!copy.is_object()) return copy;
    const auto series = copy.find("series");
    if (series == copy.end() || !series->is_array()) return copy;
    for (auto& line : *series) {
        if (!line.is_object()) continue;
        const auto data = line.find("data");
        if (data == line.end() || !data->is_array()) continue;
        for (auto& point : *data) {
            if (point.is_object() && point.value("is_other", Json()) == Json(true)) point["label"] = otherLabel;
        }
    }
    return copy;
}

std::string libraryNamesOf(const Json& context) {
    std::string names;
    for (const auto& entry : listOrEmpty(context, "library_names")) {
        const std::string name = textOf(entry);
        if (name.empty()) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

// `result` is left as it was unless `takeRows`: then its rows are moved into the payload.
Json exportPayload(const Json& request, const Json& result, bool previewOnly, bool takeRows) {
    const Json& definition = objectOrEmpty(result, "definition");
    const Json& context = objectOrEmpty(result, "context");
    const Json& generated = objectOrEmpty(result, "generated");
    // Columns, figures and filters each have their own labels: a figure keyed "total" (the record
    // count) must never rename a column keyed "total".
    const Json& localizedLabels = objectOrEmpty(request, "localized_labels");
    const Json& kpiLabels = objectOrEmpty(request, "localized_kpi_labels");
    const Json& filterLabels = objectOrEmpty(request, "localized_filter_labels");
    const Json& resultKpis = listOrEmpty(result, "kpis");
    const Json* applied = given(result, "applied");

    Json texts = defaultExportTexts();
    const Json& givenTexts = objectOrEmpty(request, "export_text");
    for (const auto& [key, text] : givenTexts.items()) texts[key] = text;

    // Every row, the department total row included: the preview's cut and the counts need them.
    const Json& resultRows = listOrEmpty(result, "rows");
    std::vector<const Json*> rows;  // the result's rows, the total row after them
    rows.reserve(resultRows.size() + 1);
    for (const auto& row : resultRows) rows.push_back(&row);
    Json totalRow;
    if (memberText(definition, "dataset") == "collection_departments") {
        totalRow = Json{{"department", exportText(texts, "total")},
                        {"subject", "\xE2\x80\x94"},
                        {"titles", kpiFigure(resultKpis, "titles", "value")},
                        {"volumes", kpiFigure(resultKpis, "volumes", "value")},
                        {"acquisition_cost", kpiFigure(resultKpis, "amount", "value_minor")}};
        rows.push_back(&totalRow);
    }
    Json payloadRows = Json::array();
    if (!requestFlagIsFalse(request, "include_table")) {
        const std::size_t count = previewOnly ? std::min(rows.size(), kPreviewRows) : rows.size();
        for (std::size_t index = 0; index < count; ++index) {
            if (!rows[index]->is_object()) {
                payloadRows.push_back(Json::object());
            } else if (takeRows) {
                // The caller handed the result over, so its rows are not const.
                payloadRows.push_back(std::move(*const_cast<Json*>(rows[index])));
            } else {
                payloadRows.push_back(*rows[index]);
            }
        }
    }

    const Json* chart = given(result, "chart");
    const Json* total = given(objectOrEmpty(result, "pagination"), "total");
    const Json* generatedAt = given(generated, "generated_at");
    // The first name that is not blank: a user without a stored name must not hide the line.
    const Json* generatedBy = nullptr;
    for (const auto& [from, key] : {std::pair<const Json*, const char*>{&request, "generated_by"},
                                    {&context, "generated_by_name"},
                                    {&generated, "generated_by"}}) {
        const Json* found = given(*from, key);
        if (found && !trim(textOf(*found)).empty()) {
            generatedBy = found;
            break;
        }
    }

    Json payload = Json::object();
    // Growing an ordered map copies its values (its keys are const), the rows included.
    payload.get_ref<Json::object_t&>().reserve(20);
    payload["title"] = firstText({givenText(request, "localized_title"), givenText(definition, "name")}, "Report");
    payload["description"] =
        firstText({givenText(request, "localized_description"), givenText(definition, "description")}, "");
    payload["organization_name"] =
        firstText({givenText(request, "organization_name"), givenText(context, "organization_name")}, "");
    payload["library_name"] = firstText({givenText(request, "library_name")}, libraryNamesOf(context));
    payload["generated_at"] = generatedAt ? *generatedAt : Json();
    payload["generated_by"] = generatedBy ? Json(textOf(*generatedBy)) : Json();
    payload["logo_data_uri"] = givenText(context, "logo_data_uri").value_or("");
    payload["applied"] = applied ? *applied : Json();
    payload["columns"] =
        columnsOf(applied ? *applied : Json(), definition, localizedLabels, objectOrEmpty(result, "column_formats"));
    payload["kpis"] =
        requestFlagIsFalse(request, "include_summary") ? Json::array() : kpisOf(resultKpis, kpiLabels);
    payload["chart"] =
        requestFlagIsFalse(request, "include_chart") || !chart ? Json() : chartOf(*chart, exportText(texts, "other"));
    const Json* groups = given(result, "groups");
    payload["groups"] = groups ? *groups : Json::array();
    payload["rows"] = std::move(payloadRows);
    payload["row_count"] = total ? *total : Json(rows.size());
    payload["preview_truncated"] = rows.size() > kPreviewRows;
    payload["locale"] = givenText(request, "locale").value_or("en");
    payload["localized_labels"] = localizedLabels;
    payload["localized_filter_labels"] = filterLabels;
    payload["text"] = std::move(texts);
    payload["options"] = request;
    return payload;
}

}  // namespace

}  // namespace report_export

ReportExportPayload ReportExportBuilder::previewModel(const Json& request, const Json& result, bool previewOnly) {
    return report_export::exportPayload(request, result, previewOnly, false);
}

ReportExportPayload ReportExportBuilder::previewModel(const Json& request, Json&& result, bool previewOnly) {
    return report_export::exportPayload(request, result, previewOnly, true);
}

}  // namespace shelvora
