#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The values of the schedule editor and the rules they follow, apart from any screen: the thirteen
// values a save sends, the chosen saved report with the names of the chosen libraries and
// recipients, the unsaved-changes fingerprint, the checks Save runs and the idempotency key that
// stays while the values stay the same.
class ScheduledReportEditorForm {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::size_t kMaxChoices = 100;

    // A new schedule, or the schedule item of the "detail" action.
    explicit ScheduledReportEditorForm(const std::optional<Json>& schedule = std::nullopt);

    bool editing() const { return _schedule.has_value(); }
    const Json& values() const { return _values; }
    const Json& report() const { return _report; }

    // Canonical JSON text of the values (keys sorted, name trimmed, id lists normalized).
    std::string fingerprint() const;
    bool dirty() const { return fingerprint() != _baseline; }
    // A new schedule takes the UI language ("en", "bn" or "ar", else "en") once, as no change.
    void applyUiLocale(std::string_view code);

    void set(const std::string& key, Json value);
    void setName(const std::string& typed);
    // Weekly starts on Monday and monthly on the 1st when no day is stored; days stored for another
    // frequency stay.
    void setFrequency(const std::string& frequency);
    void setRecurrence(const std::string& key, Json value);
    void setPeriod(const std::string& key, Json value);
    void setExportOption(const std::string& key, Json value);
    Json recurrence(const std::string& key) const;
    Json period(const std::string& key) const;
    Json exportOption(const std::string& key) const;

    // Kinds are "savedViews", "libraries" and "recipients".
    bool reportChosen() const;
    std::vector<std::string> ids(const std::string& kind) const;
    // A saved report is chosen and fewer than 100 are listed.
    bool canChoose(const std::string& kind) const;
    // Another saved report empties the libraries and recipients; a library or recipient past the
    // hundredth is dropped.
    void applyChoice(const std::string& kind, const Json& item);
    void removeChoice(const std::string& kind, const std::string& id);
    std::optional<std::string> nameOf(const std::string& kind, const std::string& id) const;
    // What the pickers send besides their page: the chosen saved report and the libraries.
    Json choiceFilters() const;

    // The start of a fixed-period date: the policy's date, else the saved report's own.
    std::string dateStart(const std::string& key) const;
    // What a date input stores: "YYYY-MM-DD" of a valid date in the pattern, else the text.
    static Json dateValue(const std::string& text, std::string_view pattern);
    static bool validDate(const std::string& text, std::string_view pattern);
    // What a number input stores: the whole number, else the text as typed.
    static Json numberValue(const std::string& text);
    static bool validTime(const std::string& text);

    // The failed checks of Save by field ("name", "time", "monthDay", "retention") with their text
    // keys; the date inputs are checked where their text is.
    std::map<std::string, std::string> fieldErrors() const;
    // A saved report, a library and a recipient are chosen.
    bool choicesComplete() const;

    // The key of this attempt: new whenever the values differ from the last attempt's.
    const std::string& idempotencyKey(const std::function<std::string()>& newKey);
    // The values with these export options, the idempotency key and, when editing, the id and the
    // expected version.
    Json savePayload(const Json& exportOptions) const;

private:
    Json& listOf(const std::string& kind);
    std::map<std::string, std::string>& namesOf(const std::string& kind);

    std::optional<Json> _schedule;
    Json _values;
    Json _report = Json::object();
    std::map<std::string, std::string> _libraryNames;
    std::map<std::string, std::string> _recipientNames;
    std::string _baseline;
    bool _localeApplied = false;
    std::string _idempotencyKey;
    std::optional<std::string> _idempotencyFingerprint;
};

}  // namespace shelvora
