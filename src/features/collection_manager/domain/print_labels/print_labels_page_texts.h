#pragma once

#include <string_view>

#include "core/localization/app_language.h"

// The texts of the Print Labels page, its generate tab, preview and dialogs: one constant table per
// language. Texts with values carry named places such as "{count}", filled by fillCollectionsText.
namespace shelvora::print_labels {

struct PrintLabelsPageTexts {
    // Shell
    std::string_view pageTitle;
    std::string_view headerTitle;
    std::string_view refresh;
    std::string_view tabGenerate;
    std::string_view tabTemplates;
    std::string_view tabLayout;
    std::string_view tabPrinters;
    std::string_view tabComingTitle;
    std::string_view tabComingBody;
    std::string_view closeNotice;
    std::string_view workspaceRefreshed;
    std::string_view loadFailed;
    std::string_view listLoadFailed;
    std::string_view samplesRefreshed;
    std::string_view samplesRefreshFailed;
    std::string_view printerPickFailed;
    // Generate panel
    std::string_view generateTitle;
    std::string_view guide;
    std::string_view createList;
    std::string_view templateField;
    std::string_view generate;
    std::string_view generating;
    std::string_view searchHint;
    std::string_view emptyLists;
    std::string_view noMatches;
    std::string_view listsFound;
    std::string_view selectedLists;
    std::string_view totalItems;
    std::string_view guideFailed;
    // List table
    std::string_view columnName;
    std::string_view columnItems;
    std::string_view columnSource;
    std::string_view columnLastGenerated;
    std::string_view columnActions;
    std::string_view openList;
    std::string_view renameList;
    std::string_view deleteAction;
    std::string_view deleteSelected;
    std::string_view selectedListsBar;
    std::string_view tickAll;
    // List actions
    std::string_view renameTitle;
    std::string_view listName;
    std::string_view cancel;
    std::string_view save;
    std::string_view renamed;
    std::string_view renameFailed;
    std::string_view deleteListTitle;
    std::string_view deleteListMessage;
    std::string_view deleted;
    std::string_view deleteFailed;
    std::string_view deleteSelectedTitle;
    std::string_view deleteSelectedMessage;
    std::string_view deletedMany;
    std::string_view deleteSelectedFailed;
    std::string_view sourceCollections;
    std::string_view sourcePeriodicals;
    // Generate dialog and run
    std::string_view noItems;
    std::string_view close;
    std::string_view savePdf;
    std::string_view print;
    std::string_view systemPrintDialog;
    std::string_view choosePrinter;
    std::string_view layout;
    std::string_view savedList;
    std::string_view previewSample;
    std::string_view items;
    std::string_view sameLayoutNote;
    std::string_view labelsGenerated;
    std::string_view generateFailed;
    std::string_view savePdfTitle;
    // Progress card
    std::string_view generationStatus;
    std::string_view generationFailed;
    std::string_view output;
    std::string_view status;
    std::string_view success;
    std::string_view failed;
    // Printer picker
    std::string_view printerPickerTitle;
    std::string_view noPrinters;
    std::string_view defaultPrinter;
    std::string_view choose;
    // Preview
    std::string_view preview;
    std::string_view magnify;
    std::string_view sampleData;
    std::string_view whyPreviewTitle;
    std::string_view whyPreviewMessage;
    std::string_view modeIdeal;
    std::string_view modeMin;
    std::string_view modeMax;
    std::string_view refreshPreview;
    std::string_view listHasNoItems;
    std::string_view sampleWillAppear;
};

const PrintLabelsPageTexts& printLabelsPageTexts(AppLanguage language);

}  // namespace shelvora::print_labels
