#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the organization calendar page, its holiday and settings dialogs and the holiday
// import: one constant table per language, picked by the active catalogue's language. Month and
// weekday names come from the locale, not from here.
struct OrganizationCalendarTexts {
    std::string_view calendar;
    std::string_view month;
    std::string_view year;
    std::string_view previousMonth;
    std::string_view nextMonth;
    std::string_view today;
    std::string_view calendarSettings;
    std::string_view importHolidays;
    std::string_view retry;
    std::string_view loadFailed;
    std::string_view weeklyHoliday;
    std::string_view workingDay;
    std::string_view customHoliday;
    std::string_view customHolidays;
    std::string_view closuresThisMonth;
    std::string_view noCustomHolidays;
    std::string_view holiday;
    std::string_view alreadyWeekly;
    std::string_view markCustom;
    std::string_view markCustomDetail;
    std::string_view reasonReference;
    std::string_view reasonHint;
    std::string_view removeQuestion;
    std::string_view cancel;
    std::string_view saving;
    std::string_view yesRemove;
    std::string_view removeHoliday;
    std::string_view save;
    std::string_view calendarSaved;
    std::string_view settingsTitle;
    std::string_view weeklyHolidays;
    std::string_view returnPolicy;
    std::string_view extendDueDate;
    std::string_view extendDueDateDetail;
    std::string_view formatNotice;
    std::string_view requiredHeader;
    std::string_view downloadCsvTemplate;
    std::string_view downloadExcelTemplate;
    std::string_view validating;
    std::string_view chooseFile;
    std::string_view totalRows;
    std::string_view valid;
    std::string_view newRows;
    std::string_view invalid;
    std::string_view row;
    std::string_view date;
    std::string_view result;
    std::string_view willUpdate;
    std::string_view readyToAdd;
    std::string_view downloadErrorReport;
    std::string_view importing;
    std::string_view newYearHoliday;
    std::string_view holidaysImported;
    std::string_view dateColumnRequired;
    std::string_view noRows;
    std::string_view fileFilter;
};

const OrganizationCalendarTexts& organizationCalendarTexts(AppLanguage language);

}  // namespace shelvora
