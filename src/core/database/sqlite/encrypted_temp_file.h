#pragma once

#include <sqlcipher/sqlite3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/database/sqlite/temp_file_cipher.h"

namespace shelvora::sqlite {

// One of the engine's temporary files (a sort's runs, a statement journal, the temporary
// database). Its first kInMemoryBytes stay in memory, as they would with temporary storage in
// memory: the many small statement journals of a run of row writes (each cut back to nothing as
// its statement ends) never reach the disk. Past them the file goes to disk, opened on first need,
// only as ciphertext: whole encrypted blocks, a write of part of a block changing the block held
// in memory and reaching the disk once the work moves on to another block. The length the engine
// sees is kept here; the bytes past it and the blocks never written read as zeros. Offers no
// memory mapping, so the engine never sees the file's own bytes.
class EncryptedTempFile {
public:
    static constexpr std::size_t kBlock = TempFileCipher::kBlockSize;
    static constexpr std::size_t kInMemoryBytes = 1024 * 1024;

    // `inner` is room for the underlying file system's file, opened there with `name` and
    // `flags` when the file first outgrows its memory.
    EncryptedTempFile(sqlite3_vfs* base, const char* name, int flags, sqlite3_file* inner)
        : _base(base), _name(name), _flags(flags), _inner(inner) {}
    ~EncryptedTempFile();
    EncryptedTempFile(const EncryptedTempFile&) = delete;
    EncryptedTempFile& operator=(const EncryptedTempFile&) = delete;

    int read(void* buffer, int amount, sqlite3_int64 offset);
    int write(const void* buffer, int amount, sqlite3_int64 offset);
    int truncate(sqlite3_int64 size);
    int sync(int flags);
    sqlite3_int64 size() const { return _size; }

private:
    static constexpr std::uint64_t kInMemoryBlocks = kInMemoryBytes / kBlock;

    int openOnDisk();
    int loadBlock(std::uint64_t block, unsigned char* plain);
    int storeBlock(std::uint64_t block, const unsigned char* plain);
    // Brings `block` into `_held` for a change or read of part of it, writing out the one held.
    int holdBlock(std::uint64_t block);
    int storeHeld();

    sqlite3_vfs* _base;
    const char* _name;
    int _flags;
    sqlite3_file* _inner;
    bool _onDisk = false;
    std::unique_ptr<TempFileCipher> _cipher;
    sqlite3_int64 _size = 0;
    // The file's first blocks, as plain text (never more than kInMemoryBytes).
    std::vector<unsigned char> _front;
    // Which blocks the disk holds: a block never written there (a hole, or past the end) reads
    // as zeros.
    std::vector<bool> _written;
    std::optional<std::uint64_t> _heldBlock;
    bool _heldChanged = false;
    std::array<unsigned char, kBlock> _held{};
    std::array<unsigned char, kBlock> _sealed{};
};

// The engine's handle of an encrypted temporary file: its methods first, as the engine reads them,
// then the file, then (at encryptedTempFileHeaderSize()) room for the underlying file.
// Sets the methods only once the file is made; returns the engine's result code.
int attachEncryptedTempFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags);

std::size_t encryptedTempFileHeaderSize();

}  // namespace shelvora::sqlite
