#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// A trigram index reads the whole list of every trigram a query names, and a phone number or an
// e-mail address is made of trigrams nearly every member holds ("171", "@ex", "com"): a search
// for one member's address read thousands of pages to find her. Each trigram's list is counted
// first, no further than a few pages, and the query names only the runs of the needle's trigrams
// that few texts hold. It finds every text the whole needle's query finds, and more at times:
// every caller still tests the needle itself on what the index names.
namespace shelvora::members {

// The trigram indexes of the members a query is narrowed on (their names are fixed here).
enum class MemberTrigramIndex { AllFields, OneField, Card };

// A trigram held by fewer texts than this is rare: its list is read whole in a page or a few.
inline constexpr long long kRareTrigramTexts = 4096;
// A trigram held by no more texts than this names so few that the trigrams after it are not
// counted (and taken for common): reading those few costs less than counting more.
inline constexpr long long kFewTrigramTexts = 32;
// A shorter word is asked for as it is.
inline constexpr std::size_t kShortestWordNarrowed = 5;
// The distinct trigrams counted for one query at most; the rest are taken for common.
inline constexpr std::size_t kMostTrigramsCounted = 32;

// The index query for texts holding every one of `words` (each at least three characters, lower
// case): the runs of consecutive rare trigrams of each word as quoted phrases joined by " AND ",
// the words with none left out, a word shorter than kShortestWordNarrowed whole; every word as a
// phrase when no trigram of any word is rare. The
// counts are kept for the connection until it writes or sees another connection's commit.
std::string narrowedTrigramQuery(sqlite::Connection& db, MemberTrigramIndex index, const std::vector<std::string>& words);

// Every word as a quoted phrase (quotes doubled), joined by " AND ".
std::string trigramPhrasesQuery(const std::vector<std::string>& words);

}  // namespace shelvora::members
