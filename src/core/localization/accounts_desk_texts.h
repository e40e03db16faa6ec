#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the accounts desk: the accounts manager page and its record, payment, detail,
// cancel and reverse dialogs. One constant table per language.
struct AccountsDeskTexts {
    // Sections and the page header.
    std::string_view accountDesk;
    std::string_view invoices;
    std::string_view donations;
    std::string_view expenses;
    std::string_view refresh;
    std::string_view newInvoice;
    std::string_view editInvoice;
    std::string_view recordDonation;
    std::string_view recordExpense;
    std::string_view documentSettings;
    // The desk's summary.
    std::string_view income;
    std::string_view expense;
    std::string_view netBalance;
    std::string_view amountDue;
    std::string_view incomeByCategory;
    std::string_view expensesByCategory;
    std::string_view noActivity;
    // Statuses.
    std::string_view statusDraft;
    std::string_view statusUnpaid;
    std::string_view statusPartiallyPaid;
    std::string_view statusPaid;
    std::string_view statusRecorded;
    std::string_view statusCancelled;
    std::string_view statusReversed;
    std::string_view statusPosted;
    std::string_view statusIncome;
    std::string_view statusExpense;
    // Filters and the table.
    std::string_view searchHint;
    std::string_view from;
    std::string_view to;
    std::string_view status;
    std::string_view allStatuses;
    std::string_view clearFilters;
    std::string_view date;
    std::string_view reference;
    std::string_view memberParty;
    std::string_view description;
    std::string_view category;
    std::string_view paymentMethod;
    std::string_view paidAmount;
    std::string_view amount;
    std::string_view responsibleStaff;
    std::string_view noRecords;
    std::string_view actions;
    // Row actions and the page's messages.
    std::string_view viewDetails;
    std::string_view recordPayment;
    std::string_view addToCatalogue;
    std::string_view cancelRecord;
    std::string_view recordSaved;
    std::string_view loadFailed;
    // The record dialog.
    std::string_view donationType;
    std::string_view money;
    std::string_view material;
    std::string_view materialType;
    std::string_view noMaterialTypes;
    std::string_view selectMaterialType;
    std::string_view title;
    std::string_view enterTitle;
    std::string_view quantity;
    std::string_view dueDate;
    std::string_view paymentId;
    std::string_view notes;
    std::string_view linesKept;
    std::string_view methodCash;
    std::string_view methodBankTransfer;
    std::string_view methodCheque;
    std::string_view methodCard;
    std::string_view methodOther;
    std::string_view cancel;
    std::string_view save;
    std::string_view saveFailed;
    // The detail dialogs.
    std::string_view recordDetails;
    std::string_view close;
    std::string_view source;
    std::string_view paymentHistory;
    std::string_view reversePayment;
    std::string_view auditHistory;
    std::string_view noEvents;
    std::string_view transactionDetails;
    std::string_view transactionType;
    std::string_view direction;
    std::string_view recordedAt;
    std::string_view eventInvoiceCreated;
    std::string_view eventInvoiceUpdated;
    std::string_view eventInvoiceCancelled;
    std::string_view eventPaymentRecorded;
    std::string_view eventPaymentReversed;
    std::string_view eventDonationRecorded;
    std::string_view eventDonationCancelled;
    std::string_view eventExpenseRecorded;
    std::string_view eventExpenseCancelled;
    std::string_view eventDocumentRegenerated;
    // The cancel and reverse dialogs.
    std::string_view cancelExplanation;
    std::string_view reverseExplanation;
    std::string_view cancellationReason;
    std::string_view reversalReason;
    std::string_view confirmCancellation;
    std::string_view confirmReversal;
    std::string_view cancelling;
    std::string_view reversing;
    std::string_view cancelFailed;
    std::string_view reverseFailed;
};

const AccountsDeskTexts& accountsDeskTextsEnglish();
const AccountsDeskTexts& accountsDeskTextsBengali();
const AccountsDeskTexts& accountsDeskTextsArabic();
const AccountsDeskTexts& accountsDeskTexts(AppLanguage language);

}  // namespace shelvora
