#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

// The texts of the material type editor: one constant table per language, reached through
// materialTypesTexts() of the current catalogue. Field type names and "MARC" read the same in
// every language.
namespace shelvora {

class AppLocalizations;

struct MaterialTypesTexts {
    // Dialog frame.
    std::string_view addMaterialType;
    std::string_view editMaterialType;
    std::string_view close;
    std::string_view cancel;
    std::string_view save;
    std::string_view enterName;
    std::string_view enterCategoryRows;
    std::string_view copyWord;
    // Tabs, in editor order: general, dataFields, classification, copyFields, category, cataloging, behaviors.
    std::array<std::string_view, 7> tabs;
    // General tab.
    std::string_view materialType;
    std::string_view description;
    std::string_view icon;
    std::string_view recordType;
    std::string_view nature;
    std::string_view format;
    std::string_view workflow;
    std::string_view showInCataloging;
    std::string_view nonPeriodical;
    std::string_view periodical;
    // Icon labels in the order of the icon keys; nature labels in the order of the natures.
    std::array<std::string_view, 10> iconLabels;
    std::array<std::string_view, 9> natureLabels;
    // Field tabs.
    std::string_view useClassification;
    std::string_view enabled;
    std::string_view disabled;
    std::string_view copyTracking;
    std::string_view fullCopyDetails;
    std::string_view countOnly;
    std::string_view basicInformation;
    std::string_view publicationDetails;
    std::string_view additionalInformation;
    std::string_view classificationCallNumber;
    std::string_view standardCopyInformation;
    std::string_view customCopyInformation;
    std::string_view addCustomField;
    std::string_view customField;
    std::string_view customCopyField;
    // Field rows.
    std::string_view fieldLabel;
    std::string_view fieldFormat;
    std::string_view visible;
    std::string_view required;
    std::string_view searchable;
    std::string_view moveUp;
    std::string_view moveDown;
    std::string_view deleteField;
    std::string_view options;
    std::string_view defaultValue;
    std::string_view defaultChecked;
    // Behaviours tab; field group labels: bibliographic, physical, digital, periodical, preservation.
    std::string_view behavior;
    std::string_view fieldGroups;
    std::array<std::string_view, 5> fieldGroupLabels;
    // Category tab.
    std::string_view useCategory;
    std::string_view categoryFieldLabel;
    std::string_view categoryValues;
    std::string_view code;
    std::string_view categoryName;
    std::string_view removeCategory;
    std::string_view addCategory;
    // Cataloguing tab.
    std::string_view catalogingMethod;
    std::string_view simpleRecommended;
    AppLanguage language;
};

const MaterialTypesTexts& materialTypesTextsEnglish();
const MaterialTypesTexts& materialTypesTextsBengali();
const MaterialTypesTexts& materialTypesTextsArabic();
const MaterialTypesTexts& materialTypesTexts(const AppLocalizations& localizations);

// The keys of the editor's tabs, in their order.
const std::array<std::string_view, 7>& materialTypeEditorTabKeys();
// The five field group keys in their fixed order.
const std::array<std::string_view, 5>& materialTypeFieldGroupKeys();

// The label of an icon key (any other text: the label of "book").
std::string iconLabel(const AppLocalizations& localizations, std::string_view iconKey);
// The label of a nature (any other text unchanged).
std::string materialNatureLabel(const AppLocalizations& localizations, std::string_view nature);
// The label of a field group key (any other text unchanged).
std::string fieldGroupLabel(const AppLocalizations& localizations, std::string_view group);
// The label of an editor tab key (any other text unchanged).
std::string materialTypeEditorTabLabel(const AppLocalizations& localizations, std::string_view tab);

}  // namespace shelvora
