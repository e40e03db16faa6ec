#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the shelf items dialog and of the shelf exports: one constant table per language.
// Texts with "%1"/"%2" take arguments in that order.
struct ShelfItemsTexts {
    std::string_view viewItems;
    std::string_view search;
    std::string_view close;
    std::string_view retry;
    std::string_view noItems;
    std::string_view columnCover;
    std::string_view columnTitle;
    std::string_view columnMaterial;
    std::string_view columnAccession;
    std::string_view columnCategory;
    std::string_view columnStatus;
    std::string_view preparing;      // %1 of %2
    std::string_view exportCsv;
    std::string_view exportPdf;
    std::string_view loadFailed;
    std::string_view exportReady;    // %1
    std::string_view exportFailed;
    std::string_view noCover;
    std::string_view coverFor;       // %1
};

const ShelfItemsTexts& shelfItemsTexts(AppLanguage language);

}  // namespace shelvora
