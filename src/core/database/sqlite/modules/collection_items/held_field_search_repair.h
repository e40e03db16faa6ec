#pragma once

#include <cstddef>

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::collection {

// Rewrites the search-index row of each live holding whose library holds a field of its record's
// metadata groups with another value (an edited title, author, ISBN ...): rows written before the
// search text left the record's own value of such a field out still hold it, so the holding was
// found by its record's title as well as by its own. Holdings that hold every field as the
// record does are not touched. Answers how many holdings it refreshed. Does nothing while the
// catalogue tables do not exist.
std::size_t refreshSearchRowsOfFieldsHeldOtherwise(sqlite::Connection& db);

}  // namespace shelvora::collection
