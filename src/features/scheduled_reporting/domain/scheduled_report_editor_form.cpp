#include "features/scheduled_reporting/domain/scheduled_report_editor_form.h"

#include <algorithm>
#include <charconv>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"
#include "core/utils/typed_date.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::string formText(const Json& map, const char* key) {
    if (!map.is_object()) return "";
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

Json formValueOr(const Json& map, const char* key, Json fallback) {
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? fallback : *found;
}

const char* formListKey(const std::string& kind) { return kind == "libraries" ? "libraryIds" : "recipientIds"; }

bool formWholeNumberWithin(const Json& value, long long low, long long high) {
    if (!value.is_number_integer()) return false;
    const long long number = value.get<long long>();
    return number >= low && number <= high;
}

Json formIdList(const Json& value) {
    Json list = Json::array();
    for (const std::string& id : scheduledIds(value)) list.push_back(id);
    return list;
}

}  // namespace

ScheduledReportEditorForm::ScheduledReportEditorForm(const std::optional<Json>& schedule) : _schedule(schedule) {
    if (!_schedule) {
        _values = Json{{"name", ""},
                       {"savedViewId", nullptr},
                       {"savedViewVersion", nullptr},
                       {"libraryIds", Json::array()},
                       {"recipientIds", Json::array()},
                       {"recurrence", {{"frequency", "daily"}, {"time", "08:00"}}},
                       {"periodPolicy", {{"mode", "rolling"}, {"preset", "last_month"}}},
                       {"format", "xlsx"},
                       {"delivery", "download"},
                       {"retentionDays", 30},
                       {"enabled", true},
                       {"locale", "en"},
                       {"exportOptions", {{"paper", "A4"}, {"orientation", "portrait"}}}};
    } else {
        const Json& item = *_schedule;
        Json exportOptions{{"paper", "A4"}, {"orientation", "portrait"}};
        const Json stored = scheduledMap(formValueOr(item, "exportOptions", Json::object()));
        for (const auto& [key, value] : stored.items()) exportOptions[key] = value;
        _values = Json{{"name", formValueOr(item, "name", "")},
                       {"savedViewId", formValueOr(item, "savedViewId", nullptr)},
                       {"savedViewVersion", formValueOr(item, "savedViewVersion", nullptr)},
                       {"libraryIds", formIdList(formValueOr(item, "libraryIds", Json::array()))},
                       {"recipientIds", formIdList(formValueOr(item, "recipientIds", Json::array()))},
                       {"recurrence", scheduledMap(formValueOr(item, "recurrence", Json::object()))},
                       {"periodPolicy", scheduledMap(formValueOr(item, "periodPolicy", Json::object()))},
                       {"format", formValueOr(item, "format", "xlsx")},
                       {"delivery", formValueOr(item, "delivery", "download")},
                       {"retentionDays", formValueOr(item, "retentionDays", 30)},
                       {"enabled", formValueOr(item, "enabled", true)},
                       {"locale", formValueOr(item, "locale", "en")},
                       {"exportOptions", std::move(exportOptions)}};
        _report = Json{{"id", formValueOr(item, "savedViewId", nullptr)},
                       {"name", formValueOr(item, "savedViewName", nullptr)},
                       {"configuration", formValueOr(item, "configuration", nullptr)},
                       {"module", formValueOr(item, "module", nullptr)},
                       {"reportKey", formValueOr(item, "reportKey", nullptr)},
                       {"reportDefinition", formValueOr(item, "reportDefinition", nullptr)}};
        const auto names = [&](const char* key, std::map<std::string, std::string>& into) {
            const Json summaries = formValueOr(item, key, Json::array());
            if (!summaries.is_array()) return;
            for (const Json& summary : summaries) {
                // A library or recipient that is gone has no name and shows as unavailable.
                if (!summary.is_object() || !summary.contains("name") || summary["name"].is_null()) continue;
                into[formText(summary, "id")] = formText(summary, "name");
            }
        };
        names("librarySummaries", _libraryNames);
        names("recipientSummaries", _recipientNames);
    }
    _baseline = fingerprint();
}

std::string ScheduledReportEditorForm::fingerprint() const {
    Json copy = _values;
    copy["name"] = trim(formText(_values, "name"));
    copy["libraryIds"] = formIdList(_values["libraryIds"]);
    copy["recipientIds"] = formIdList(_values["recipientIds"]);
    // The unordered form sorts every map's keys, which is the canonical form.
    return nlohmann::json::parse(copy.dump()).dump();
}

void ScheduledReportEditorForm::applyUiLocale(std::string_view code) {
    if (_localeApplied || editing()) return;
    _localeApplied = true;
    _values["locale"] = code == "bn" || code == "ar" ? std::string(code) : std::string("en");
    _baseline = fingerprint();
}

void ScheduledReportEditorForm::set(const std::string& key, Json value) { _values[key] = std::move(value); }

void ScheduledReportEditorForm::setName(const std::string& typed) { _values["name"] = trim(typed); }

void ScheduledReportEditorForm::setFrequency(const std::string& frequency) {
    Json& recurrence = _values["recurrence"];
    recurrence["frequency"] = frequency;
    if (frequency == "weekly" && !recurrence.contains("weekday")) recurrence["weekday"] = 1;
    if (frequency == "monthly" && !recurrence.contains("monthDay")) recurrence["monthDay"] = 1;
}

void ScheduledReportEditorForm::setRecurrence(const std::string& key, Json value) {
    _values["recurrence"][key] = std::move(value);
}
void ScheduledReportEditorForm::setPeriod(const std::string& key, Json value) {
    _values["periodPolicy"][key] = std::move(value);
}
void ScheduledReportEditorForm::setExportOption(const std::string& key, Json value) {
    _values["exportOptions"][key] = std::move(value);
}
Json ScheduledReportEditorForm::recurrence(const std::string& key) const {
    return formValueOr(_values["recurrence"], key.c_str(), nullptr);
}
Json ScheduledReportEditorForm::period(const std::string& key) const {
    return formValueOr(_values["periodPolicy"], key.c_str(), nullptr);
}
Json ScheduledReportEditorForm::exportOption(const std::string& key) const {
    return formValueOr(_values["exportOptions"], key.c_str(), nullptr);
}

bool ScheduledReportEditorForm::reportChosen() const { return !_values["savedViewId"].is_null(); }

std::vector<std::string> ScheduledReportEditorForm::ids(const std::string& kind) const {
    return scheduledIds(_values[formListKey(kind)]);
}

bool ScheduledReportEditorForm::canChoose(const std::string& kind) const {
    if (kind == "savedViews") return true;
    return reportChosen() && ids(kind).size() < kMaxChoices;
}

Json& ScheduledReportEditorForm::listOf(const std::string& kind) { return _values[formListKey(kind)]; }

std::map<std::string, std::string>& ScheduledReportEditorForm::namesOf(const std::string& kind) {
    return kind == "libraries" ? _libraryNames : _recipientNames;
}

void ScheduledReportEditorForm::applyChoice(const std::string& kind, const Json& item) {
    if (!item.is_object()) return;
    if (kind == "savedViews") {
        const Json id = formValueOr(item, "id", nullptr);
        const bool another = id != _values["savedViewId"];
        _report = item;
        _values["savedViewId"] = id;
        _values["savedViewVersion"] = formValueOr(item, "version", nullptr);
        if (another) {
            _values["libraryIds"] = Json::array();
            _values["recipientIds"] = Json::array();
            _libraryNames.clear();
            _recipientNames.clear();
        }
        return;
    }
    Json& list = listOf(kind);
    if (scheduledIds(list).size() >= kMaxChoices) return;
    const std::string id = formText(item, "id");
    Json added = list.is_array() ? list : Json::array();
    added.push_back(id);
    list = formIdList(added);
    namesOf(kind)[id] = formText(item, "name");
}

void ScheduledReportEditorForm::removeChoice(const std::string& kind, const std::string& id) {
    Json& list = listOf(kind);
    Json kept = Json::array();
    if (list.is_array()) {
        for (const Json& entry : list) {
            if ((entry.is_string() ? entry.get<std::string>() : entry.dump()) != id) kept.push_back(entry);
        }
    }
    list = std::move(kept);
}

std::optional<std::string> ScheduledReportEditorForm::nameOf(const std::string& kind, const std::string& id) const {
    const auto& names = kind == "libraries" ? _libraryNames : _recipientNames;
    const auto found = names.find(id);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

Json ScheduledReportEditorForm::choiceFilters() const {
    Json filters = Json::object();
    if (reportChosen()) filters["savedViewId"] = _values["savedViewId"];
    filters["libraryIds"] = _values["libraryIds"];
    return filters;
}

std::string ScheduledReportEditorForm::dateStart(const std::string& key) const {
    std::string start = formText(_values["periodPolicy"], key.c_str());
    if (!start.empty()) return start;
    const Json configuration = formValueOr(_report, "configuration", Json::object());
    return formText(configuration, key == "dateFrom" ? "date_from" : "date_to");
}

Json ScheduledReportEditorForm::dateValue(const std::string& text, std::string_view pattern) {
    if (auto normalized = DateFormatter::normalizeDateOnly(text, pattern)) return *normalized;
    return text;
}

bool ScheduledReportEditorForm::validDate(const std::string& text, std::string_view pattern) {
    return typed_date::parse(text, pattern).has_value();
}

Json ScheduledReportEditorForm::numberValue(const std::string& text) {
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (!text.empty() && error == std::errc() && stop == end) return number;
    return text;
}

bool ScheduledReportEditorForm::validTime(const std::string& text) {
    return text_shape::isClockTime(text);
}

std::map<std::string, std::string> ScheduledReportEditorForm::fieldErrors() const {
    std::map<std::string, std::string> errors;
    if (trim(formText(_values, "name")).empty()) errors["name"] = "help_required";
    if (!validTime(formText(_values["recurrence"], "time"))) errors["time"] = "help_invalidTime";
    if (formText(_values["recurrence"], "frequency") == "monthly" && !formWholeNumberWithin(recurrence("monthDay"), 1, 31)) {
        errors["monthDay"] = "help_required";
    }
    if (!formWholeNumberWithin(_values["retentionDays"], 1, 365)) errors["retention"] = "help_required";
    return errors;
}

bool ScheduledReportEditorForm::choicesComplete() const {
    return reportChosen() && !ids("libraries").empty() && !ids("recipients").empty();
}

const std::string& ScheduledReportEditorForm::idempotencyKey(const std::function<std::string()>& newKey) {
    const std::string current = fingerprint();
    if (!_idempotencyFingerprint || *_idempotencyFingerprint != current) {
        _idempotencyKey = newKey();
        _idempotencyFingerprint = current;
    }
    return _idempotencyKey;
}

Json ScheduledReportEditorForm::savePayload(const Json& exportOptions) const {
    Json payload = _values;
    payload["exportOptions"] = exportOptions;
    payload["idempotencyKey"] = _idempotencyKey;
    if (_schedule) {
        payload["id"] = formValueOr(*_schedule, "id", nullptr);
        payload["expectedVersion"] = formValueOr(*_schedule, "version", nullptr);
    }
    return payload;
}

}  // namespace shelvora
