#pragma once

namespace shelvora::sqlite {

class Connection;

// Writes every page the open transaction has changed so far to the database file (as the engine
// does when it runs out of room), and keeps them cached, now clean. The page cache recycles only
// clean pages and lets changed ones take up to nine tenths of it before it writes any out, so
// after a long load a step that reads much of the store is left a tenth of the cache and reads
// the same pages from the file again and again; once written out, every cached page can serve
// it. The pages stay part of the transaction: a rollback or crash takes them back from the
// journal as it would have. Nothing to do outside a transaction; errors reach the caller.
void writeOutChangedPages(Connection& db);

// Whether the store has more than `times` as many pages as the page cache can hold.
bool storeOutgrowsPageCache(Connection& db, int times);

}  // namespace shelvora::sqlite
