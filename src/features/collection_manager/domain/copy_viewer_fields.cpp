#include "features/collection_manager/domain/copy_viewer_fields.h"

#include <cctype>
#include <set>

#include "core/localization/catalogue_entry_texts.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/digital_resource_files.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

bool copyViewerBlank(const Json& value) {
    if (value.is_null()) return true;
    const auto text = material_json::textForm(value);
    return !text || trim(*text).empty();
}

}  // namespace

std::vector<Json> copyViewerFields(const std::vector<Json>& dialogFields, const Json& rows,
                                   const std::vector<CopyLibraryOption>& libraries, std::string_view libraryLabel) {
    // The loan keys are read into the status cell, never shown as columns of their own.
    static const std::set<std::string> kHiddenKeys = {"copyId",    "copyUuid",       "copyUUID",     "copy_uuid",
                                                      "qrCode",    "loanMemberName", "loanMemberId", "loanDueAt"};
    std::vector<Json> columns;
    std::set<std::string> taken;
    const Json& list = rows.is_array() ? rows : Json::array();
    bool rowLibrary = false;
    for (const Json& row : list) {
        rowLibrary = rowLibrary || !material_json::trimmedText(row, "libraryId").empty() ||
                     !material_json::trimmedText(row, "library_id").empty();
    }
    if (!libraries.empty() || rowLibrary) {
        Json options = Json::array();
        for (const auto& library : libraries) options.push_back({{"value", library.id}, {"label", library.name}});
        columns.push_back({{"key", "libraryId"},
                           {"label", std::string(libraryLabel)},
                           {"type", "Dropdown"},
                           {"visible", true},
                           {"optionItems", options}});
        taken.insert("libraryId");
    }
    for (const Json& field : dialogFields) {
        const std::string key = material_json::trimmedText(field, "key");
        const Json& visible = material_json::member(field, "visible");
        if (key.empty() || (visible.is_boolean() && !visible.get<bool>()) || kHiddenKeys.count(key) || taken.count(key)) {
            continue;
        }
        columns.push_back(field);
        taken.insert(key);
    }
    for (const char* stamp : {"createdAt", "updatedAt"}) {
        if (taken.count(stamp)) continue;
        for (const Json& row : list) {
            if (row.is_object() && !copyViewerBlank(material_json::member(row, stamp))) {
                columns.push_back({{"key", stamp}, {"type", "Text"}, {"visible", true}});
                taken.insert(stamp);
                break;
            }
        }
    }
    for (const Json& row : list) {
        if (!row.is_object()) continue;
        for (const auto& [key, value] : row.items()) {
            if (key.empty() || kHiddenKeys.count(key) || taken.count(key) || key == "library_id") continue;
            columns.push_back({{"key", key}, {"label", copyLabelFromKey(key)}, {"type", "Text"}, {"visible", true}});
            taken.insert(key);
        }
    }
    return columns;
}

bool isCopyInformationCopyableField(const nlohmann::ordered_json& field) {
    const auto textOf = [&field](const char* name) -> std::string {
        if (!field.is_object() || !field.contains(name) || !field[name].is_string()) return {};
        return field[name].get<std::string>();
    };
    const std::string words = toLowerAscii(textOf("key") + " " + textOf("label"));
    for (const char* marker : {"accession", "shelf", "barcode", "qr code"}) {
        if (words.find(marker) != std::string::npos) return true;
    }
    return false;
}

std::string copyLabelFromKey(std::string_view key) {
    std::string spaced;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (i > 0 && c >= 'A' && c <= 'Z') {
            const char before = key[i - 1];
            if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9')) spaced += ' ';
        }
        spaced += (c == '_' || c == '-') ? ' ' : c;
    }
    const std::string trimmed = trim(spaced);
    if (trimmed.empty()) return std::string(key);
    std::string label;
    for (const std::string& word : split(trimmed, ' ')) {
        if (word.empty()) continue;
        if (!label.empty()) label += ' ';
        const std::size_t start = label.size();
        label += word;
        label[start] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[start])));
    }
    return label;
}

std::string collectionCopyDateDisplay(std::string_view value, std::string_view dateFormat) {
    const std::string text = trim(value);
    const auto digits = [&text](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
        }
        return true;
    };
    if (text.size() < 10 || !digits(0, 4) || text[4] != '-' || !digits(5, 2) || text[7] != '-' || !digits(8, 2)) return text;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    static constexpr int kCopyDateMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kCopyDateMonthDays[month - 1]) return text;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return text;
    return DateFormatter::formatDateOnly(text, dateFormat.empty() ? std::string_view("d/m/Y") : dateFormat);
}

std::string copyCellText(const Json& row, const Json& field, std::string_view notSet, std::string_view dateFormat) {
    const std::string key = material_json::trimmedText(field, "key");
    const std::string type = toLowerAscii(material_json::trimmedText(field, "type"));
    std::string text = type == "file" ? trim(displayDigitalFileValue(material_json::member(row, key)))
                                      : material_json::trimmedText(row, key);
    if (key == "libraryId" && text.empty()) text = material_json::trimmedText(row, "library_id");
    if (text.empty()) return std::string(notSet);
    if (!dateFormat.empty() && (type == "date" || type == "date picker")) return collectionCopyDateDisplay(text, dateFormat);
    if (key == "createdAt" || key == "updatedAt") {
        // Stored instants read in the machine's zone, to the minute.
        if (const auto reading = DateFormatter::readIsoTimestamp(text); reading && text.size() > 10) {
            return DateFormatter::formatDateTimeWithSettings(reading->instant, "Y-m-d", "H:i", "");
        }
        return text;
    }
    if (key == "libraryId") {
        const Json& options = material_json::member(field, "optionItems");
        if (options.is_array()) {
            for (const Json& option : options) {
                if (material_json::trimmedText(option, "value") != text) continue;
                const std::string label = material_json::trimmedText(option, "label");
                return label.empty() ? text : label;
            }
        }
    }
    return text;
}

std::optional<std::string> copyChoiceName(std::string_view value, AppLanguage language) {
    if (const auto name = catalogueChoiceName(value, language)) return std::string(*name);
    // Statuses are stored in small letters ("under repair"); the built-in choices are written
    // with capitals.
    std::string folded;
    bool wordStart = true;
    for (const char c : trim(value)) {
        const char blank = (c == '_' || c == '-') ? ' ' : c;
        if (blank == ' ') {
            wordStart = true;
            folded += ' ';
            continue;
        }
        const auto byte = static_cast<unsigned char>(blank);
        folded += static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
        wordStart = false;
    }
    if (const auto name = catalogueChoiceName(folded, language)) return std::string(*name);
    return std::nullopt;
}

std::string copyInformationCellText(const Json& row, const Json& field, const CopiesDialogTexts& texts,
                                    std::string_view dateFormat) {
    const std::string key = material_json::trimmedText(field, "key");
    if (key == "status") {
        std::string borrower = material_json::trimmedText(row, "loanMemberName");
        if (borrower.empty()) borrower = material_json::trimmedText(row, "loanMemberId");
        const std::string due = material_json::trimmedText(row, "loanDueAt");
        if (!borrower.empty() || !due.empty()) {
            if (borrower.empty()) borrower = "-";
            if (due.empty()) return fillCopiesText(texts.onLoanTo, borrower);
            return fillCopiesText(texts.onLoanToDue, borrower,
                                  collectionCopyDateDisplay(due, dateFormat.empty() ? std::string_view("d/m/Y") : dateFormat));
        }
    }
    std::string text = copyCellText(row, field, texts.notSet, dateFormat);
    static const std::set<std::string> kChoiceKeys = {"status", "condition", "acquisitionSource", "lendingRestriction"};
    static const std::set<std::string> kChoiceTypes = {"dropdown", "select", "radio", "multi select"};
    const std::string type = toLowerAscii(material_json::trimmedText(field, "type"));
    if (text == texts.notSet || key == "libraryId" || (!kChoiceKeys.count(key) && !kChoiceTypes.count(type))) return text;
    return copyChoiceName(text, texts.language).value_or(text);
}

}  // namespace shelvora
