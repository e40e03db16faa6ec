#pragma once

#include <string_view>

#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"

namespace shelvora {

// The texts of the dashboard overview. "%1" ... "%4" mark where a value goes.
struct DashboardOverviewTexts {
    AppLanguage language;
    std::string_view greeting;  // %1: name
    std::string_view today, thisWeek, thisMonth, thisYear;
    std::string_view refresh, loading;
    std::string_view totalItems, itemsAddedCaption;  // %1: copies added
    std::string_view totalMembers, activeMembersCaption;  // %1: active members
    std::string_view circulated;
    // The parts of the line under "Circulated", one count each ("{count}") in the language's
    // plural forms, joined by circulatedSeparator.
    PluralForms circulatedIssues, circulatedRenewals, circulatedReturns, circulatedReservations;
    std::string_view circulatedSeparator;
    std::string_view currentlyBorrowed, overdueCaption;  // %1: overdue loans
    std::string_view copiesByMaterialType, membershipDistribution, noActivity;
    std::string_view activeMembers, expired, inactive;
    std::string_view noPlan;  // members on no membership plan
    std::string_view needsAttention, nothingNeedsAttention;
    std::string_view overdueInsight;  // %1
    std::string_view expiringSoon, pendingRegistrations, reservations, circulationTrend;
    std::string_view issues, returns, renewals;
    std::string_view accountsManager, collected, expenses, outstanding;
    std::string_view loadFailed, retry;
    std::string_view counting;  // a figure whose tally is still being counted
};

const DashboardOverviewTexts& dashboardOverviewTexts(AppLanguage language);

}  // namespace shelvora
