#pragma once

struct sqlite3;

namespace shelvora::sqlite {

// Registers the store's own SQL functions on a new connection:
//   text_contains(text, part): 1 when part occurs in text (as bytes of UTF-8), else 0; NULL when
//   either is NULL. The same answer as INSTR(text, part) > 0, found with memchr and one compare per
//   occurrence of part's first byte instead of one compare per position, which is most of the
//   cost of a search over a large organization's search texts.
void registerTextFunctions(sqlite3* db);

}  // namespace shelvora::sqlite
