#pragma once

namespace shelvora::sqlite {
class Connection;
}

// The periodical register's issues, one row per organization, holding, library and issue key
// (the copy's id for a copy without one), over the received copies that are not deleted, with
// what a register page orders and counts them by:
//   copy_count        the issue's copies
//   arrival_date      the latest receivedAt, else updated_at when not blank, else created_at
//   issue_date        the earliest stored issue date
//   publication_date  the earliest stored publication date
// Triggers on copies work out an issue's row again from its copies (a few rows, through the
// register index) whenever a write changes what the row takes from one of them, so a page reads
// these narrow rows instead of every copy's index entry. The values come from the stored keys
// (periodical_register_keys.h).
namespace shelvora::collection {

// Creates the table and its triggers, and works out every row once from the copies when a
// trigger is missing. Nothing without the stored keys; may run any number of times.
void ensurePeriodicalRegisterIssues(sqlite::Connection& db);

// Whether the table, its triggers and the stored keys they read all exist.
bool periodicalRegisterIssuesReady(sqlite::Connection& db);

// Drops the triggers, so that the next ensure works the table out again: for a write of many
// copies at once, which would otherwise work out an issue again for every copy.
void setPeriodicalRegisterIssuesAside(sqlite::Connection& db);

}  // namespace shelvora::collection
