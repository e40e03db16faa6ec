#pragma once

#include <QString>

// The texts of the circulation return, lost-item and renewal-fine dialogs in the interface's
// language (English, Bengali, Arabic).
namespace shelvora {

enum class CirculationText {
    resolveReturn,
    returnSelected,
    collectFine,
    collectCost,
    collectRepairCost,
    waiveWriteOff,
    adjustItemCostFromDeposit,
    adjustRepairCostFromDeposit,
    settleExternally,
    acceptReplacementCopy,
    collectFineAtReturn,
    copyStatusAfterReturn,
    underRepair,
    available,
    amount,
    enterPositiveAmount,
    depositInsufficient,
    securityDepositBalance,  // "Security deposit balance: "
    paymentMethod,
    cash,
    card,
    bankTransfer,
    cheque,
    upi,
    other,
    externalSettlementNote,
    reference,
    referenceRequired,
    replacementCopyDetails,
    reasonNote,
    reasonForWaiver,
    reasonRequired,
    cancel,
    retry,
    continueAction,
    unableToResolveReturn,
    completeRequiredFields,
    accession,
    barcodeQr,
    qrCode,
    rfidUid,
    shelfLocation,
    status,
    condition,
    pricePerCopy,
    acquisitionDate,
    returnDate,
    conditionOk,
    conditionLost,
    conditionDamaged,
    lostItemNote,
    item,
    member,
    replacementCost,
    overdueFine,
    total,
    selectPaymentMethod,
    resolveLostItem,
    resolving,
    unableToResolveLostItem,
    discardTitle,
    discardBody,
    discardChanges,
    checkInFoundItem,
    checkInFoundItemQuestion,  // %1: the item
    lostItemResolved,
    foundItemCheckedIn,
    unableToCheckInLostItem,
    fineLine,  // "Fine : "
    renewSelected,
    resolvingReturnOf,  // %1 of %2
    noPermissionForAction,
    chooseFile,
};

QString circulationText(CirculationText key);

}  // namespace shelvora
