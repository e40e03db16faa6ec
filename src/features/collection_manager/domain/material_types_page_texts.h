#pragma once

#include <string_view>

// The texts of the material types page, its controls and the overview dialog, one table per
// language. The display labels of the built-in types come from the catalogue vocabulary.
namespace shelvora {

class AppLocalizations;

struct MaterialTypesPageTexts {
    std::string_view title;
    std::string_view addMaterialType;
    std::string_view refresh;
    std::string_view searchHint;
    std::string_view nature;
    std::string_view allNatures;
    std::string_view columnCataloging;
    std::string_view columnMaterialType;
    std::string_view columnDefault;
    std::string_view columnNature;
    std::string_view columnRecordType;
    std::string_view columnSource;
    std::string_view columnActions;
    std::string_view noMatch;
    std::string_view visible;
    std::string_view hidden;
    std::string_view periodical;
    std::string_view nonPeriodical;
    std::string_view userDefined;
    std::string_view builtIn;
    std::string_view defaultWord;
    std::string_view view360;
    std::string_view configureType;
    std::string_view copy;
    std::string_view editMaterialType;
    std::string_view deleteMaterialType;
    std::string_view close;
    std::string_view cancel;
    std::string_view deleteWord;
    // "%1" stands for the type's name.
    std::string_view deleteQuestion;
    std::string_view refreshed;
    std::string_view saved;
    std::string_view created;
    std::string_view unableToSave;
    std::string_view loadFailed;
    std::string_view defaultMustStayVisible;
    std::string_view enterName;
    std::string_view duplicateName;
    std::string_view duplicateKey;
    // Overview.
    std::string_view overviewTitle;
    std::string_view tileMaterialType;
    std::string_view tileNature;
    std::string_view tileRecordType;
    std::string_view tileFormat;
    std::string_view tileIdentifiers;
    std::string_view tileWorkflow;
    std::string_view tileCatalogingMethod;
    std::string_view tileDefaultStatus;
    std::string_view behavior;
    std::string_view fieldGroups;
};

const MaterialTypesPageTexts& materialTypesPageTexts(const AppLocalizations& localizations);

}  // namespace shelvora
