#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::store_soundness {

// The marker that an open session of the database leaves beside the file ("<file>-session"). It
// is written once an opening has succeeded and removed by a clean close, so a marker found at
// the next opening means the last session ended without closing (a crash, a power cut, a kill).
std::filesystem::path sessionMarkerPath(const std::filesystem::path& database);

// Whether the last session of the file did not end cleanly: its marker is still there, or the
// engine's write-ahead log was left behind with content (a clean close checkpoints and removes it).
bool lastSessionEndedUncleanly(const std::filesystem::path& database);

// Writes the marker (owner-only); removes it. A failure to write it is logged, not raised: the
// store still opens, only the next opening after a crash is checked less deeply.
void markSessionOpen(const std::filesystem::path& database);
void markSessionClosed(const std::filesystem::path& database);

// The engine's check over every page of the file: after an unclean end, and wherever a whole-file
// answer is wanted. Throws DatabaseDamagedError with the engine's answer.
void requireWholeFileSound(sqlite::Connection& connection);

// The same check, answering the engine's finding when the file is damaged and nothing when it is
// sound; an engine failure that is no finding (busy, out of memory, interrupted) is thrown as it
// came, so that a check running beside the session does not take it for damage.
std::optional<std::string> wholeFileDamage(sqlite::Connection& connection);

// The sentence that tells a damaged file, with the engine's answer.
std::string damagedFileText(const std::string& answer);

// The checks of an ordinary opening, proportional to the number of tables rather than the size of
// the library: the header and schema (read by the opening already), the file at least as long as
// the header says, and the last page of every table's tree, where the newest rows were written.
// Throws DatabaseDamagedError.
void requireCheapSoundness(sqlite::Connection& connection, const std::filesystem::path& database);

}  // namespace shelvora::store_soundness
