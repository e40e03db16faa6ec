#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// How a report's chart is drawn. A chart with an empty type is the empty record: the definition
// configures no chart, but says so explicitly ({} on the wire).
struct ReportChart {
    std::string type;       // "bar", "donut" or "line"
    std::string dimension;  // "category" or "date"
    std::optional<std::string> groupBy;
    // Whether the record carries "date_bucket" at all (null when it holds no value).
    bool hasDateBucket = false;
    std::optional<std::string> dateBucket;  // "day" or "month" for line charts
    std::string metric;
    std::string valueFormat;

    bool isEmptyRecord() const { return type.empty(); }
    nlohmann::ordered_json toJson() const;
    static ReportChart fromJson(const nlohmann::ordered_json& json);
    bool operator==(const ReportChart&) const = default;
};

// One column of a listed definition: its key and the label the screens show.
struct ReportColumn {
    std::string key;
    std::string label;
    bool operator==(const ReportColumn&) const = default;
};

// One report of the catalogue. It travels as a string-keyed map, so toJson writes the wire
// names in the catalogue's field order; absent optional fields are left out.
struct ReportDefinition {
    std::string key;
    std::string module;
    std::optional<std::string> dataset;
    std::optional<std::string> scope;
    std::string category;
    std::string name;
    std::string description;
    std::optional<std::string> nameKey;
    bool popular = false;
    std::optional<std::string> defaultDatePreset;
    std::vector<std::string> filters;
    std::vector<std::string> defaultColumns;
    std::vector<std::string> sortFields;
    std::vector<std::string> groupFields;
    std::optional<ReportChart> chart;  // none: no chart field at all
    std::vector<std::string> exports;

    // Set only on the definitions ReportingDefinitionCatalog::forModule hands out.
    std::optional<std::vector<ReportColumn>> columns;
    // Filter key to the option values allowed for it, in order.
    std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> filterOptionValues;

    // The allowed values of a filter key, or none when every value is allowed.
    const std::vector<std::string>* allowedValues(const std::string& filterKey) const;
    bool acceptsFilter(const std::string& filterKey) const;

    nlohmann::ordered_json toJson() const;
    static ReportDefinition fromJson(const nlohmann::ordered_json& json);
    bool operator==(const ReportDefinition&) const = default;
};

}  // namespace shelvora
