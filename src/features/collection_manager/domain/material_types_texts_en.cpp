#include "features/collection_manager/domain/material_types_texts.h"

#include <algorithm>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"

namespace shelvora {
namespace {

template <typename Keys, typename Labels>
std::string labelOf(const Keys& keys, const Labels& labels, std::string_view key, std::string_view otherwise) {
    for (std::size_t i = 0; i < keys.size() && i < labels.size(); ++i) {
        if (keys[i] == key) return std::string(labels[i]);
    }
    return std::string(otherwise);
}

}  // namespace

const MaterialTypesTexts& materialTypesTextsEnglish() {
    static constexpr MaterialTypesTexts kTexts{
        .addMaterialType = "Add Material Type",
        .editMaterialType = "Edit Material Type",
        .close = "Close",
        .cancel = "Cancel",
        .save = "Save",
        .enterName = "Enter a material type name.",
        .enterCategoryRows = "Enter a code and name for every category row.",
        .copyWord = "Copy",
        .tabs = {"General", "Data Fields", "Classification", "Copy Fields", "Category", "Cataloging", "Behaviors"},
        .materialType = "Material Type",
        .description = "Description",
        .icon = "Icon",
        .recordType = "Record Type",
        .nature = "Nature",
        .format = "Format",
        .workflow = "Workflow",
        .showInCataloging = "Show in cataloging",
        .nonPeriodical = "Non-periodical",
        .periodical = "Periodical",
        .iconLabels = {"Book", "Document", "Periodical", "Academic", "Media", "Asset", "Archive", "Map", "Image",
                       "Equipment"},
        .natureLabels = {"Physical", "Digital", "Serial", "Academic", "Document", "Media", "Asset", "Archive",
                         "Special"},
        .useClassification = "Use classification",
        .enabled = "Enabled",
        .disabled = "Disabled",
        .copyTracking = "Copy Tracking",
        .fullCopyDetails = "Full copy details",
        .countOnly = "Count only",
        .basicInformation = "Basic Information",
        .publicationDetails = "Publication Details",
        .additionalInformation = "Additional Information",
        .classificationCallNumber = "Classification & Call Number",
        .standardCopyInformation = "Standard Copy Information",
        .customCopyInformation = "Custom Copy Information",
        .addCustomField = "Add Custom Field",
        .customField = "Custom Field",
        .customCopyField = "Custom Copy Field",
        .fieldLabel = "Field Label",
        .fieldFormat = "Format",
        .visible = "Visible",
        .required = "Required",
        .searchable = "Searchable",
        .moveUp = "Move up",
        .moveDown = "Move down",
        .deleteField = "Delete",
        .options = "Options",
        .defaultValue = "Default Value",
        .defaultChecked = "Default Checked",
        .behavior = "Behavior",
        .fieldGroups = "Field Groups",
        .fieldGroupLabels = {"Bibliographic", "Physical", "Digital", "Periodical", "Preservation"},
        .useCategory = "Use category during cataloging",
        .categoryFieldLabel = "Category Field Label",
        .categoryValues = "Category Values",
        .code = "Code",
        .categoryName = "Category Name",
        .removeCategory = "Remove Category",
        .addCategory = "Add Category",
        .catalogingMethod = "Cataloging Method",
        .simpleRecommended = "Simple (Recommended)",
        .language = AppLanguage::English,
    };
    return kTexts;
}

const MaterialTypesTexts& materialTypesTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return materialTypesTextsEnglish();
        case AppLanguage::Bengali: return materialTypesTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return materialTypesTextsArabic();
}

const std::array<std::string_view, 7>& materialTypeEditorTabKeys() {
    static constexpr std::array<std::string_view, 7> kKeys{"general",  "dataFields", "classification", "copyFields",
                                                           "category", "cataloging", "behaviors"};
    return kKeys;
}

const std::array<std::string_view, 5>& materialTypeFieldGroupKeys() {
    static constexpr std::array<std::string_view, 5> kKeys{"bibliographic", "physical", "digital", "periodical",
                                                           "preservation"};
    return kKeys;
}

std::string iconLabel(const AppLocalizations& localizations, std::string_view iconKey) {
    const auto& labels = materialTypesTexts(localizations).iconLabels;
    return labelOf(material_config::materialTypeIconKeys(), labels, iconKey, labels[0]);
}

std::string materialNatureLabel(const AppLocalizations& localizations, std::string_view nature) {
    return labelOf(material_config::materialTypeNatures(), materialTypesTexts(localizations).natureLabels, nature,
                   nature);
}

std::string fieldGroupLabel(const AppLocalizations& localizations, std::string_view group) {
    return labelOf(materialTypeFieldGroupKeys(), materialTypesTexts(localizations).fieldGroupLabels, group, group);
}

std::string materialTypeEditorTabLabel(const AppLocalizations& localizations, std::string_view tab) {
    return labelOf(materialTypeEditorTabKeys(), materialTypesTexts(localizations).tabs, tab, tab);
}

}  // namespace shelvora
