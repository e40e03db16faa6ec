#include "features/collection_manager/domain/add_item_save_feedback.h"

#include <set>
#include <re2/re2.h>

#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/localization/app_localizations.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

bool addItemFeedbackIsTechnical(const std::string& message) {
    static const re2::RE2 technical(
        R"((?i)SQLSTATE|constraint failed|SELECT\s+.+FROM|INSERT\s+INTO|stack trace|#\d+\s+)");
    return re2::RE2::PartialMatch(message, technical);
}

// The labels of the form's fields by path, the copy fields by key, and the two fixed names.
std::map<std::string, std::string> addItemFeedbackLabels(const EntrySections& sections,
                                                         const AppLocalizations& localizations,
                                                         const AddItemDialogTexts& texts) {
    std::map<std::string, std::string> labels;
    for (const auto& section : sections.sections) {
        for (const auto& field : section.fields) {
            const std::string key = material_json::trimmedText(field, "key");
            if (!key.empty()) labels["dataFields." + section.key + "." + key] = collectionFieldLabel(localizations, field);
        }
    }
    for (const auto& field : sections.standardCopyFields) {
        const std::string key = material_json::trimmedText(field, "key");
        if (!key.empty()) labels[key] = collectionFieldLabel(localizations, field);
    }
    labels["libraryId"] = std::string(texts.library);
    labels["digitalResource"] = std::string(texts.digitalStorage);
    return labels;
}

std::string addItemFeedbackLabel(const std::map<std::string, std::string>& labels, const std::string& key,
                                 const std::string& fallback) {
    const auto found = labels.find(key);
    return found == labels.end() || trim(found->second).empty() ? fallback : found->second;
}

}  // namespace

std::optional<AddItemSaveFeedback> addItemValidationFeedback(const AddItemRefusal& refusal, const EntrySections& sections,
                                                             const AppLocalizations& localizations) {
    const AddItemDialogTexts& texts = addItemDialogTexts(localizations);
    std::vector<std::pair<std::string, std::vector<std::string>>> errors(refusal.fieldErrors.begin(),
                                                                         refusal.fieldErrors.end());
    if (errors.empty() && refusal.field && !trim(*refusal.field).empty()) {
        errors.push_back({"copyRows." + std::to_string(refusal.rowIndex.value_or(0)) + "." + trim(*refusal.field),
                          {refusal.message}});
    }
    if (errors.empty()) return std::nullopt;
    const auto labels = addItemFeedbackLabels(sections, localizations, texts);
    static const re2::RE2 copyPath(R"(copyRows\.(\d{1,9})(?:\.([A-Za-z0-9_]+))?)");
    static const re2::RE2 dataPath(R"(dataFields\.([^.]+)\.(.+))");
    AddItemSaveFeedback feedback;
    std::vector<std::string> lines;
    for (const auto& [path, messages] : errors) {
        std::string message;
        for (const auto& candidate : messages) {
            if (!trim(candidate).empty()) {
                message = trim(candidate);
                break;
            }
        }
        if (message.empty()) continue;
        std::string row;
        std::string field;
        if (re2::RE2::FullMatch(path, copyPath, &row, &field)) {
            if (field.empty()) field = refusal.field.value_or("");
            if (trim(field).empty()) field = "copy";
            if (addItemFeedbackIsTechnical(message)) {
                message = std::string(field == "accessionNumber" ? texts.accessionInUse : texts.checkCopyFields);
            }
            const long long index = std::stoll(row);
            lines.push_back(std::string(texts.copyNumber) + " " + std::to_string(index + 1) + " - " +
                            addItemFeedbackLabel(labels, field, field) + ": " + message);
            if (field != "copy") {
                feedback.fieldIssues[std::to_string(index) + "." + field] = message;
                if (!feedback.focusTarget) feedback.focusTarget = "copy-row:" + std::to_string(index) + ":" + field;
            }
            continue;
        }
        if (addItemFeedbackIsTechnical(message)) message = std::string(texts.checkCopyFields);
        std::string section;
        std::string dataKey;
        if (re2::RE2::FullMatch(path, dataPath, &section, &dataKey)) {
            lines.push_back(addItemFeedbackLabel(labels, path, dataKey) + ": " + message);
            feedback.fieldIssues[path] = message;
            if (!feedback.focusTarget) feedback.focusTarget = "data:" + section + ":" + dataKey;
            continue;
        }
        std::string key = path;
        if (startsWith(key, "libraryIds")) key = "libraryId";
        if (key == "digital_resource") key = "digitalResource";
        std::string spaced = path;
        for (char& c : spaced) {
            if (c == '_') c = ' ';
        }
        lines.push_back(addItemFeedbackLabel(labels, key, spaced) + ": " + message);
    }
    if (lines.empty()) return std::nullopt;
    feedback.message = std::string(texts.fixFields) + join(lines, "; ");
    return feedback;
}

std::optional<RepeatedCopyIdentifier> repeatedCopyIdentifier(const Json& rows, const CopiesDialogTexts& texts) {
    if (!rows.is_array()) return std::nullopt;
    const std::pair<const char*, std::string_view> identifiers[] = {
        {"accessionNumber", texts.accessionLabel}, {"barcode", texts.barcodeLabel}, {"rfidUid", texts.rfidLabel}};
    for (const auto& [key, label] : identifiers) {
        std::set<std::string> seen;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const std::string value = material_json::trimmedText(rows[index], key);
            if (value.empty()) continue;
            // The store's comparison: white space removed, letter case folded.
            if (seen.insert(collection::normalizeCopyIdentifier(value)).second) continue;
            return RepeatedCopyIdentifier{index, key, fillCopiesText(texts.duplicateIdentifier, label, value)};
        }
    }
    return std::nullopt;
}

}  // namespace shelvora
