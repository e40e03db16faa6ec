#include "core/reports/report_export_values.h"

#include <algorithm>
#include <cctype>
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

std::string codeLabel(std::string_view code) {
    std::string label;
    label.reserve(code.size());
    for (const char c : code) label += c == '_' ? ' ' : c;
    if (!label.empty() && label.front() >= 'a' && label.front() <= 'z') label.front() = static_cast<char>(label.front() - 'a' + 'A');
    return label;
}

namespace {

// The date pattern without its day: "d/m/Y" gives "m/Y", "Y-m-d" gives "Y-m".
std::string monthPattern(std::string_view pattern) {
    std::string month(pattern);
    const auto day = month.find_first_of("dj");
    if (day == std::string::npos) return month;
    std::size_t from = day;
    std::size_t count = 1;
    if (day + 1 < month.size() && !std::isalpha(static_cast<unsigned char>(month[day + 1]))) {
        count = 2;
    } else if (day > 0 && !std::isalpha(static_cast<unsigned char>(month[day - 1]))) {
        from = day - 1;
        count = 2;
    }
    month.erase(from, count);
    return month;
}

}  // namespace

std::string chartLabelText(const Json& payload, const Json& point) {
    const std::string label = memberText(point, "label");
    const Json* chart = given(payload, "chart");
    const std::optional<std::string> format = chart ? givenText(*chart, "label_format") : std::nullopt;
    if (!format || label.empty() || point.value("is_other", false)) return label;
    const Json& options = payloadOptions(payload);
    const std::string pattern = givenText(options, "date_format").value_or("d/m/Y");
    if (*format == kDateValueFormat) return DateFormatter::formatDateOnly(label, pattern);
    if (*format == kMonthLabelFormat && label.size() == 7) {
        return DateFormatter::formatDateOnly(label + "-01", monthPattern(pattern));
    }
    if (*format == kCodeValueFormat) {
        if (const Json* labels = given(options, "localized_codes"); labels && labels->is_object()) {
            if (const auto found = givenText(*labels, label)) return *found;
        }
        return codeLabel(label);
    }
    return label;
}

CellDisplay::CellDisplay(const Json& payload) {
    const Json& options = payloadOptions(payload);
    _datePattern = givenText(options, "date_format").value_or("d/m/Y");
    _timePattern = givenText(options, "time_format").value_or("h:i A");
    _timezone = givenText(options, "timezone").value_or("UTC");
    _unassigned = ReportExportBuilder::_text(payload, "unassigned");
    if (const Json* labels = given(options, "localized_codes"); labels && labels->is_object()) {
        for (const auto& [code, label] : labels->items()) {
            if (label.is_string()) _codeLabels.emplace(code, label.get<std::string>());
        }
    }
    const Json* columns = given(payload, "columns");
    if (!columns || !columns->is_array()) return;
    for (const auto& column : *columns) {
        const std::optional<std::string> format = givenText(column, "value_format");
        if (!format) continue;
        Shown shown = Shown::Plain;
        if (*format == kMoneyValueFormat) shown = Shown::Money;
        if (*format == kDateValueFormat) shown = Shown::Date;
        if (*format == kInstantValueFormat) shown = Shown::Time;
        if (*format == kCodeValueFormat) shown = Shown::Code;
        _declared[toLowerAscii(memberText(column, "key"))] = shown;
    }
}

CellDisplay::Shown CellDisplay::shownAs(const std::string& lowerKey) const {
    if (const auto found = _declared.find(lowerKey); found != _declared.end()) return found->second;
    if (lowerKey == "acquisition_cost" || lowerKey == "fee_amount") return Shown::Money;
    if (lowerKey == "date" || endsWith(lowerKey, "_date")) return Shown::Date;
    if (endsWith(lowerKey, "_at")) return Shown::Time;
    return Shown::Plain;
}

CellDisplay::Column CellDisplay::column(std::string_view key) const {
    return {shownAs(toLowerAscii(key)), key == "department" || key == "subject"};
}

std::string CellDisplay::text(std::string_view key, const Json& value) const { return text(column(key), value); }

std::string CellDisplay::text(const Column& column, const Json& value) const {
    std::string shown = textOf(value);
    if (shown.empty()) return column.unassignedWhenEmpty ? _unassigned : std::string();
    switch (column.shown) {
        case Shown::Money: return minorUnitsText(shown);
        case Shown::Date: return formatted(Kind::Date, shown);
        case Shown::Time: return formatted(Kind::Time, shown);
        case Shown::Code: {
            const auto found = _codeLabels.find(shown);
            return found != _codeLabels.end() ? found->second : codeLabel(shown);
        }
        case Shown::Plain: break;
    }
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
