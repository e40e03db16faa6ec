#pragma once

#include <string_view>

// The texts of the accession register page, its table, panels and dialogs: one constant table
// per language, reached through accessionRegisterTexts() of the current catalogue. Texts with
// values carry named places such as "{count}", filled by fillCollectionsText.
namespace shelvora {

class AppLocalizations;

struct AccessionRegisterTexts {
    std::string_view title;
    std::string_view refresh;
    std::string_view exportAction;
    std::string_view preparingExport;
    std::string_view gapFinder;
    std::string_view duplicates;
    std::string_view refreshed;
    std::string_view loadFailed;
    std::string_view emptyRegister;
    std::string_view selectedCount;
    std::string_view exportCsv;
    std::string_view exportExcel;
    std::string_view exportPdf;
    std::string_view clear;
    std::string_view close;
    std::string_view done;
    std::string_view searchBy;
    std::string_view matchMode;
    std::string_view matchContains;
    std::string_view matchStarts;
    std::string_view matchExact;
    std::string_view searchHint;
    std::string_view search;
    std::string_view smartList;
    std::string_view filters;
    std::string_view fieldAll;
    std::string_view fieldAccession;
    std::string_view fieldTitle;
    std::string_view fieldLibrary;
    std::string_view fieldBarcode;
    std::string_view fieldRfid;
    std::string_view fieldVendor;
    std::string_view smartAll;
    std::string_view smartGaps;
    std::string_view smartDuplicates;
    std::string_view smartRecent;
    std::string_view smartLost;
    std::string_view clearSmartList;
    std::string_view filterLibrary;
    std::string_view allLibraries;
    std::string_view filterMaterialType;
    std::string_view filterCategory;
    std::string_view filterStatus;
    std::string_view filterShelfLocation;
    std::string_view filterVendor;
    std::string_view filterPrefix;
    std::string_view includeBlank;
    std::string_view filtersActive;
    std::string_view columnTitle;
    std::string_view columnAccession;
    std::string_view columnLibrary;
    std::string_view columnShelfLocation;
    std::string_view columnStatus;
    std::string_view columnMaterialType;
    std::string_view columnBarcode;
    std::string_view columnRfid;
    std::string_view columnAcquisitionSource;
    std::string_view columnVendor;
    std::string_view columnPrice;
    std::string_view columnPages;
    std::string_view columnLastTransaction;
    std::string_view columnActions;
    std::string_view actionViewCatalog;
    std::string_view actionTimeline;
    std::string_view actionCopyAccession;
    std::string_view actionCopyInformation;
    std::string_view actionReportLost;
    std::string_view actionReportDamaged;
    std::string_view copy;
    std::string_view copied;
    std::string_view accessionCopied;
    std::string_view noAccessionToCopy;
    std::string_view selectLibrary;
    std::string_view gapPrefix;
    std::string_view gapStart;
    std::string_view gapEnd;
    std::string_view findGaps;
    std::string_view gapMissing;
    std::string_view gapPrevious;
    std::string_view gapNext;
    std::string_view noGaps;
    std::string_view selectLibraryFirst;
    std::string_view gapsFailed;
    std::string_view noDuplicates;
    std::string_view duplicatesFailed;
    std::string_view timelineFailed;
    std::string_view noTimeline;
    std::string_view byActor;
    std::string_view copyInformation;
    std::string_view exportSaved;
    std::string_view exportFailed;
    std::string_view conditionLost;
    std::string_view conditionDamaged;
    std::string_view reportCondition;
    std::string_view reportConfirm;
    std::string_view cancel;
    std::string_view reportSaved;
    std::string_view reportFailed;
};

const AccessionRegisterTexts& accessionRegisterTexts(const AppLocalizations& localizations);
const AccessionRegisterTexts& accessionRegisterTextsEnglish();
const AccessionRegisterTexts& accessionRegisterTextsBengali();
const AccessionRegisterTexts& accessionRegisterTextsArabic();

}  // namespace shelvora
