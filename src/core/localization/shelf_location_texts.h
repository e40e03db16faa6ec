#pragma once

#include <string_view>

#include "core/localization/plural_forms.h"
#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"

namespace shelvora {

// The texts of the shelf locations page, its location form and its delete confirmations: one
// constant table per language. Texts with "%1"/"%2" take arguments in that order.
struct ShelfLocationTexts {
    std::string_view title;
    std::string_view back;
    std::string_view refresh;
    std::string_view addLocation;
    std::string_view searchHint;
    std::string_view selectedCount;         // %1
    std::string_view deleteSelected;        // %1
    std::string_view selectAllOnPage;       // %1
    std::string_view columnLocation;
    std::string_view columnImage;
    std::string_view columnItems;
    std::string_view columnDescription;
    std::string_view columnActions;
    std::string_view notAvailable;
    std::string_view noImage;
    std::string_view emptyTable;
    std::string_view actionsFor;            // %1
    std::string_view viewItems;
    PluralForms itemsCount;                 // {count}
    std::string_view viewImage;
    std::string_view edit;
    std::string_view deleteAction;
    std::string_view chooseLibrary;
    std::string_view created;
    std::string_view updated;
    std::string_view deleted;
    std::string_view linkedItems;           // %1
    std::string_view deleteQuestion;        // %1
    std::string_view deleteTitle;
    std::string_view cancel;
    std::string_view deleteSelectedTitle;
    std::string_view typeToConfirm;
    std::string_view confirmSelected;
    std::string_view deleting;
    std::string_view deleteSelectedFailed;  // %1
    std::string_view addTitle;
    std::string_view editTitle;
    std::string_view codeLabel;
    std::string_view nameLabel;
    std::string_view descriptionLabel;
    std::string_view chooseImage;
    std::string_view removeImage;
    std::string_view save;
    std::string_view imageFiles;
    std::string_view close;
    std::string_view exportCsv;
    std::string_view exportPdf;
    std::string_view exportReady;           // %1
    std::string_view exportFailed;
    std::string_view reportTitle;
    std::string_view reportOrganization;
    std::string_view reportLibrary;
    std::string_view reportGeneratedAt;
    std::string_view reportSelected;
    std::string_view reportTotalItems;
};

const ShelfLocationTexts& shelfLocationTexts(AppLanguage language);

}  // namespace shelvora
