#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// One hub card's title and description.
struct NavigationHubCardTexts {
    std::string_view title;
    std::string_view description;
};

// The texts of the hub page (its titles are the quick menu's): the subtitles and the cards of both
// modes, in card order.
struct NavigationHubTexts {
    std::string_view searchSubtitle;
    std::string_view reportsSubtitle;
    std::string_view open;
    NavigationHubCardTexts searchCollections, searchMembers, searchCirculation, searchAccounts, searchVisitors,
        searchReadingRoom, searchAcquisitions, searchInterlibraryLoans;
    NavigationHubCardTexts collectionReports, memberReports, circulationReports, accountsReports, visitorReports,
        readingRoomReports, acquisitionReports, interlibraryLoanReports;
};

const NavigationHubTexts& navigationHubTexts(AppLanguage language);

}  // namespace shelvora
