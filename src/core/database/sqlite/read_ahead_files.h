#pragma once

#include <cstdint>

namespace shelvora::sqlite {

// A file system in front of the program's default one (registered after it, so the engine's
// temporary files stay encrypted), not the default: a connection opened through it by name reads
// its database file ahead in runs (ReadAheadWindows), reading the span after a read that follows
// an earlier one in one go, so that its pages wait for the disk once. For a connection that reads
// much of a table in key order from a store the system has not cached: a busy disk answers a read
// of 64 KB about as soon as one of 4 KB. Everything else (the log, the shared memory, the locks,
// writes) passes straight through.
// Returns the name to open with; registered on the first call. Null when it could not be
// registered: a connection opened with null takes the default.
const char* readAheadFileSystem();

// The bytes read in spans since the program started, for benchmarks and tests.
std::int64_t readAheadBytesAsked();

}  // namespace shelvora::sqlite
