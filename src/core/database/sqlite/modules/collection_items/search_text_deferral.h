#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::collection {

// Within one transaction, puts off a search index's per-row upkeep while a bulk write touches many
// rows: the index's triggers see the one-row marker table and only note what they touched, and
// finish() (or, failing that, destruction) rewrites each noted row once. Does nothing outside a
// transaction (each write would commit on its own, so the deferral could outlive a failure), nor
// while the marker table is missing, nor inside another deferral of the same index (the outer one
// rewrites at its own end).
class SearchTextDeferral {
public:
    using Rewrite = void (*)(sqlite::Connection&);
    // markerTable is one of the store's own table names, never outside input.
    SearchTextDeferral(sqlite::Connection& db, const char* markerTable, Rewrite rewrite);
    ~SearchTextDeferral();
    SearchTextDeferral(const SearchTextDeferral&) = delete;
    SearchTextDeferral& operator=(const SearchTextDeferral&) = delete;

    // Rewrites the touched rows and ends the deferral; errors reach the caller.
    void finish();

protected:
    // Ends the deferral without its rewrite, for a deferral that rewrites in its own way; whether
    // this one owned the marker (and so has the rewrite to do).
    bool release();

private:
    sqlite::Connection& _db;
    Rewrite _rewrite;
    bool _owner = false;
};

}  // namespace shelvora::collection
