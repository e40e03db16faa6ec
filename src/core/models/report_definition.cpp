#include "core/models/report_definition.h"

#include <algorithm>

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

Json wireOptionalText(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

std::optional<std::string> wireOptionalTextAt(const Json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string wireTextAt(const Json& json, const char* key) {
    return wireOptionalTextAt(json, key).value_or(std::string());
}

std::vector<std::string> wireTextListAt(const Json& json, const char* key) {
    std::vector<std::string> list;
    const auto found = json.find(key);
    if (found == json.end() || !found->is_array()) return list;
    for (const auto& entry : *found) {
        if (entry.is_string()) list.push_back(entry.get<std::string>());
    }
    return list;
}

void putWireOptional(Json& json, const char* key, const std::optional<std::string>& value) {
    if (value) json[key] = *value;
}

}  // namespace

Json ReportChart::toJson() const {
    Json json = Json::object();
    if (isEmptyRecord()) return json;
    json["type"] = type;
    json["dimension"] = dimension;
    json["group_by"] = wireOptionalText(groupBy);
    if (hasDateBucket) json["date_bucket"] = wireOptionalText(dateBucket);
    json["metric"] = metric;
    json["value_format"] = valueFormat;
    return json;
}

ReportChart ReportChart::fromJson(const Json& json) {
    ReportChart chart;
    if (!json.is_object()) return chart;
    chart.type = wireTextAt(json, "type");
    chart.dimension = wireTextAt(json, "dimension");
    chart.groupBy = wireOptionalTextAt(json, "group_by");
    chart.hasDateBucket = json.contains("date_bucket");
    chart.dateBucket = wireOptionalTextAt(json, "date_bucket");
    chart.metric = wireTextAt(json, "metric");
    chart.valueFormat = wireTextAt(json, "value_format");
    return chart;
}

const std::vector<std::string>* ReportDefinition::allowedValues(const std::string& filterKey) const {
    if (!filterOptionValues) return nullptr;
    for (const auto& [key, values] : *filterOptionValues) {
        if (key == filterKey) return &values;
    }
    return nullptr;
}

bool ReportDefinition::acceptsFilter(const std::string& filterKey) const {
    return std::find(filters.begin(), filters.end(), filterKey) != filters.end();
}

Json ReportDefinition::toJson() const {
    Json json = Json::object();
    json["key"] = key;
    json["module"] = module;
    putWireOptional(json, "dataset", dataset);
    putWireOptional(json, "scope", scope);
    json["category"] = category;
    json["name"] = name;
    json["description"] = description;
    putWireOptional(json, "name_key", nameKey);
    json["popular"] = popular;
    putWireOptional(json, "default_date_preset", defaultDatePreset);
    json["filters"] = filters;
    json["default_columns"] = defaultColumns;
    json["sort_fields"] = sortFields;
    json["group_fields"] = groupFields;
    if (chart) json["chart"] = chart->toJson();
    json["exports"] = exports;
    if (columns) {
        Json list = Json::array();
        for (const auto& column : *columns) list.push_back(Json{{"key", column.key}, {"label", column.label}});
        json["columns"] = std::move(list);
    }
    if (filterOptionValues) {
        Json options = Json::object();
        for (const auto& [filterKey, values] : *filterOptionValues) options[filterKey] = values;
        json["filter_option_values"] = std::move(options);
    }
    return json;
}

ReportDefinition ReportDefinition::fromJson(const Json& json) {
    ReportDefinition definition;
    if (!json.is_object()) return definition;
    definition.key = wireTextAt(json, "key");
    definition.module = wireTextAt(json, "module");
    definition.dataset = wireOptionalTextAt(json, "dataset");
    definition.scope = wireOptionalTextAt(json, "scope");
    definition.category = wireTextAt(json, "category");
    definition.name = wireTextAt(json, "name");
    definition.description = wireTextAt(json, "description");
    definition.nameKey = wireOptionalTextAt(json, "name_key");
    definition.popular = json.value("popular", false);
    definition.defaultDatePreset = wireOptionalTextAt(json, "default_date_preset");
    definition.filters = wireTextListAt(json, "filters");
    definition.defaultColumns = wireTextListAt(json, "default_columns");
    definition.sortFields = wireTextListAt(json, "sort_fields");
    definition.groupFields = wireTextListAt(json, "group_fields");
    if (const auto chart = json.find("chart"); chart != json.end() && chart->is_object()) {
        definition.chart = ReportChart::fromJson(*chart);
    }
    definition.exports = wireTextListAt(json, "exports");
    if (const auto columns = json.find("columns"); columns != json.end() && columns->is_array()) {
        definition.columns.emplace();
        for (const auto& column : *columns) {
            if (!column.is_object()) continue;
            definition.columns->push_back({wireTextAt(column, "key"), wireTextAt(column, "label")});
        }
    }
    if (const auto options = json.find("filter_option_values"); options != json.end() && options->is_object()) {
        definition.filterOptionValues.emplace();
        for (const auto& [filterKey, values] : options->items()) {
            std::vector<std::string> allowed;
            if (values.is_array()) {
                for (const auto& value : values) {
                    if (value.is_string()) allowed.push_back(value.get<std::string>());
                }
            }
            definition.filterOptionValues->emplace_back(filterKey, std::move(allowed));
        }
    }
    return definition;
}

}  // namespace shelvora
