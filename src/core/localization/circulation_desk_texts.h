#pragma once

#include <string_view>

namespace shelvora {

class AppLocalizations;

// The texts of the circulation desk page (lookups, selection, member card, renewal, settings):
// one constant table per language, reached through circulationDeskTexts() of the current catalogue.
struct CirculationDeskTexts {
    // Page and feedback
    std::string_view deskTitle;
    std::string_view close;
    std::string_view unableToSaveSettings;
    std::string_view unableToOpenGuide;

    // Summary tiles
    std::string_view itemsIssuedToday;
    std::string_view itemsReturnedToday;
    std::string_view activeLoans;
    std::string_view overdueItems;
    std::string_view reservationsPending;
    std::string_view referenceIssued;
    std::string_view finesCollectedToday;
    std::string_view lostItems;
    std::string_view damagedItems;

    // Lookup boxes
    std::string_view memberLookup;
    std::string_view itemLookup;
    std::string_view memberHint;
    std::string_view memberHintOptional;
    std::string_view itemHint;
    std::string_view itemHintReturn;
    std::string_view lookupSettings;
    std::string_view noMembersMatch;
    std::string_view unableToFindMember;
    std::string_view noLoansMatch;
    std::string_view noItemsMatch;
    std::string_view unableToFindItem;

    // Selection dialog
    std::string_view selectMember;
    std::string_view selectItem;
    std::string_view photo;
    std::string_view member;
    std::string_view memberId;
    std::string_view contact;
    std::string_view status;
    std::string_view cover;
    std::string_view item;
    std::string_view accession;
    std::string_view barcodeRfid;
    std::string_view issuedTo;
    std::string_view shelfLocation;
    std::string_view digital;
    std::string_view resultSettings;
    std::string_view expectedReturn;
    std::string_view returnDateNotSet;
    std::string_view overdue;
    std::string_view issued;
    std::string_view fineCaption;
    std::string_view ok;

    // Member card
    std::string_view memberStatus;
    std::string_view membershipPlan;
    std::string_view memberSince;
    std::string_view membershipExpiry;
    std::string_view classGrade;
    std::string_view section;
    std::string_view programCourse;
    std::string_view semester;
    std::string_view clearMember;
    std::string_view details;
    std::string_view currentLoans;
    std::string_view reservations;
    std::string_view borrowingLimit;
    std::string_view itemOverDue;
    std::string_view amountDue;
    std::string_view metricsHidden;
    std::string_view loansHidden;
    std::string_view noLoans;
    std::string_view reservationsHidden;
    std::string_view noReservations;
    std::string_view bookTitle;
    std::string_view issueDate;
    std::string_view dueDate;
    std::string_view reservationDate;
    std::string_view available;
    std::string_view copy;
    std::string_view accessionCopied;
    std::string_view scannedItem;

    // Membership renewal
    std::string_view renewMembership;
    std::string_view currentPlan;
    std::string_view currentExpiry;
    std::string_view renewalNote;
    std::string_view cancel;
    std::string_view renew;
    std::string_view renewing;
    std::string_view membershipRenewed;
    // Card extras
    std::string_view remarks;
    std::string_view department;
    // Settings dialog
    std::string_view settingsCommon;
    std::string_view settingsMemberScan;
    std::string_view settingsItemScan;
    std::string_view settingsMemberResults;
    std::string_view settingsItemResults;
    std::string_view tabScanner;
    std::string_view tabWorkflow;
    std::string_view tabTransaction;
    std::string_view tabTransactionMemo;
    std::string_view tabPrinterSetup;
    std::string_view tabSearch;
    std::string_view tabDisplay;
    std::string_view tabValidation;
    std::string_view tabMembershipStatus;
    std::string_view tabMembershipType;
    std::string_view tabResultDisplay;
    std::string_view tabAvailability;
    std::string_view tabCollection;
    std::string_view optIgnoreDuplicateScans;
    std::string_view optSuccessSound;
    std::string_view optErrorSound;
    std::string_view optAutoClear;
    std::string_view optConfirmIssue;
    std::string_view optConfirmReturn;
    std::string_view optConfirmRenew;
    std::string_view optConfirmReserve;
    std::string_view optPrintMemo;
    std::string_view optAutoPrintMemo;
    std::string_view optExactScan;
    std::string_view optSearchMemberName;
    std::string_view optSearchMemberId;
    std::string_view optSearchCard;
    std::string_view optSearchRfid;
    std::string_view optSearchMobile;
    std::string_view optSearchEmail;
    std::string_view optShowPhoto;
    std::string_view optShowClassSection;
    std::string_view optShowProgramSemester;
    std::string_view optShowLimits;
    std::string_view optShowDues;
    std::string_view optShowPreviousLoans;
    std::string_view optReservations;
    std::string_view optShowExpiry;
    std::string_view optShowRemarks;
    std::string_view optWarnExpired;
    std::string_view optWarnBlocked;
    std::string_view optWarnLimit;
    std::string_view optRenewPopup;
    std::string_view optSearchBarcode;
    std::string_view optSearchAccession;
    std::string_view optSearchCallNumber;
    std::string_view optSearchTitle;
    std::string_view optSearchIdentifier;
    std::string_view optShowCover;
    std::string_view optShowCallNumber;
    std::string_view optShowBorrower;
    std::string_view optShowShelf;
    std::string_view optShowCollection;
    std::string_view optRentalWarning;
    std::string_view optDepositWarning;
    std::string_view optWarnReserved;
    std::string_view optWarnDamaged;
    std::string_view optWarnMissing;
    std::string_view optActive;
    std::string_view optInactive;
    std::string_view optExpired;
    std::string_view optBlocked;
    std::string_view optStudent;
    std::string_view optFaculty;
    std::string_view optStaff;
    std::string_view optVisitor;
    std::string_view optShowPhotos;
    std::string_view optShowEmail;
    std::string_view optShowPhone;
    std::string_view optShowDepartment;
    std::string_view optAvailable;
    std::string_view optIssued;
    std::string_view optReserved;
    std::string_view optMissing;
    std::string_view optLost;
    std::string_view optReferenceOnly;
    std::string_view optDigital;
    std::string_view optRareBooks;
    std::string_view optJournals;
    std::string_view optShowAccession;
    std::string_view optShowBarcode;
    std::string_view optShowShelfLocation;
    std::string_view selectPrinter;
    std::string_view systemDefaultPrinter;
    std::string_view systemPrintDialog;
    std::string_view issueTemplate;
    std::string_view returnTemplate;
    std::string_view renewTemplate;
    std::string_view reserveTemplate;
    std::string_view thermal60;
    std::string_view thermal80;
    std::string_view a4Memo;
    std::string_view resetDefaults;
    // Camera scanner
    std::string_view scanTitle;
    std::string_view scanCode;
    std::string_view scanning;
    std::string_view noCamera;
    std::string_view unableToOpenCamera;
    std::string_view noCodeDetected;
    std::string_view unableToReadCode;
    std::string_view unableToScan;
    // Desk queue and transactions
    std::string_view selectMemberFirst;
    std::string_view alreadyQueued;
    std::string_view queueFull;
    std::string_view notLinkedToTitle;
    // Why a queued entry is not ready; %1 is the item's status as stored.
    std::string_view noActiveLoanForItem;
    std::string_view itemAlreadyOnLoan;
    std::string_view itemStatusRefused;
    std::string_view checkItemStatus;
    std::string_view alreadyIssuedToMember;
    std::string_view completeIssueQueueFirst;
    std::string_view titleReservationOffered;
    std::string_view activeCirculation;
    std::string_view statusRefused;
    std::string_view cannotIssue;
    std::string_view referenceOnlyRefusal;
    std::string_view needsSpecialApproval;
    std::string_view sameTitleQueued;
    std::string_view sameTitleLimit;
    std::string_view unableToValidate;
    std::string_view noIssueToReturn;
    std::string_view noLoanToRenew;
    std::string_view borrowerNotLoaded;
    std::string_view cannotRenew;
    std::string_view issueAll;
    std::string_view returnSelectedAction;
    std::string_view renewSelectedAction;
    std::string_view reserveTitle;
    std::string_view clearQueue;
    std::string_view clearSelection;
    std::string_view removeFromQueue;
    std::string_view removedFromQueue;
    std::string_view returnDateColumn;
    std::string_view newDueDateColumn;
    std::string_view currentDueLine;  // %1: the loan's current due date
    std::string_view selectAllQueued;
    std::string_view dispositionColumn;
    std::string_view readyForAction;
    std::string_view stateReady;
    std::string_view stateWarning;
    std::string_view stateBlocked;
    std::string_view issuedOne;
    std::string_view returnedOne;
    std::string_view renewedOne;
    std::string_view reservedOne;
    std::string_view issuedAll;
    std::string_view returnedAll;
    std::string_view renewedAll;
    std::string_view reservedAll;
    std::string_view batchCounts;
    std::string_view returnCounts;
    std::string_view unableToIssue;
    std::string_view unableToReturn;
    std::string_view unableToRenew;
    std::string_view unableToReserve;
    std::string_view noPermission;
    std::string_view noActiveLoanInQueue;
    std::string_view confirmIssue;
    std::string_view confirmReturn;
    std::string_view confirmRenew;
    std::string_view confirmReserve;
    std::string_view continueAction;
    std::string_view memoNotPrinted;
    std::string_view specialApprovalTitle;
    std::string_view specialApprovalNote;
    std::string_view approvalReason;
    std::string_view blockedByCirculationRules;
};

const CirculationDeskTexts& circulationDeskTextsEnglish();
const CirculationDeskTexts& circulationDeskTextsBengali();
const CirculationDeskTexts& circulationDeskTextsArabic();
const CirculationDeskTexts& circulationDeskTexts(const AppLocalizations& localizations);

}  // namespace shelvora
