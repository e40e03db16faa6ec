#include "features/collection_manager/domain/collections_page_texts.h"

#include "core/localization/app_localizations.h"

namespace shelvora {

const CollectionsPageTexts& collectionsPageTextsEnglish() {
    static constexpr CollectionsPageTexts kTexts{
        .title = "Collections",
        .refresh = "Refresh",
        .addItem = "Add Item",
        .loadingPage = "Loading page...",
        .refreshed = "Collections refreshed.",
        .searchBy = "Search by",
        .matchMode = "Match mode",
        .matchContains = "Contains",
        .matchStarts = "Starts with",
        .matchExact = "Exact",
        .searchHint = "Search collections...",
        .clearSearch = "Clear search",
        .search = "Search",
        .smartList = "Smart List",
        .filters = "Filters",
        .fieldAll = "All Data",
        .fieldTitle = "Title",
        .fieldAuthor = "Author",
        .fieldIsbn13 = "ISBN-13",
        .fieldIsbn10 = "ISBN-10",
        .fieldIdentifier = "Identifier",
        .fieldAccession = "Accession",
        .fieldBarcode = "Barcode",
        .smartAll = "All",
        .smartMissingIdentifiers = "Missing identifiers",
        .smartMissingCover = "Missing cover",
        .smartNoCopies = "No copies",
        .smartNeedsAttention = "Needs attention",
        .smartRestrictedLending = "Restricted lending",
        .smartRecent = "Recently added",
        .clearSmartList = "Clear smart list",
        .done = "Done",
        .materialType = "Material Type",
        .allTypes = "All types",
        .category = "Category",
        .allCategories = "All categories",
        .library = "Library",
        .allLibraries = "All libraries",
        .identifier = "Identifier",
        .allIdentifiers = "All identifiers",
        .missingCatalogIdentifier = "Missing ISBN / ISSN",
        .missingCopyIdentifier = "Missing copy identifiers",
        .clearFilters = "Clear filters",
        .columnMaterial = "Material",
        .columnIdentifier = "Identifier",
        .columnMaterialType = "Material Type",
        .columnCopies = "Copies",
        .columnActions = "Actions",
        .loading = "Loading...",
        .noRecords = "No collection records are available yet.",
        .copyInformation = "Copy Information",
        .viewDetails = "View details",
        .selectRow = "Select",
        .untitledItem = "Untitled item",
        .authorNotAvailable = "Author not available",
        .copiesSuffix = " copies",
        .viewImage = "View Image",
        .view360 = "View 360",
        .editCatalog = "Edit Catalog",
        .addCopy = "Add Copy",
        .viewHistory = "View history",
        .auditHistory = "Audit History",
        .statusAvailable = "Available",
        .statusIssued = "Issued",
        .statusLost = "Lost",
        .statusDamaged = "Damaged",
        .statusUnderRepair = "Under repair",
        .statusWithdrawn = "Withdrawn",
        .statusRetired = "Retired",
        .itemAdded = "Item added successfully.",
        .catalogUpdated = "Catalog record updated successfully.",
        .refreshWarning = "Changes were saved, but the list could not be refreshed. Use Refresh to confirm the latest rows.",
        .actionFailed = "Unable to complete this collection action.",
        .repositoryNotReady = "Collection repository is not ready.",
        .copiesUnavailable = "Copy information cannot be opened here yet.",
        .digitalFileNotStored = "The digital file could not be uploaded. Your entries are preserved. Use Save again to retry.",
        .selectedCount = "{count} selected",
        .selectAll = "Select all {count} items",
        .selecting = "Selecting...",
        .transferCopies = "Transfer copies",
        .batchUpdate = "Batch update",
        .fetchCover = "Fetch cover image",
        .deleteSelected = "Delete selected",
        .clear = "Clear",
        .close = "Close",
        .cancel = "Cancel",
        .status = "Status",
        .doNotChange = "Do not change",
        .lendingRestriction = "Lending restriction",
        .noRestriction = "No restriction",
        .referenceOnly = "Reference only",
        .restricted = "Restricted",
        .specialApproval = "Special approval",
        .update = "Update",
        .targetLibrary = "Target library",
        .transfer = "Transfer",
        .selectAllFailed = "Unable to select all matching items: {error}",
        .updatedCounts = "Updated {affected} copies of the selected items; {skipped} skipped.",
        .updateFailed = "Unable to update selected items: {error}",
        .noTargetLibraries = "No target libraries are available.",
        .transferredCounts = "Transferred {affected} copies; {skipped} skipped.",
        .transferFailed = "Unable to transfer copies: {error}",
        .coverProgress = "Fetching cover... {done} / {total}",
        .coversDone = "{updated} covers updated. {notFound} not found; {missingIsbn} missing ISBN.",
        .coversFailed = "Unable to fetch the cover image right now.",
        .deleteTitle = "Delete selected items",
        .deleteExplanation = "This deletes this library's copies and removes this library's access to the selected catalog "
                             "entries. Other libraries in the organization keep their copies and access.",
        .deleteAction = "Delete",
        .deleting = "Deleting...",
        .deleteFailed = "Unable to delete selected items: {error}",
        .deleteBlockedByOwner = "This book currently belongs to {names}. To delete it, please switch to {names} and delete "
                                "it from there.",
        .deleteUnavailableNote = "{count} skipped because they are unavailable or outside your access.",
        .deleteIssuedNote = "Cannot delete item(s) because they are currently issued.",
        .deleteCounts = "{deleted} collections deleted. {skipped} skipped.",
        .deleteSomeFailed = "Some selected collections could not be deleted: {error}",
        .deletedOne = "Collection deleted successfully.",
        .deletedMany = "Selected collections deleted successfully.",
        .categoryAll = "All",
        .uncategorized = "Uncategorized",
        .noCategoryRecorded = "No category recorded",
        .selectTypeFirst = "Select a material type first",
        .searchCategories = "Search categories",
        .categoriesFailed = "Unable to load categories. Try again.",
        .retry = "Retry",
        .noCategoriesMatch = "No categories match your search.",
        .categoriesCount = {"{count} category", "{count} categories"},
        .previousPage = "Previous page",
        .nextPage = "Next page",
        .printLabels = "Print Labels",
        .createLabelList = "Create label list",
        .labelListName = "Collection labels {stamp}",
        .labelListPrepared = {.one = "Label list prepared for {count} copy.", .other = "Label list prepared for {count} copies."},
        .labelListFailed = "Unable to prepare label list. {error}",
        .noCopiesForLabels = "No copies are available for the selected rows.",
        .mainLibrary = "Main Library",
        .reviewFailed = "Could not load the findings. Retry to refresh this page.",
    };
    return kTexts;
}

const CollectionsPageTexts& collectionsPageTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return collectionsPageTextsEnglish();
        case AppLanguage::Bengali: return collectionsPageTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return collectionsPageTextsArabic();
}

std::string fillCollectionsText(std::string_view pattern,
                                std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string text(pattern);
    for (const auto& [name, value] : values) {
        const std::string place = "{" + std::string(name) + "}";
        for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size())) {
            text.replace(at, place.size(), value);
        }
    }
    return text;
}

}  // namespace shelvora
