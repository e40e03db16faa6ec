#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The member list sorted by the names of the members' libraries. Each member's sort text is its
// libraries' names in caseless order joined by ", ", so members are grouped by their set of
// libraries, and an organization has few sets: most members belong to one large library, a few to
// smaller ones or to several. A page reads the members of the smaller libraries as a list, and the
// large library's members in the creation order only as far as the page reaches, rather than
// making the text of every member and sorting them all.
namespace shelvora::members {

// The member's sort text (m is the members row), trimmed, "" without a library.
std::string memberLibrariesSortText();

// The ids of the page of `limit` rows from `offset` of the organization's members in the order
// "blank text last, LOWER(text) in the direction, creation time, id", blank meaning "" or "-".
// Nothing when the links don't have that shape (more than a few libraries, more than one large
// one, too many members in the small ones, a large library whose text is blank) or when the page
// reaches the members with a blank text: the list is then sorted as a whole. Every link of a
// member is taken to carry the member's organization, as the library filter and the tally take it.
std::optional<std::vector<std::string>> memberPageIdsByLibraries(sqlite::Connection& db,
                                                                 const std::string& organization, bool sortAsc,
                                                                 long long offset, long long limit);

}  // namespace shelvora::members
