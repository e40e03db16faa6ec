#include "core/reports/report_export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/reports/report_export_builder.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"

namespace shelvora::report_export {

const Json* given(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_null()) return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> givenText(const Json& object, std::string_view key) {
    const Json* value = given(object, key);
    if (!value) return std::nullopt;
    return textOf(*value);
}

std::string memberText(const Json& object, std::string_view key) { return givenText(object, key).value_or(""); }

bool optionNotFalse(const Json& options, std::string_view key) {
    const Json* value = given(options, key);
    return !(value && value->is_boolean() && !value->get<bool>());
}

const Json* chartPoints(const Json& payload) {
    const Json* chart = given(payload, "chart");
    if (!chart || !chart->is_object()) return nullptr;
    const Json* series = given(*chart, "series");
    if (!series || !series->is_array() || series->empty()) return nullptr;
    const Json* data = given(series->front(), "data");
    return data && data->is_array() && !data->empty() ? data : nullptr;
}

std::optional<std::string> shownGeneratedBy(const Json& payload) {
    const Json* option = given(payloadOptions(payload), "include_generated_by");
    if (!option || *option != Json(true)) return std::nullopt;
    std::string by = memberText(payload, "generated_by");
    if (by.empty()) return std::nullopt;
    return by;
}

std::string kpiLabel(const Json& kpi) {
    if (auto label = givenText(kpi, "label")) return *label;
    return ReportExportBuilder::_label(memberText(kpi, "key"));
}

const Json& payloadOptions(const Json& payload) {
    static const Json empty = Json::object();
    const Json* options = given(payload, "options");
    return options && options->is_object() ? *options : empty;
}

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string minorUnitsText(std::string_view text) {
    const std::string_view trimmed = trimView(text);
    std::string_view digits = trimmed;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (allDigits(digits)) {
        // Two places to the left, in the digits themselves: exact at any size.
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
        std::string significant(digits.substr(first));
        if (significant.size() < 3) significant.insert(0, 3 - significant.size(), '0');
        const bool zero = first == digits.size();
        std::string shown = (negative && !zero) ? "-" : "";
        shown.append(significant, 0, significant.size() - 2);
        shown += '.';
        shown.append(significant, significant.size() - 2, 2);
        return shown;
    }
    std::string_view number = trimmed;
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return "0.00";
    }
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.2f", value / 100);
    const std::string shown(buffer);
    return shown == "-0.00" ? "0.00" : shown;
}

Json exportColumn(const std::string& key, const std::string& label, const Json& formats) {
    Json column = Json{{"key", key}, {"label", label}};
    if (const auto format = givenText(formats, key)) column["value_format"] = *format;
    return column;
}

std::string chartValueText(const Json& payload, const Json& point) {
    const std::optional<std::string> value = givenText(point, "value");
    if (!value) return "0";
    const Json* chart = given(payload, "chart");
    const bool money = chart && givenText(*chart, "value_format") == std::optional<std::string>(kMoneyValueFormat);
    return money ? minorUnitsText(*value) : *value;
}

CellDisplay::CellDisplay(const Json& payload) : _money{"acquisition_cost", "fee_amount"} {
    const Json& options = payloadOptions(payload);
    _datePattern = givenText(options, "date_format").value_or("d/m/Y");
    _timePattern = givenText(options, "time_format").value_or("h:i A");
    _timezone = givenText(options, "timezone").value_or("UTC");
    _unassigned = ReportExportBuilder::_text(payload, "unassigned");
    const Json* columns = given(payload, "columns");
    if (!columns || !columns->is_array()) return;
    for (const auto& column : *columns) {
        if (givenText(column, "value_format") != std::optional<std::string>(kMoneyValueFormat)) continue;
        std::string key = toLowerAscii(memberText(column, "key"));
        if (!isMoney(key)) _money.push_back(std::move(key));
    }
}

bool CellDisplay::isMoney(std::string_view lowerKey) const {
    return std::find(_money.begin(), _money.end(), lowerKey) != _money.end();
}

std::string CellDisplay::text(std::string_view key, const Json& value) const {
    std::string shown = textOf(value);
    if (shown.empty()) return key == "department" || key == "subject" ? _unassigned : std::string();
    const std::string lower = toLowerAscii(key);
    if (isMoney(lower)) return minorUnitsText(shown);
    if (lower == "date" || endsWith(lower, "_date")) return formatted(Kind::Date, shown);
    if (endsWith(lower, "_at")) return formatted(Kind::Time, shown);
    return shown;
}

const std::string& CellDisplay::formatted(Kind kind, const std::string& text) const {
    // Bounded: a table of distinct timestamps must not keep them all.
    constexpr std::size_t kRemembered = 4096;
    auto& remembered = kind == Kind::Date ? _dates : _times;
    if (const auto found = remembered.find(text); found != remembered.end()) return found->second;
    if (remembered.size() >= kRemembered) remembered.clear();
    std::string shown = kind == Kind::Date
                            ? DateFormatter::formatDateOnly(text, _datePattern)
                            : DateFormatter::formatIsoStringWithSettings(text, _timePattern, _timezone, _datePattern);
    return remembered.emplace(text, std::move(shown)).first->second;
}

}  // namespace shelvora::report_export
