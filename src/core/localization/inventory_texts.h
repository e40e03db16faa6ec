#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of stock verification: the sessions list, the start dialog, the verification view and
// the printed report and checklist. One constant table per language; "%1"/"%2"/"%3" take
// arguments in that order.
struct InventoryTexts {
    // Sessions list and header.
    std::string_view title;
    std::string_view shelfLocations;
    std::string_view startCheck;
    std::string_view openVerifications;
    std::string_view pastVerifications;
    std::string_view columnName;
    std::string_view columnShelf;
    std::string_view columnStarted;
    std::string_view columnResult;
    std::string_view columnExpected;
    std::string_view columnInCirculation;
    std::string_view columnActions;
    std::string_view statusCompleted;
    std::string_view statusOpen;
    std::string_view emptySessions;
    std::string_view pageOf;  // %1 page, %2 pages
    std::string_view previousPage;
    std::string_view nextPage;
    std::string_view verifyStock;
    std::string_view generateReport;
    std::string_view printChecklist;
    std::string_view actions;

    // Start dialog.
    std::string_view checkName;
    std::string_view defaultName;
    std::string_view startHelp;
    std::string_view allLocations;
    std::string_view locationChoice;  // %1 code, %2 name
    std::string_view cancel;
    std::string_view startFailed;

    // Verification view.
    std::string_view verifyTitle;  // %1
    std::string_view close;
    std::string_view shelfBeingChecked;
    std::string_view expected;
    std::string_view scanned;
    std::string_view found;
    std::string_view inCirculation;
    std::string_view missing;
    std::string_view misplaced;
    std::string_view unknown;
    std::string_view all;
    std::string_view pending;
    std::string_view scanHint;
    std::string_view recordScan;
    std::string_view loading;
    std::string_view completeCheck;
    std::string_view noItems;
    std::string_view itemLine;  // %1 identifier, %2 expected, %3 observed
    std::string_view markAsFound;
    std::string_view markItemFound;
    std::string_view markItemMissing;
    std::string_view moveHere;
    std::string_view ignore;
    std::string_view resolveQuestion;
    std::string_view ok;
    std::string_view completeQuestion;
    std::string_view completeSession;
    std::string_view duplicateScan;
    std::string_view sessionCompleted;

    // Printed report and checklist.
    std::string_view reportHeading;  // %1 session name, %2 kind
    std::string_view countsLine;     // %1 expected, %2 scanned, %3 in circulation
    std::string_view checklistNote;
    std::string_view columnItem;
    std::string_view columnCollections;
    std::string_view columnExpectedLocation;
    std::string_view columnObservedLocation;
    std::string_view columnResolution;
    std::string_view columnFound;
    std::string_view columnNotFound;
};

const InventoryTexts& inventoryTexts(AppLanguage language);

}  // namespace shelvora
