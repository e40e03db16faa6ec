#include "core/database/sqlite/encrypted_temp_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace shelvora::sqlite {

namespace {

struct Handle {
    sqlite3_file base;  // first, as the engine reads its methods from there
    EncryptedTempFile* file;
};

EncryptedTempFile& of(sqlite3_file* handle) { return *reinterpret_cast<Handle*>(handle)->file; }

int closeFile(sqlite3_file* handle) {
    auto* h = reinterpret_cast<Handle*>(handle);
    delete h->file;
    h->file = nullptr;
    return SQLITE_OK;
}

int readFile(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset) {
    return of(handle).read(buffer, amount, offset);
}

int writeFile(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset) {
    return of(handle).write(buffer, amount, offset);
}

int truncateFile(sqlite3_file* handle, sqlite3_int64 size) { return of(handle).truncate(size); }

int syncFile(sqlite3_file* handle, int flags) { return of(handle).sync(flags); }

int fileSize(sqlite3_file* handle, sqlite3_int64* size) {
    *size = of(handle).size();
    return SQLITE_OK;
}

// The file is this connection's alone (opened exclusive and removed from its folder at once):
// there is nobody to lock against.
int lockFile(sqlite3_file*, int) { return SQLITE_OK; }
int unlockFile(sqlite3_file*, int) { return SQLITE_OK; }

int checkReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }

int sectorSize(sqlite3_file*) { return static_cast<int>(EncryptedTempFile::kBlock); }

int deviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1: no shared memory and no memory mapping.
const sqlite3_io_methods kMethods = {
    1,         closeFile,   readFile,   writeFile,         truncateFile,          syncFile,
    fileSize,  lockFile,    unlockFile, checkReservedLock, fileControl,           sectorSize,
    deviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

EncryptedTempFile::~EncryptedTempFile() {
    // Nothing is written out: the file goes with its handle.
    if (_onDisk && _inner->pMethods != nullptr) _inner->pMethods->xClose(_inner);
}

int EncryptedTempFile::openOnDisk() {
    if (_onDisk) return SQLITE_OK;
    try {
        _cipher = std::make_unique<TempFileCipher>();
    } catch (const std::exception&) {
        return SQLITE_IOERR_WRITE;
    }
    _inner->pMethods = nullptr;
    const int rc = _base->xOpen(_base, _name, _inner, _flags, nullptr);
    if (rc != SQLITE_OK) {
        if (_inner->pMethods != nullptr) _inner->pMethods->xClose(_inner);
        _inner->pMethods = nullptr;
        return SQLITE_IOERR_WRITE;
    }
    _onDisk = true;
    return SQLITE_OK;
}

int EncryptedTempFile::loadBlock(std::uint64_t block, unsigned char* plain) {
    if (_heldBlock == block) {
        std::memcpy(plain, _held.data(), kBlock);
        return SQLITE_OK;
    }
    if (block < kInMemoryBlocks) {
        if ((block + 1) * kBlock <= _front.size()) {
            std::memcpy(plain, _front.data() + block * kBlock, kBlock);
        } else {
            std::memset(plain, 0, kBlock);
        }
        return SQLITE_OK;
    }
    if (!_onDisk || block >= _written.size() || !_written[block]) {
        std::memset(plain, 0, kBlock);
        return SQLITE_OK;
    }
    const int rc = _inner->pMethods->xRead(_inner, _sealed.data(), static_cast<int>(kBlock),
                                           static_cast<sqlite3_int64>(block * kBlock));
    // A block written is always whole: a short one is a damaged file.
    if (rc == SQLITE_IOERR_SHORT_READ) return SQLITE_IOERR_READ;
    if (rc != SQLITE_OK) return rc;
    return _cipher->decrypt(block, _sealed.data(), plain) ? SQLITE_OK : SQLITE_IOERR_READ;
}

int EncryptedTempFile::storeBlock(std::uint64_t block, const unsigned char* plain) {
    try {
        if (block < kInMemoryBlocks) {
            if (_front.size() < (block + 1) * kBlock) _front.resize((block + 1) * kBlock, 0);
            std::memcpy(_front.data() + block * kBlock, plain, kBlock);
            return SQLITE_OK;
        }
        const int rc = openOnDisk();
        if (rc != SQLITE_OK) return rc;
        if (block >= _written.size()) _written.resize(block + 1, false);
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    }
    int rc;
    if (!_cipher->encrypt(block, plain, _sealed.data())) return SQLITE_IOERR_WRITE;
    rc = _inner->pMethods->xWrite(_inner, _sealed.data(), static_cast<int>(kBlock),
                                  static_cast<sqlite3_int64>(block * kBlock));
    if (rc != SQLITE_OK) return rc;
    _written[block] = true;
    return SQLITE_OK;
}

int EncryptedTempFile::storeHeld() {
    if (!_heldBlock || !_heldChanged) return SQLITE_OK;
    const int rc = storeBlock(*_heldBlock, _held.data());
    if (rc == SQLITE_OK) _heldChanged = false;
    return rc;
}

int EncryptedTempFile::holdBlock(std::uint64_t block) {
    if (_heldBlock == block) return SQLITE_OK;
    int rc = storeHeld();
    if (rc != SQLITE_OK) return rc;
    _heldBlock.reset();
    rc = loadBlock(block, _held.data());
    if (rc == SQLITE_OK) _heldBlock = block;
    return rc;
}

int EncryptedTempFile::read(void* buffer, int amount, sqlite3_int64 offset) {
    if (amount < 0 || offset < 0) return SQLITE_IOERR_READ;
    auto* out = static_cast<unsigned char*>(buffer);
    const sqlite3_int64 available = std::clamp<sqlite3_int64>(_size - offset, 0, amount);
    sqlite3_int64 done = 0;
    while (done < available) {
        const auto position = static_cast<std::uint64_t>(offset + done);
        const std::uint64_t block = position / kBlock;
        const std::size_t within = position % kBlock;
        const std::size_t count = std::min<std::uint64_t>(kBlock - within, available - done);
        int rc;
        if (count == kBlock) {
            rc = loadBlock(block, out + done);
        } else {
            rc = holdBlock(block);
            if (rc == SQLITE_OK) std::memcpy(out + done, _held.data() + within, count);
        }
        if (rc != SQLITE_OK) return rc;
        done += static_cast<sqlite3_int64>(count);
    }
    if (available < amount) {
        // The engine expects the rest of a read past the end as zeros.
        std::memset(out + available, 0, static_cast<std::size_t>(amount - available));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int EncryptedTempFile::write(const void* buffer, int amount, sqlite3_int64 offset) {
    if (amount < 0 || offset < 0) return SQLITE_IOERR_WRITE;
    const auto* in = static_cast<const unsigned char*>(buffer);
    sqlite3_int64 done = 0;
    while (done < amount) {
        const auto position = static_cast<std::uint64_t>(offset + done);
        const std::uint64_t block = position / kBlock;
        const std::size_t within = position % kBlock;
        const std::size_t count = std::min<std::uint64_t>(kBlock - within, amount - done);
        int rc;
        if (count == kBlock) {
            if (_heldBlock == block) {
                _heldBlock.reset();
                _heldChanged = false;
            }
            rc = storeBlock(block, in + done);
        } else {
            rc = holdBlock(block);
            if (rc == SQLITE_OK) {
                std::memcpy(_held.data() + within, in + done, count);
                _heldChanged = true;
            }
        }
        if (rc != SQLITE_OK) return rc;
        done += static_cast<sqlite3_int64>(count);
        _size = std::max<sqlite3_int64>(_size, offset + done);
    }
    return SQLITE_OK;
}

int EncryptedTempFile::truncate(sqlite3_int64 size) {
    if (size < 0) return SQLITE_IOERR_TRUNCATE;
    if (size < _size) {
        const auto kept = static_cast<std::uint64_t>((size + kBlock - 1) / kBlock);
        if (_heldBlock && *_heldBlock >= kept) {
            _heldBlock.reset();
            _heldChanged = false;
        }
        if (_front.size() > kept * kBlock) _front.resize(kept * kBlock);
        if (_written.size() > kept) {
            _written.resize(kept);
            const int rc = _inner->pMethods->xTruncate(_inner, static_cast<sqlite3_int64>(kept * kBlock));
            if (rc != SQLITE_OK) return SQLITE_IOERR_TRUNCATE;
        }
        // The cut block's bytes past the new end must read as zeros if the file grows again.
        const std::size_t tail = static_cast<std::size_t>(size % kBlock);
        if (tail != 0) {
            const int rc = holdBlock(kept - 1);
            if (rc != SQLITE_OK) return rc;
            std::memset(_held.data() + tail, 0, kBlock - tail);
            _heldChanged = true;
        }
    }
    _size = size;
    return SQLITE_OK;
}

int EncryptedTempFile::sync(int flags) {
    const int rc = storeHeld();
    if (rc != SQLITE_OK || !_onDisk) return rc;
    return _inner->pMethods->xSync(_inner, flags);
}

std::size_t encryptedTempFileHeaderSize() { return (sizeof(Handle) + 7) / 8 * 8; }

int attachEncryptedTempFile(sqlite3_file* handle, sqlite3_vfs* base, const char* name, int flags) {
    auto* h = reinterpret_cast<Handle*>(handle);
    h->base.pMethods = nullptr;
    h->file = nullptr;
    auto* inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + encryptedTempFileHeaderSize());
    inner->pMethods = nullptr;
    try {
        h->file = new EncryptedTempFile(base, name, flags, inner);
    } catch (const std::exception&) {
        return SQLITE_NOMEM;
    }
    h->base.pMethods = &kMethods;
    return SQLITE_OK;
}

}  // namespace shelvora::sqlite
