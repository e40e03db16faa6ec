#include "features/collection_manager/domain/entry_field_vocabulary.h"

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/stored_value_names.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;
using Choices = std::vector<std::string>;

std::string vocabularyText(const Json& value) { return material_json::textForm(value).value_or(""); }

// The default choice lists, tried from top to bottom.
Choices vocabularyDefaultsFor(const std::string& key, const std::string& label) {
    if (key == "status") {
        return {"Available", "Lost", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"};
    }
    if (key == "condition" || label.find("condition") != std::string::npos) {
        return {"New", "Good", "Fair", "Damaged", "Needs Repair", "Preserved"};
    }
    if (key == "frequency") {
        return {"Daily", "Weekly", "Bi-Weekly", "Monthly", "Quarterly", "Half-Yearly", "Yearly", "Irregular"};
    }
    if (key == "acquisitionSource") {
        return {"Purchase",          "Donation",     "Exchange",   "Subscription", "Government Supply",
                "Institutional Deposit", "Open Access", "Self Generated"};
    }
    if (key == "lendingRestriction" || key == "accessRestriction") {
        return {"No Restriction", "Reference Only", "Restricted", "Special Approval"};
    }
    if (key == "accessPermission") return {"Library members", "Staff only", "Public", "Restricted"};
    if (key == "downloadPermission") return {"Allowed", "Not Allowed"};
    if (key == "fileType" || key == "mediaFormat") return {"PDF", "EPUB", "DOCX", "MP3", "MP4", "ZIP", "External Link"};
    return {};
}

}  // namespace

std::string collectionFieldLabel(const AppLocalizations& localizations, const Json& field) {
    const std::string key = vocabularyText(member(field, "key"));
    if (const auto label = catalogueFieldLabel(key, localizations.language())) return std::string(*label);
    const Json& configured = member(field, "label");
    if (!configured.is_null()) return vocabularyText(configured);
    return key;
}

std::string entrySectionTitle(const AppLocalizations& localizations, const std::string& sectionKey) {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(localizations);
    if (sectionKey == "basic") return std::string(texts.sectionBasic);
    if (sectionKey == "publication") return std::string(texts.sectionPublication);
    if (sectionKey == "classification") return std::string(texts.sectionClassification);
    if (sectionKey == "additional") return std::string(texts.sectionAdditional);
    if (sectionKey == "category") return std::string(texts.sectionCategory);
    return sectionKey;
}

Choices defaultOptionsForField(const Json& field) {
    return vocabularyDefaultsFor(trim(vocabularyText(member(field, "key"))),
                                 toLowerUnicode(trim(vocabularyText(member(field, "label")))));
}

Choices fieldOptions(const Json& field) {
    const Json& options = member(field, "options");
    Choices choices;
    if (options.is_array()) {
        for (const auto& element : options) {
            std::string text;
            if (element.is_object()) {
                const Json& name = member(element, "name");
                text = vocabularyText(name.is_null() ? member(element, "code") : name);
            } else {
                text = vocabularyText(element);
            }
            text = trim(text);
            if (!text.empty()) choices.push_back(std::move(text));
        }
    } else if (options.is_string()) {
        choices = splitEntryChoiceText(options.get<std::string>());
    }
    if (!choices.empty()) return choices;
    return defaultOptionsForField(field);
}

std::string localizedCategoryOptionName(const Json& option, const AppLocalizations& localizations) {
    if (member(option, "default") == Json(true)) {
        if (const auto name = catalogueCategoryName(trim(vocabularyText(member(option, "code"))), localizations.language())) {
            return std::string(*name);
        }
    }
    return trim(vocabularyText(member(option, "name")));
}

EntryChoice categoryOptionItem(const Json& option, const AppLocalizations& localizations) {
    const std::string code = trim(vocabularyText(member(option, "code")));
    const std::string name = localizedCategoryOptionName(option, localizations);
    EntryChoice choice;
    choice.value = code.empty() ? name : code;
    choice.label = !code.empty() && !name.empty() ? code + " - " + name : choice.value;
    return choice;
}

std::vector<EntryChoice> fieldOptionItems(const Json& field, const AppLocalizations& localizations) {
    std::vector<EntryChoice> items;
    const Json& options = member(field, "options");
    if (options.is_array()) {
        for (const auto& element : options) {
            EntryChoice choice;
            if (element.is_object()) {
                choice = categoryOptionItem(element, localizations);
            } else {
                const std::string text = trim(vocabularyText(element));
                choice = {text, choiceLabel(text, localizations)};
            }
            if (!trim(choice.value).empty()) items.push_back(std::move(choice));
        }
    }
    if (!items.empty()) return items;
    for (auto& text : fieldOptions(field)) items.push_back({text, choiceLabel(text, localizations)});
    return items;
}

std::string choiceLabel(const std::string& value, const AppLocalizations& localizations) {
    if (const auto name = catalogueChoiceName(value, localizations.language())) return std::string(*name);
    // Periodicals keep their frequency in English ("Daily"); it is a choice like any other.
    if (const auto name = knownStoredValueName(StoredVocabulary::Frequency, value, localizations.language())) {
        return std::string(*name);
    }
    return value;
}

}  // namespace shelvora
