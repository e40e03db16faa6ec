#pragma once

#include "core/localization/plural_forms.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The texts of the collections page, its table, batch bar and batch dialogs: one constant table
// per language, reached through collectionsPageTexts() of the current catalogue. Texts with
// values carry named places such as "{count}", filled by fillCollectionsText.
namespace shelvora {

class AppLocalizations;

struct CollectionsPageTexts {
    // Header.
    std::string_view title;
    std::string_view refresh;
    std::string_view addItem;
    std::string_view loadingPage;
    std::string_view refreshed;
    // Search card.
    std::string_view searchBy;
    std::string_view matchMode;
    std::string_view matchContains;
    std::string_view matchStarts;
    std::string_view matchExact;
    std::string_view searchHint;
    std::string_view clearSearch;
    std::string_view search;
    std::string_view smartList;
    std::string_view filters;
    std::string_view fieldAll;
    std::string_view fieldTitle;
    std::string_view fieldAuthor;
    std::string_view fieldIsbn13;
    std::string_view fieldIsbn10;
    std::string_view fieldIdentifier;
    std::string_view fieldAccession;
    std::string_view fieldBarcode;
    // Smart lists.
    std::string_view smartAll;
    std::string_view smartMissingIdentifiers;
    std::string_view smartMissingCover;
    std::string_view smartNoCopies;
    std::string_view smartNeedsAttention;
    std::string_view smartRestrictedLending;
    std::string_view smartRecent;
    std::string_view clearSmartList;
    std::string_view done;
    // Filters.
    std::string_view materialType;
    std::string_view allTypes;
    std::string_view category;
    std::string_view allCategories;
    std::string_view library;
    std::string_view allLibraries;
    std::string_view identifier;
    std::string_view allIdentifiers;
    std::string_view missingCatalogIdentifier;
    std::string_view missingCopyIdentifier;
    std::string_view clearFilters;
    // Table and grid.
    std::string_view columnMaterial;
    std::string_view columnIdentifier;
    std::string_view columnMaterialType;
    std::string_view columnCopies;
    std::string_view columnActions;
    std::string_view loading;
    std::string_view noRecords;
    std::string_view copyInformation;
    std::string_view viewDetails;
    std::string_view selectRow;
    std::string_view untitledItem;
    std::string_view authorNotAvailable;
    std::string_view copiesSuffix;  // after the number of copies on a grid card
    std::string_view viewImage;
    // Row actions.
    std::string_view view360;
    std::string_view editCatalog;
    std::string_view addCopy;
    std::string_view viewHistory;
    std::string_view auditHistory;
    // Copy statuses.
    std::string_view statusAvailable;
    std::string_view statusIssued;
    std::string_view statusLost;
    std::string_view statusDamaged;
    std::string_view statusUnderRepair;
    std::string_view statusWithdrawn;
    std::string_view statusRetired;
    // Page messages.
    std::string_view itemAdded;
    std::string_view catalogUpdated;
    std::string_view refreshWarning;
    std::string_view actionFailed;
    std::string_view repositoryNotReady;
    std::string_view copiesUnavailable;
    std::string_view digitalFileNotStored;
    // Batch bar ({count}).
    std::string_view selectedCount;
    std::string_view selectAll;
    std::string_view selecting;
    std::string_view transferCopies;
    std::string_view batchUpdate;
    std::string_view fetchCover;
    std::string_view deleteSelected;
    std::string_view clear;
    // Batch dialogs.
    std::string_view close;
    std::string_view cancel;
    std::string_view status;
    std::string_view doNotChange;
    std::string_view lendingRestriction;
    std::string_view noRestriction;
    std::string_view referenceOnly;
    std::string_view restricted;
    std::string_view specialApproval;
    std::string_view update;
    std::string_view targetLibrary;
    std::string_view transfer;
    // Batch messages ({error}, {affected}, {skipped}, {done}, {total}, {updated}, {notFound}, {missingIsbn}).
    std::string_view selectAllFailed;
    std::string_view updatedCounts;
    std::string_view updateFailed;
    std::string_view noTargetLibraries;
    std::string_view transferredCounts;
    std::string_view transferFailed;
    std::string_view coverProgress;
    std::string_view coversDone;
    std::string_view coversFailed;
    // Batch delete ({count}, {names}, {deleted}, {skipped}, {error}).
    std::string_view deleteTitle;
    std::string_view deleteExplanation;
    std::string_view deleteAction;
    std::string_view deleting;
    std::string_view deleteFailed;
    std::string_view deleteBlockedByOwner;
    std::string_view deleteUnavailableNote;
    std::string_view deleteIssuedNote;
    std::string_view deleteCounts;
    std::string_view deleteSomeFailed;
    std::string_view deletedOne;
    std::string_view deletedMany;
    // Category filter and chooser ({count}).
    std::string_view categoryAll;
    std::string_view uncategorized;
    std::string_view noCategoryRecorded;
    std::string_view selectTypeFirst;
    std::string_view searchCategories;
    std::string_view categoriesFailed;
    std::string_view retry;
    std::string_view noCategoriesMatch;
    PluralForms categoriesCount;  // {count}
    std::string_view previousPage;
    std::string_view nextPage;
    // Label lists ({stamp}: "yyyy-MM-dd HH:mm"; {count}; {error}).
    std::string_view printLabels;
    std::string_view createLabelList;
    std::string_view labelListName;
    PluralForms labelListPrepared;  // {count}
    std::string_view labelListFailed;
    std::string_view noCopiesForLabels;
    // The library a dialog offers before the libraries have arrived, when the organization has no name.
    std::string_view mainLibrary;
    // Opening one record for review failed.
    std::string_view reviewFailed;
};

const CollectionsPageTexts& collectionsPageTextsEnglish();
const CollectionsPageTexts& collectionsPageTextsBengali();
const CollectionsPageTexts& collectionsPageTextsArabic();
const CollectionsPageTexts& collectionsPageTexts(const AppLocalizations& localizations);

// The pattern with each "{name}" replaced by its value (every occurrence).
std::string fillCollectionsText(std::string_view pattern,
                                std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace shelvora
