#pragma once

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

// Adds to the group's tallies the counts of the driving table's rows whose rowid lies in `range`:
// one pass over those rows, each joined by key to the row it is counted under, so a range costs
// its own rows whatever the size of the library. The tallies must not hold those rows yet.
void addDashboardTallyCounts(sqlite::Connection& db, DashboardTallyGroup group, const sqlite::RowidRange& range);

// The statements of that recount, ?1 and ?2 standing for the range's first and last rowid.
std::vector<std::string> dashboardTallyRecountStatements(DashboardTallyGroup group);

// Makes the tally tables and their triggers for the source tables that exist. A group whose
// triggers are not all present (a new store, or one restored or rebuilt without them) is counted
// again from its rows first, so a tally never misses a write. Cheap when everything is in place.
void ensureDashboardTallies(sqlite::Connection& db);

// Whether dashboard_member_tally is kept by all of its triggers, so that its rows hold, for each
// organization and library, the links to members of that organization (a member linked to a
// library once).
bool memberTallyKept(sqlite::Connection& db);

// The hour key of a stored time (its first 13 characters).
inline constexpr int kDashboardHourLength = 13;

}  // namespace shelvora::dashboard
