#include "features/reports/domain/report_workspace_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/services/reporting_definition_catalog.h"

namespace shelvora::report_workspace {

namespace report_workspace_rules_detail {
namespace {

std::string text(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string lower(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

bool isPreset(std::string_view preset) {
    return preset == "all" || preset == "today" || preset == "this_month" || preset == "this_year" ||
           preset == "custom";
}

bool isDay(const std::optional<std::string>& day) {
    if (!day || day->size() != 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? (*day)[i] != '-' : !std::isdigit(static_cast<unsigned char>((*day)[i]))) return false;
    }
    return true;
}

}  // namespace
}  // namespace report_workspace_rules_detail

bool moduleAllows(std::string_view module, std::string_view action, const PermissionCheck& hasPermission) {
    if (!hasPermission) return false;
    const auto key = ReportAccess::requiredReportPermission(module, action);
    if (!key || !hasPermission(*key)) return false;
    return module != "accounts" || hasPermission("accounts.view");
}

std::vector<ReportSection> sectionsOf(const std::vector<Json>& definitions) {
    using namespace report_workspace_rules_detail;
    std::vector<const Json*> used;
    for (const Json& definition : definitions) {
        if (definition.value("is_favorite", false) || definition.value("usage_count", 0LL) > 0) used.push_back(&definition);
    }
    std::stable_sort(used.begin(), used.end(), [](const Json* a, const Json* b) {
        const bool favoriteA = a->value("is_favorite", false);
        const bool favoriteB = b->value("is_favorite", false);
        if (favoriteA != favoriteB) return favoriteA;
        const long long usesA = a->value("usage_count", 0LL);
        const long long usesB = b->value("usage_count", 0LL);
        if (usesA != usesB) return usesA > usesB;
        return text(*a, "last_used_at") > text(*b, "last_used_at");
    });
    if (used.empty()) {
        for (const Json& definition : definitions) {
            if (definition.value("popular", false)) used.push_back(&definition);
        }
    }
    std::vector<ReportSection> sections;
    if (!used.empty()) {
        ReportSection popular;
        for (std::size_t i = 0; i < used.size() && i < kPopularReports; ++i) popular.reports.push_back(*used[i]);
        sections.push_back(std::move(popular));
    }
    std::map<std::string, std::size_t> byCategory;
    for (const Json& definition : definitions) {
        const std::string category = text(definition, "category");
        auto [at, added] = byCategory.emplace(category, sections.size());
        if (added) sections.push_back(ReportSection{category, {}});
        sections[at->second].reports.push_back(definition);
    }
    return sections;
}

std::vector<Json> matching(const std::vector<Json>& definitions, std::string_view search,
                           const std::function<std::string(const std::string&)>& localized) {
    using namespace report_workspace_rules_detail;
    std::string needle(search);
    while (!needle.empty() && needle.front() == ' ') needle.erase(needle.begin());
    while (!needle.empty() && needle.back() == ' ') needle.pop_back();
    if (needle.empty()) return definitions;
    needle = lower(needle);
    std::vector<Json> found;
    for (const Json& definition : definitions) {
        std::string haystack = text(definition, "name") + "\n" + text(definition, "description") + "\n" +
                               text(definition, "key");
        if (localized) haystack += "\n" + localized(text(definition, "name"));
        if (lower(haystack).find(needle) != std::string::npos) found.push_back(definition);
    }
    return found;
}

std::string filterLabel(std::string_view filterKey) {
    std::string_view key = filterKey;
    if (key.size() > 3 && key.substr(key.size() - 3) == "_id") key.remove_suffix(3);
    return ReportingDefinitionCatalog::columnLabel(key);
}

std::vector<std::string> formFilters(const Json& definition) {
    std::vector<std::string> keys;
    const auto found = definition.is_object() ? definition.find("filters") : definition.end();
    if (!definition.is_object() || found == definition.end() || !found->is_array()) return keys;
    for (const auto& entry : *found) {
        if (!entry.is_string()) continue;
        const std::string key = entry.get<std::string>();
        if (key == "date_from" || key == "date_to") continue;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return keys;
}

bool Period::complete() const {
    using namespace report_workspace_rules_detail;
    if (preset != "custom") return isPreset(preset);
    return isDay(dateFrom) && isDay(dateTo) && *dateFrom <= *dateTo;
}

Period initialPeriod(const Json& definition) {
    using namespace report_workspace_rules_detail;
    Period period;
    const std::string preset = text(definition, "default_date_preset");
    period.preset = isPreset(preset) && preset != "custom" ? preset : "all";
    return period;
}

Json runRequest(const std::string& reportKey, const Json& filters, const Period& period, bool comparePrevious,
                long long page, long long perPage) {
    Json request = Json::object();
    request["report_key"] = reportKey;
    Json chosen = Json::object();
    if (filters.is_object()) {
        for (const auto& [key, value] : filters.items()) {
            if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) continue;
            chosen[key] = value;
        }
    }
    request["filters"] = chosen;
    request["date_preset"] = period.preset;
    if (period.preset == "custom") {
        request["date_from"] = period.dateFrom.value_or("");
        request["date_to"] = period.dateTo.value_or("");
    }
    request["compare_previous"] = comparePrevious;
    request["page"] = std::max(1LL, page);
    request["per_page"] = perPage;
    return request;
}

std::string exportExtension(std::string_view format) {
    if (format == "csv") return "csv";
    if (format == "word") return "docx";
    if (format == "pdf") return "pdf";
    return "xlsx";
}

Json exportRequest(const Json& run, const ExportChoice& choice, const Json& presentation) {
    Json request = run.is_object() ? run : Json::object();
    request.erase("page");
    request.erase("per_page");
    if (presentation.is_object()) {
        for (const auto& [key, value] : presentation.items()) request[key] = value;
    }
    request["format"] = choice.format;
    request["paper"] = choice.paper;
    request["orientation"] = choice.orientation;
    request["include_filters"] = choice.includeFilters;
    request["include_summary"] = choice.includeSummary;
    request["include_chart"] = choice.includeChart;
    request["include_table"] = choice.includeTable;
    request["include_generated_by"] = choice.includeGeneratedBy;
    return request;
}

std::string suggestedFileName(const std::string& reportKey, const std::string& day, std::string_view format) {
    std::string name = reportKey.substr(reportKey.find('.') == std::string::npos ? 0 : reportKey.find('.') + 1);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    if (name.empty()) name = "report";
    return name + (day.empty() ? "" : "-" + day) + "." + exportExtension(format);
}

std::string summaryReportKey(const std::string& module, const std::vector<Json>& definitions) {
    using namespace report_workspace_rules_detail;
    const std::string wanted = module + ".summary";
    for (const Json& definition : definitions) {
        if (text(definition, "key") == wanted) return wanted;
    }
    for (const Json& definition : definitions) {
        if (text(definition, "category") == "overview") return text(definition, "key");
    }
    return definitions.empty() ? std::string() : text(definitions.front(), "key");
}

ChartAxis chartAxis(double largest, bool wholeNumbers) {
    ChartAxis axis;
    if (!(largest > 0) || !std::isfinite(largest)) return axis;
    const double raw = largest / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 2.5 ? 2.5 : fraction <= 5 ? 5 : 10;
    double step = nice * magnitude;
    if (wholeNumbers) step = std::max(1.0, std::ceil(step - 1e-9));
    const double intervals = std::max(1.0, std::ceil(largest / step - 1e-9));
    axis.step = step;
    axis.top = intervals * step;
    axis.ticks = static_cast<int>(intervals) + 1;
    return axis;
}

bool foundNoRecords(const Json& result) {
    if (!result.is_object()) return true;
    const auto pagination = result.find("pagination");
    if (pagination == result.end() || !pagination->is_object()) return true;
    const auto total = pagination->find("total");
    return total == pagination->end() || !total->is_number() || total->get<double>() <= 0;
}

std::string cellText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace shelvora::report_workspace
