#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstddef>
#include <vector>

namespace shelvora::sqlite {

// A write-ahead log whose appended frames reach the system together. The engine writes each frame
// as two writes (its 24-byte header, then the page), so a commit of a hundred pages cost two
// hundred system calls; here a run of writes each beginning where the last ended is held in
// memory and written in one call, up to kGatherBytes at a time (the most the system's file layer
// takes in one write: about thirty frames of a 4 KiB page). The writes reach the file in the order
// the engine made them and before anything could look at it: before a read, size, truncation,
// sync, lock, file control or close of this file, before a write elsewhere in it, and as soon as
// a commit's frame (a header naming the database's size) has its page, so that the commit is in
// the file before the engine makes it visible to other connections, and a failed write fails the
// commit whatever the connection's synchronous setting. Frames left over from a transaction given
// up reach the file before the connection's database changes a shared-memory lock, so before
// another writer may append where they lie (attachLogDatabaseFile). A failed write leaves nothing
// held: what the engine wrote after a failure is its to write again. A log whose database did not
// open through attachLogDatabaseFile is written straight through.
class GatheredLogFile {
public:
    static constexpr std::size_t kGatherBytes = 0x1ffff;
    static constexpr int kFrameHeaderBytes = 24;

    GatheredLogFile(sqlite3_file* inner, bool gathers) : _inner(inner), _gathers(gathers) {}
    GatheredLogFile(const GatheredLogFile&) = delete;
    GatheredLogFile& operator=(const GatheredLogFile&) = delete;

    int write(const void* buffer, int amount, sqlite3_int64 offset);
    // Hands what is held to the file; the engine's result code.
    int flush();
    // From now on every write goes straight to the file (its database closed first).
    void writeStraight();
    sqlite3_file* inner() const { return _inner; }

private:
    sqlite3_file* _inner;
    bool _gathers;
    std::vector<unsigned char> _held;
    sqlite3_int64 _heldFrom = 0;
    // Where the page of a commit's frame whose header is held will begin, or -1.
    sqlite3_int64 _commitPageAt = -1;
};

// Opens the log `name` with `base` behind the engine's `handle`: the methods first, as the engine
// reads them, then the file, then (at gatheredLogFileHeaderSize()) room for the underlying file.
// Returns the engine's result code.
int attachGatheredLogFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags, int* outFlags);

std::size_t gatheredLogFileHeaderSize();

// Opens the database `name` (the engine's own name of it, as its pager passes it) with `base`
// behind `handle`, every call passing straight through but for a shared-memory lock's change,
// which first hands its log's held frames to the file. The log then opened for it gathers.
int attachLogDatabaseFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags, int* outFlags);

std::size_t logDatabaseFileHeaderSize();

}  // namespace shelvora::sqlite
