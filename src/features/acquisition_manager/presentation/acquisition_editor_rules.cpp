#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/utils/date_formatter.h"
#include "core/domain/acquisitions/acquisition_models.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_page_rules.h"

namespace shelvora::acquisition_editor {
namespace {

bool acqEdHas(const Json& values, std::string_view key) {
    const auto it = values.find(key);
    return it != values.end() && !it->is_null();
}

// A stored count read as a whole number (a fraction truncated); missing or not a number is 0.
long long acqEdCount(const Json& line, std::string_view key) {
    const auto it = line.find(key);
    if (it == line.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) return static_cast<long long>(std::trunc(it->get<double>()));
    if (it->is_string()) return wholeNumber(it->get<std::string>()).value_or(0);
    return 0;
}

std::string acqEdTrimmed(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(start, end - start));
}

std::string acqEdMinor(const Json& value) {
    if (value.is_number_integer()) return acquisition_page::minorUnitsText(value.get<long long>());
    if (value.is_number_float()) return acquisition_page::minorUnitsText(static_cast<long long>(value.get<double>()));
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string acqEdLabel(AppLanguage language, std::string_view key) {
    return std::string(acquisitionText(language, key));
}

}  // namespace

bool isEditingMode(std::string_view mode) { return mode == "create" || mode == "update"; }

Json newRequestLine(const std::string& key, bool withIsbn) {
    Json line = Json::object();
    line["title"] = "";
    if (withIsbn) line["isbn"] = "";
    line["material_type_key"] = "book";
    line["quantity"] = 1;
    line["unit_amount_minor"] = 0;
    line["_key"] = key;
    return line;
}

Json openingValues(std::string_view resource, std::string_view mode, const std::optional<AcquisitionItem>& item,
                   const std::string& newKey) {
    const bool editing = isEditingMode(mode);
    Json values = editing && item ? item->values() : Json::object();
    Json lines = Json::array();
    if (item) {
        for (const Json& line : item->lines()) lines.push_back(line);
    }
    values["lines"] = std::move(lines);
    if (mode == "handoff") {
        const std::vector<Json> offered = handoffLines(values["lines"]);
        if (!offered.empty()) {
            const Json& first = offered.front();
            const auto id = first.find("id");
            values["receipt_line_id"] =
                id == first.end() || id->is_null() ? std::string() : (id->is_string() ? id->get<std::string>() : id->dump());
            values["quantity"] = std::min(handoffRemaining(first), kHandoffLimit);
        }
    }
    if (mode == "receive") {
        // What is received now is typed afresh for every order line.
        for (Json& line : values["lines"]) {
            line["accepted_quantity"] = 0;
            line["rejected_quantity"] = 0;
        }
    }
    if (editing && resource == "requests" && values["lines"].empty()) {
        values["lines"].push_back(newRequestLine(newKey, false));
    }
    if (editing) {
        if (!values.contains("active")) values["active"] = true;
        if (!values.contains("allow_self_approval")) values["allow_self_approval"] = false;
        if (!values.contains("budget_policy")) values["budget_policy"] = "hard";
        if (resource == "bills" && item) {
            const auto total = item->values().find("total_minor");
            values["amount_minor"] = total == item->values().end() ? Json() : *total;
        }
    }
    return values;
}

void completeOpening(Json& values, const std::string& currencyCode) {
    if (!values.contains("currency_code")) values["currency_code"] = currencyCode;
}

std::string amountFieldText(const Json& value) {
    if (value.is_null()) return {};
    return acqEdMinor(value);
}

Json amountFieldValue(const std::string& text) {
    if (const auto minor = acquisitionMinorAmount(text)) return *minor;
    return text;
}

std::optional<long long> wholeNumber(std::string_view text) {
    const std::string trimmed = acqEdTrimmed(text);
    if (trimmed.empty()) return std::nullopt;
    std::string_view digits = trimmed;
    if (digits.front() == '+') digits.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

Json quantityFieldValue(const std::string& text) {
    if (const auto number = wholeNumber(text)) return *number;
    return text;
}

std::string fieldText(const Json& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::optional<std::string> checkRequired(const std::string& text) {
    if (acqEdTrimmed(text).empty()) return std::string("errors_required");
    return std::nullopt;
}

std::optional<std::string> checkAmount(const std::string& text, bool required) {
    if (acqEdTrimmed(text).empty()) return required ? std::optional<std::string>("errors_required") : std::nullopt;
    if (!acquisitionMinorAmount(text)) return std::string("errors_invalidAmount");
    return std::nullopt;
}

std::optional<std::string> checkLineQuantity(const std::string& text) {
    if (auto missing = checkRequired(text)) return missing;
    const auto number = wholeNumber(text);
    if (!number || *number < 1) return std::string("errors_invalid_quantity");
    return std::nullopt;
}

std::optional<std::string> checkReceiptQuantity(const std::string& text) {
    const auto number = wholeNumber(text);
    if (!number || *number < 0) return std::string("errors_invalid_quantity");
    return std::nullopt;
}

long long outstandingQuantity(const Json& line) {
    return acqEdCount(line, "quantity") - acqEdCount(line, "received_quantity");
}

long long handoffRemaining(const Json& line) {
    return acqEdCount(line, "accepted_quantity") - acqEdCount(line, "handed_off_quantity");
}

std::vector<Json> handoffLines(const Json& lines) {
    std::vector<Json> offered;
    if (!lines.is_array()) return offered;
    for (const Json& line : lines) {
        if (line.is_object() && handoffRemaining(line) > 0) offered.push_back(line);
    }
    return offered;
}

std::optional<std::string> checkHandoffQuantity(const Json& line, long long quantity) {
    if (!line.is_object() || quantity < 1 || quantity > kHandoffLimit || quantity > handoffRemaining(line)) {
        return std::string("errors_invalid_quantity");
    }
    return std::nullopt;
}

std::string errorKey(std::string_view code) {
    // Codes the store raises whose meaning a row of another name already words.
    if (code == "different_approver_required") return "errors_self_approval_forbidden";
    if (code == "receipt_quantity_exceeded" || code == "handoff_quantity_exceeded") return "errors_invalid_quantity";
    return "errors_" + std::string(code);
}

SavePlan savePlan(std::string_view resource, std::string_view mode, const Json& values) {
    SavePlan plan;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() >= 6 && key.compare(key.size() - 6, 6, "_label") == 0) continue;
        plan.payload[key] = it.value();
    }
    Json& payload = plan.payload;
    if (mode == "handoff") {
        const std::optional<long long> quantity = wholeNumber(fieldText(values, "quantity"));
        payload["quantity"] = quantity ? Json(*quantity) : Json();
        const auto prepared = payload.find("catalog_payload");
        const bool matches = prepared != payload.end() && prepared->is_object() && quantity &&
                             prepared->contains("copyRows") && (*prepared)["copyRows"].is_array() &&
                             static_cast<long long>((*prepared)["copyRows"].size()) == *quantity;
        if (!matches) plan.errorKey = "errors_selectionRequired";
        return plan;
    }
    if (isEditingMode(mode) && resource == "requests") {
        const auto lines = payload.find("lines");
        if (lines == payload.end() || !lines->is_array() || lines->empty()) plan.errorKey = "errors_required";
    }
    if (mode == "receive") {
        Json lines = Json::array();
        const auto typed = values.find("lines");
        if (typed != values.end() && typed->is_array()) {
            for (const Json& line : *typed) {
                if (!line.is_object()) continue;
                const auto quantity = [&line](const char* key) -> Json {
                    const auto it = line.find(key);
                    if (it == line.end() || it->is_null()) return 0;
                    if (it->is_string()) {
                        const auto number = wholeNumber(it->get<std::string>());
                        return number ? Json(*number) : *it;
                    }
                    return *it;
                };
                Json sent = Json::object();
                sent["order_line_id"] = line.contains("id") ? line["id"] : Json();
                sent["accepted_quantity"] = quantity("accepted_quantity");
                sent["rejected_quantity"] = quantity("rejected_quantity");
                lines.push_back(std::move(sent));
            }
        }
        payload["lines"] = std::move(lines);
    }
    return plan;
}

std::vector<std::string> summaryEntries(AppLanguage language, const AcquisitionItem& item,
                                        const std::string& datePattern) {
    const Json& values = item.values();
    std::vector<std::string> entries;
    const auto add = [&](std::string_view label, const std::string& value) {
        entries.push_back(acqEdLabel(language, label) + ": " + value);
    };
    static const std::vector<std::pair<const char*, const char*>> texts{
        {"title", "fields_title"},        {"name", "fields_name"},     {"number", "fields_number"},
        {"vendor_name", "fields_vendor"}, {"budget_name", "fields_budget"}, {"order_number", "fields_order"},
        {"notes", "fields_notes"}};
    for (const auto& [key, label] : texts) {
        if (acqEdHas(values, key)) add(label, fieldText(values, key));
    }
    for (const Json& line : item.lines()) entries.push_back(lineSummary(language, line));
    static const std::vector<std::pair<const char*, const char*>> amounts{
        {"currency_code", "fields_currency"},     {"total_minor", "fields_total"},
        {"allocated_minor", "fields_allocated"},  {"committed_minor", "fields_committed"},
        {"received_minor", "fields_received"},    {"available_minor", "fields_available"},
        {"variance_minor", "fields_variance"},    {"actor_name", "fields_actor"},
        {"reason", "fields_reason"}};
    for (const auto& [key, label] : amounts) {
        if (!acqEdHas(values, key)) continue;
        const std::string_view name = key;
        const bool minor = name.size() > 6 && name.substr(name.size() - 6) == "_minor";
        add(label, minor ? acqEdMinor(values.at(key)) : fieldText(values, key));
    }
    static const std::vector<std::pair<const char*, const char*>> dates{
        {"document_date", "fields_date"},      {"received_date", "fields_date"}, {"due_date", "fields_dueDate"},
        {"period_start", "fields_periodStart"}, {"period_end", "fields_periodEnd"}};
    for (const auto& [key, label] : dates) {
        if (acqEdHas(values, key)) add(label, DateFormatter::formatDateOnly(fieldText(values, key), datePattern));
    }
    if (acqEdHas(values, "expense_status")) {
        const std::string status = fieldText(values, "expense_status");
        add("fields_expense",
            status == "missing" ? acqEdLabel(language, "prompts_unavailable")
                                : acqEdLabel(language, "statuses_" + status));
    }
    return entries;
}

std::string lineSummary(AppLanguage language, const Json& line) {
    std::string text = fieldText(line, "title") + "\n";
    static const std::vector<std::pair<const char*, const char*>> parts{
        {"quantity", "fields_quantity"},           {"unit_amount_minor", "fields_unitAmount"},
        {"received_quantity", "fields_received"},  {"accepted_quantity", "fields_accepted"},
        {"rejected_quantity", "fields_rejected"},  {"handed_off_quantity", "fields_handedOff"}};
    bool first = true;
    for (const auto& [key, label] : parts) {
        if (!acqEdHas(line, key)) continue;
        if (!first) text += " · ";
        first = false;
        const std::string value =
            std::string_view(key) == "unit_amount_minor" ? acqEdMinor(line.at(key)) : fieldText(line, key);
        text += acqEdLabel(language, label) + ": " + value;
    }
    return text;
}

bool hasBudgetWarning(const AcquisitionItem& item) { return acqEdHas(item.values(), "budget_warning"); }

}  // namespace shelvora::acquisition_editor
