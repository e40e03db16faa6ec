#pragma once

namespace shelvora::testing {

// Counts the engine's reports of a page it could not read as a page (its log's SQLITE_CORRUPT
// notices), which it makes even where the statement then goes on without an error. The engine
// takes its log only before it starts: the test program's main watches before any store opens.
bool watchEnginePageNotices();
bool enginePageNoticesWatched();
long long enginePageNotices();

}  // namespace shelvora::testing
