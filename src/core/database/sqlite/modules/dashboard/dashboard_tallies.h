#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/rowid_ranges.h"
#include "core/database/sqlite/sqlite_connection.h"

// Running tallies behind the dashboard overview, kept by triggers so an overview reads a few
// hundred grouped rows instead of every copy, member and circulation event of a library:
// - dashboard_copy_tally: counted copies (live, under their library's live catalogue row, not a
//   not-arrived placeholder) per organization, library and material type key;
// - dashboard_copy_hour_tally: live copies that are not placeholders per creation hour;
// - dashboard_member_tally: member links per plan, status, and expiry day;
// - dashboard_member_hour_tally: member links per creation hour of the member;
// - dashboard_event_hour_tally: circulation events per hour and lower-case type.
// An hour is the first 13 characters of the stored time ("2026-03-11T14"), so whole hours can be
// taken from a tally and the rows of an hour that a window boundary cuts read from their table.
namespace shelvora::dashboard {

// The tally triggers' names begin with this. Bump it when a trigger's text changes: stores then
// drop the triggers of the other version and count their tallies again.
inline constexpr const char* kDashboardTallyTriggerPrefix = "dashboard_tally_v2_";

// The groups of tallies, each counted from the rows of one table.
enum class DashboardTallyGroup { copies, members, events };

// The table whose rows a group's recount walks in rowid order ("copies", "member_libraries",
// "circulation_events").
std::string dashboardTallyDrivingTable(DashboardTallyGroup group);

// Adds to the group's tallies the counts of the driving table's rows whose rowid lies in `range`
// (both ends included): one pass over those rows, each joined by key to the row it is counted
// under. The tallies must not hold those rows yet.
void addDashboardTallyCounts(sqlite::Connection& db, DashboardTallyGroup group, const sqlite::RowidRange& range);

// The statements of that recount: the read of the rows after ?1 up to ?2, then (copies) the
// lookup of a holding by its id (?1) within the copy's organization (?2) and library (?3).
std::vector<std::string> dashboardTallyRecountStatements(DashboardTallyGroup group);

// Makes the tally tables and their triggers for the source tables that exist. A group whose
// triggers are not all present (a new store, one restored or rebuilt without them, or triggers of
// an earlier version) is counted again from its rows, so a tally never misses a write; a count
// under way is finished. Cheap when everything is in place.
void ensureDashboardTallies(sqlite::Connection& db);

// The same in steps, so that no transaction holds the store for a whole library: begin empties
// each missing group's tallies and makes its triggers, which from then on count only the rows of
// the group's walked table up to a mark; each walk counts the next rowid range of one group's
// table and moves its mark, until the mark passes the last row and the group is counted. A row
// written meanwhile is counted once: by its trigger when it lies within the mark, else when walked.
// begin answers whether it began any group.
bool beginDashboardTallies(sqlite::Connection& db);
// Every table of the tallies and of their walks, whether the store has it or not.
std::vector<std::string> dashboardTallyTables();
// The groups ("copies", "members", "events") whose count is under way.
std::vector<std::string> walkingTallyGroups(sqlite::Connection& db);
// Counts up to `rows` rowids of the first group under way; false once none remains (but for a
// copies count that a walker of this process takes at once, which it finishes). With `spent`,
// the range is counted in eighths and ends after the first eighth for which `spent` answers true,
// so that cold pages or a loaded disk shorten the range instead of lengthening the hold.
bool walkDashboardTallies(sqlite::Connection& db, std::int64_t rows, const std::function<bool()>& spent = {});
// The counts of the next walk's range, read on a connection of its own without the store's lock:
// for each of the group's tallies, its counted keys (the key's values, then the count).
struct DashboardTalliesReadAhead {
    std::string group;
    std::int64_t after = 0;     // the mark the range starts after
    std::int64_t upTo = 0;      // its last rowid
    std::int64_t last = 0;      // the walked table's last rowid then
    std::int64_t readAt = 0;    // the reading connection's data version before it read
    std::vector<std::vector<std::vector<sqlite::Value>>> counts;
};
// Counts on `reader` (never the store's own connection) what the next walk of `rows` rowids would
// count, writing nothing; nothing when no count is under way. With `skip`, the range after the
// first `skip` rowids past the mark: several readers count consecutive ranges at once, added in
// their order.
std::optional<DashboardTalliesReadAhead> countDashboardTalliesAhead(sqlite::Connection& reader, std::int64_t rows,
                                                                    std::int64_t skip = 0);
// With the store held, adds counts read ahead and moves the mark past their range, as
// walkDashboardTallies would have, when nothing reached the file since `reader` began to read them
// (writes reach it through the store's connection, which the caller holds) and the walk still
// stands at their range's start. Else writes nothing and answers nothing; otherwise whether any
// range remains.
std::optional<bool> addDashboardTalliesReadAhead(sqlite::Connection& db, sqlite::Connection& reader,
                                                 const DashboardTalliesReadAhead& ahead);

// The copies group counted at once from one state of the store, on many connections without the
// store's lock, through the copies' two covering indexes (the report tally index for the counted
// copies by holding, the creation index for their hours) instead of the copies' rows, which are
// about five times the pages. The store's connection marks the count with a token while the
// readers' snapshots are taken (copyTallySnapshotMark, then markCopyTallySnapshot in the same
// transaction, the readers' read transactions begun between the two): from that commit on the
// triggers count every copy written, and the readers count the copies past the mark as the
// snapshot has them, which no later write changes. addCopyTallySnapshot adds them and ends the
// count, unless the count was begun again meanwhile. A token whose walker is gone (the process
// ended midway) is found by the next walk, which counts the copies again from their start.
using DashboardTallyCounts = std::vector<std::vector<std::vector<sqlite::Value>>>;
// With the store held: the mark of the copies' count when it is the next group to walk and its
// indexes are in place; else nothing.
std::optional<std::int64_t> copyTallySnapshotMark(sqlite::Connection& db);
// A token of this process for one count (released by endCopyTallySnapshotToken).
std::int64_t newCopyTallySnapshotToken();
void endCopyTallySnapshotToken(std::int64_t token);
void markCopyTallySnapshot(sqlite::Connection& db, std::int64_t token);
// Keys of copies past `after` at `count` rowids spread evenly from the `first`-th of `of`, to
// split the copies' keys between the readers: tenant, library, holding and creation time.
std::vector<std::vector<sqlite::Value>> sampleCopyTallyKeys(sqlite::Connection& reader, std::int64_t after, int first,
                                                            int count, int of);
// The counted copies (the report tally index) or the copies' hours (the creation index) whose key
// lies from `lower` up to before `upper` (either may be absent: no bound), past rowid `after`.
enum class CopyTallySlice { byType, byHour };
// The samples' keys of a slice (tenant, library, then holding or creation time), ordered and each once.
std::vector<std::vector<sqlite::Value>> copyTallySliceBounds(const std::vector<std::vector<sqlite::Value>>& samples,
                                                             CopyTallySlice slice);
// byType also appends each counted copy's rowid to `counted`; byHour counts only the copies whose
// rowid `counted` holds (sorted: the byType slices' rowids, all of them), the live copies that are
// no placeholder, which the creation index does not tell apart.
DashboardTallyCounts countCopyTallySlice(sqlite::Connection& reader, CopyTallySlice slice, std::int64_t after,
                                         const std::vector<sqlite::Value>* lower,
                                         const std::vector<sqlite::Value>* upper, std::vector<std::int64_t>& counted);
// With the store held: adds the counts and ends the copies' count when it still stands at
// `token`; else writes nothing and answers nothing; otherwise whether any group remains.
std::optional<bool> addCopyTallySnapshot(sqlite::Connection& db, std::int64_t token, const DashboardTallyCounts& counts);
// The statements of the slices, for their plans.
std::vector<std::string> copyTallySliceStatements();

// Whether every group whose source tables exist has its tallies and all of its triggers; from the
// schema names the connection keeps per schema version, without a read of the stored schema.
bool dashboardTalliesInPlace(sqlite::Connection& db);

// Whether dashboard_member_tally is kept by all of its triggers and counted whole, so that its
// rows hold, for each organization and library, the links to members of that organization (a
// member linked to a library once).
bool memberTallyKept(sqlite::Connection& db);

// The hour key of a stored time (its first 13 characters).
inline constexpr int kDashboardHourLength = 13;

}  // namespace shelvora::dashboard
