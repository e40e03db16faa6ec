#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CirculationOverduePolicy;
class SqliteDatabase;
}

// Pieces the desk's copy and member lookups share: the terms a typed text gives, the candidate
// arms (each one index-served and capped) gathered into one WITH clause, and the due state and
// replacement cost a loan row shows.
namespace shelvora::collection {

struct DeskLookupTerms {
    std::string bounded;        // the text as searches take it: no control characters, at most 500
    std::string pattern;        // "%text%", LIKE-escaped
    std::string digits;         // 0-9 and X only, upper case
    std::string digitsPattern;  // "%digits%", LIKE-escaped
    bool identifierMode = false;  // digits of an ISSN (8), ISBN-10 or ISBN-13
};
DeskLookupTerms deskLookupTerms(const std::string& trimmedQuery);

// The trigram MATCH text finding any of the terms (lower-cased); terms too short for the index are
// left out; none when no term is left.
std::optional<std::string> holdingSearchAnyPhrase(const std::vector<std::string>& terms);

// "WITH lookup_found(id) AS (...)": the union of the arms' ids, each arm read up to the cap.
class DeskLookupArms {
public:
    explicit DeskLookupArms(int cap) : _cap(cap) {}
    void add(const std::string& select, const sqlite::Params& params);
    std::string withClause() const;
    const sqlite::Params& params() const { return _params; }

private:
    int _cap;
    std::vector<std::string> _arms;
    sqlite::Params _params;
};

// A lookup's statement and its bound values.
struct DeskLookupStatement {
    std::string text;
    sqlite::Params params;
};
// The copy lookup's row query (trimmed tenant and text; limit clamped to 1..25).
DeskLookupStatement deskCopyLookupStatement(const SqliteDatabase& database, sqlite::Connection& db,
                                            const std::string& tenant, const std::string& text,
                                            const std::string& action, const std::string& libraryId, int limit);
// The member lookup's member query; the name, e-mail and phone words only when the member
// full-text index is ready.
DeskLookupStatement deskMemberLookupStatement(const SqliteDatabase& database, const std::string& tenant,
                                              const std::string& text, const std::string& libraryId, int limit,
                                              bool fullTextReady);

struct DeskDueState {
    std::string status;  // "overdue", else the stored status, else "issued"
    std::string dueStatus = "normal";
    int overdueDays = 0;
    bool overdue = false;
};
// The due state of the row's due date column (none or unparsable: normal) with its stored status.
DeskDueState deskDueState(sqlite::Connection& executor, const CirculationOverduePolicy& policy, const Json& row,
                          const char* dueColumn, const char* statusColumn);

// The column's text, trimmed; null when blank or absent.
Json deskTextOrNull(const Json& row, const char* column);
// item[key] = deskTextOrNull(row, column) for each (key, column), in order.
void putDeskTexts(Json& item, const Json& row, std::initializer_list<std::pair<const char*, const char*>> keys);
// The row's cover reference under imageUrl, coverUrl and cover_image_url.
void putDeskCover(Json& item, const Json& row);

// The replacement cost the desk suggests for the row; 0 when none is found.
Json deskReplacementCostSuggestion(const Json& row);

}  // namespace shelvora::collection
