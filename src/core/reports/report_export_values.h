#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

// Reading the loosely typed maps of report payloads and results, shared by the export model and
// its writers.
namespace shelvora::report_export {

using Json = nlohmann::ordered_json;

// The member when the object has the key with a value other than null (an empty text counts as
// given); none otherwise.
const Json* given(const Json& object, std::string_view key);
// A string as it is, null as empty, numbers and booleans as JSON writes them, lists and maps as
// compact JSON.
std::string textOf(const Json& value);
// textOf the member when it is given.
std::optional<std::string> givenText(const Json& object, std::string_view key);
// textOf the member, the empty text when it is not given.
std::string memberText(const Json& object, std::string_view key);
// False only for a member that is the boolean false: options left out keep their default.
bool optionNotFalse(const Json& options, std::string_view key);
// The points of the payload chart's first series; none when there is nothing to draw.
const Json* chartPoints(const Json& payload);
// The payload's "generated_by" when options "include_generated_by" is true and it is not empty.
std::optional<std::string> shownGeneratedBy(const Json& payload);
// A key figure's "label", else the readable form of its "key".
std::string kpiLabel(const Json& kpi);
// The payload's "options" (an empty map when absent or not a map).
const Json& payloadOptions(const Json& payload);

// The English texts of the exports by text key, the payload's "text" before a request's
// overrides.
Json defaultExportTexts();
// texts[key] as text, else the English default of the key, else the key itself.
std::string exportText(const Json& texts, std::string_view key);

// Money in minor units ("1234", "-5", or any number text) as major units with exactly two
// decimals ("12.34", "-0.05"); "0.00" for a text that is not a number. Integer texts of any
// length are shifted by their digits, so no precision is lost.
std::string minorUnitsText(std::string_view text);

// The value format of money: integer minor units shown with two decimals. Report results name it
// for their money columns ("column_formats") and charts ("value_format").
inline constexpr std::string_view kMoneyValueFormat = "currency_minor";
// The other kinds a result declares for its columns: a calendar day "YYYY-MM-DD", a stored UTC
// time (shown in the organization's zone), a whole count and a stored code (a status, type or
// method) shown by its label.
inline constexpr std::string_view kDateValueFormat = "date";
inline constexpr std::string_view kInstantValueFormat = "instant";
inline constexpr std::string_view kCountValueFormat = "count";
inline constexpr std::string_view kCodeValueFormat = "code";

// The English label of a stored code: "partially_paid" reads "Partially paid".
std::string codeLabel(std::string_view code);
// A chart's month buckets ("2026-12"); its day buckets and categories use the column formats.
inline constexpr std::string_view kMonthLabelFormat = "month";

// The text of a chart point's "label" as the table shows such values: a day or month in the
// options' date format, a code by its label (the options' "localized_codes", else English).
std::string chartLabelText(const Json& payload, const Json& point);

// The payload column of a key and label, with the "value_format" that `formats` (a map of column
// key to value format, or anything else for none) names for the key.
Json exportColumn(const std::string& key, const std::string& label, const Json& formats);

// The text of a chart point's "value" ("0" when none): money when the payload's chart has the
// money value format, else the value as it is.
std::string chartValueText(const Json& payload, const Json& point);

// The display rule of one table cell, with the payload's patterns, zone, texts and column kinds
// read once, so that a writer can call it for every cell of a large table. A column is shown by
// the value format its payload entry declares (money, a day, a time in the organization's zone, a
// code by its label from the options' "localized_codes", else its English label); a column that
// declares none is guessed from its key as older payloads need ("acquisition_cost" and
// "fee_amount" money, "date" and "*_date" days, "*_at" times). Dates and times already shown are
// remembered (a report repeats the same days many times over), so one is not shared between
// threads.
class CellDisplay {
public:
    explicit CellDisplay(const Json& payload);
    std::string text(std::string_view key, const Json& value) const;

    // How one column's cells are shown, worked out once for a long run of its cells.
    enum class Shown { Plain, Money, Date, Time, Code };
    struct Column {
        Shown shown = Shown::Plain;
        bool unassignedWhenEmpty = false;
    };
    Column column(std::string_view key) const;
    std::string text(const Column& column, const Json& value) const;

private:
    enum class Kind { Date, Time };
    const std::string& formatted(Kind kind, const std::string& text) const;
    Shown shownAs(const std::string& lowerKey) const;

    std::string _datePattern;
    std::string _timePattern;
    std::string _timezone;
    std::string _unassigned;
    std::unordered_map<std::string, Shown> _declared;  // by lower-case key
    std::unordered_map<std::string, std::string> _codeLabels;
    mutable std::unordered_map<std::string, std::string> _dates;
    mutable std::unordered_map<std::string, std::string> _times;
};

}  // namespace shelvora::report_export
