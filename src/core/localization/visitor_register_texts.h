#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the visitor register (the "inside" and "history" lists), its filters, row actions,
// exit of everyone and the delete and correction dialogs. Texts with "%1"… take arguments in order.
struct VisitorRegisterTexts {
    std::string_view searchHint;
    std::string_view noRecords;
    std::string_view columnVisitor;
    std::string_view columnPurpose;
    std::string_view columnMethod;
    std::string_view columnEntry;
    std::string_view columnExit;
    std::string_view columnStatus;
    std::string_view columnAssigned;
    std::string_view columnCheckOut;
    std::string_view columnActions;
    std::string_view exitAll;
    std::string_view exitingAll;
    std::string_view exitAllTitle;
    std::string_view exitAllMessage;  // %1 open visits, %2 code
    std::string_view confirmationCode;
    std::string_view exitAllDone;  // %1 exited, %2 blocked, %3 skipped
    std::string_view exitAllFailed;
    std::string_view correctRecord;
    std::string_view deleteRecord;
    std::string_view reason;
    std::string_view recordDeleted;
    std::string_view recordCorrected;
    std::string_view clearExit;
    std::string_view save;
    std::string_view presetToday;
    std::string_view presetYesterday;
    std::string_view presetWeek;
    std::string_view presetMonth;
    std::string_view presetLastMonth;
    std::string_view presetYear;
    std::string_view presetCustom;
    std::string_view allTypes;
    std::string_view members;
    std::string_view guests;
    std::string_view allPurposes;
    std::string_view allStatuses;
    std::string_view from;
    std::string_view to;
    std::string_view pickDate;
    std::string_view pickTime;
    std::string_view ok;
};

const VisitorRegisterTexts& visitorRegisterTexts(AppLanguage language);

}  // namespace shelvora
