#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the interlibrary loans page and its dialogs: one constant table per language.
// Status and action labels, "Required by" and "Expected arrival" stay English in every language
// and are not here (the status and action words sit in the page's rules).
struct IllPageTexts {
    std::string_view title;        // "Interlibrary Loans", also the strip's name
    std::string_view sections[8];  // in the strip's order
    std::string_view reports;
    std::string_view refresh;
    std::string_view add;
    std::string_view loadFailed;
    std::string_view actionFailed;
    std::string_view search;
    std::string_view status;
    std::string_view partner;
    std::string_view record;
    std::string_view actions;
    std::string_view loading;
    std::string_view empty;
    std::string_view invalidDate;  // "%1" is the expected pattern
    std::string_view cancel;
    std::string_view addNote;
    std::string_view save;
    std::string_view edit;
    std::string_view close;
    std::string_view required;
    std::string_view confirm;  // "%1" is the action's label
    std::string_view settingsReadOnly;
    // Dialog labels that are translated; the others stay English.
    std::string_view copy;
    std::string_view member;
    std::string_view currency;
    std::string_view paymentDate;
    std::string_view paymentMethod;
    std::string_view reference;
    std::string_view requestedItem;
    std::string_view itemIdentifier;
    std::string_view quantity;
    std::string_view priority;
    std::string_view notes;
    std::string_view methods[5];  // Cash, Bank transfer, Cheque, Card, Other ("UPI" stays)
    std::string_view history;
    std::string_view searchAction;
    std::string_view pickDate;
    // Settings panel
    std::string_view switches[4];  // enabled, allow renewals, approval required, tracking required
    std::string_view fields[8];    // validity, due period, renewals, three fees, currency, carrier
    std::string_view eventsNote;
    std::string_view events[11];
    std::string_view saving;
    std::string_view feeInvalid;  // a fee that does not read as an amount
    std::string_view saved;       // the notice after a save
};

const IllPageTexts& illPageTexts(AppLanguage language);

}  // namespace shelvora
