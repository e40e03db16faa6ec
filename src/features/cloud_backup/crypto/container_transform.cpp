#include "features/cloud_backup/crypto/container_transform.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "features/cloud_backup/crypto/background_chunk_writer.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/crypto/container_cipher.h"

namespace shelvora::cloud_backup_container {
namespace fs = std::filesystem;
namespace {

constexpr unsigned char kMagic[8] = {'S', 'C', 'B', 'K', 'A', 'E', 'A', 'D'};
constexpr std::size_t kSaltOffset = 24;
constexpr std::size_t kSaltSize = 32;

[[noreturn]] void failTransform(const char* code) {
    throw CloudBackupCryptoException(code);
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    bool close() {
        if (_fd < 0) return true;
        const bool ok = ::close(_fd) == 0;
        _fd = -1;
        return ok;
    }

private:
    int _fd;
};

// The private work folder beside the target, removed with its contents whatever the outcome.
class WorkFolder {
public:
    explicit WorkFolder(const fs::path& parent) {
        std::string pattern = (parent / ".shelvora-crypto-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) failTransform("cloud_backup_io_error");
        _path = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// Reads exactly `size` bytes; a source that ends early is not a valid container.
void readExactly(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failTransform("cloud_backup_io_error");
        if (got == 0) failTransform("cloud_backup_invalid_format");
        done += static_cast<std::size_t>(got);
    }
}

void writeAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failTransform("cloud_backup_io_error");
        done += static_cast<std::size_t>(put);
    }
}

bool hasMoreBytes(int fd) {
    unsigned char extra = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &extra, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failTransform("cloud_backup_io_error");
        return got > 0;
    }
}

bool pathExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void checkPaths(const fs::path& source, const fs::path& target) {
    struct stat info {};
    const bool sourceIsFile = ::stat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    struct stat parentInfo {};
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const bool parentIsFolder = ::stat(parent.c_str(), &parentInfo) == 0 && S_ISDIR(parentInfo.st_mode);
    if (!sourceIsFile || pathExists(target) || !parentIsFolder) failTransform("cloud_backup_invalid_path");
}

// Hands written chunks to the disk as the run goes (without waiting), so the final fsync finds
// little left to write and the disk works while the next chunks are encrypted.
class EarlyWriteback {
public:
    explicit EarlyWriteback(int fd) : _fd(fd) {}
    void wrote(std::size_t bytes) {
        _pending += bytes;
        if (_pending < kWritebackStep) return;
        ::sync_file_range(_fd, static_cast<off_t>(_flushed), static_cast<off_t>(_pending), SYNC_FILE_RANGE_WRITE);
        _flushed += _pending;
        _pending = 0;
    }

private:
    static constexpr std::size_t kWritebackStep = 8u << 20;
    int _fd;
    std::uint64_t _flushed = 0;
    std::size_t _pending = 0;
};

}  // namespace

void transform(const fs::path& source, const fs::path& target, const SecureBytes& key, bool decrypt,
               const ProgressReporter& progress, const CancellationTest& isCancelled) {
    const auto checkpoint = [&] {
        if (isCancelled && isCancelled()) failTransform("cloud_backup_cancelled");
    };
    checkPaths(source, target);
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    WorkFolder work(parent);
    const fs::path partial = work.path() / "archive.partial";

    checkpoint();
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) failTransform("cloud_backup_io_error");
    // Owner-only: a decrypted archive holds the organization's data.
    Descriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) failTransform("cloud_backup_io_error");
    struct stat sourceInfo {};
    if (::fstat(in.get(), &sourceInfo) != 0) failTransform("cloud_backup_io_error");
    const auto sourceLength = static_cast<std::uint64_t>(sourceInfo.st_size);

    std::array<unsigned char, kHeaderSize> header{};
    std::uint64_t plaintextLength = 0;
    if (decrypt) {
        readExactly(in.get(), header.data(), kHeaderSize);
        if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 || readBigEndian(header.data() + 8, 4) != kFormatVersion ||
            readBigEndian(header.data() + 12, 4) != kChunkSize) {
            failTransform("cloud_backup_unsupported_format");
        }
        plaintextLength = readBigEndian(header.data() + 16, 8);
    } else {
        plaintextLength = sourceLength;
        std::memcpy(header.data(), kMagic, sizeof kMagic);
        writeBigEndian(header.data() + 8, kFormatVersion, 4);
        writeBigEndian(header.data() + 12, kChunkSize, 4);
        writeBigEndian(header.data() + 16, plaintextLength, 8);
        if (RAND_bytes(header.data() + kSaltOffset, static_cast<int>(kSaltSize)) != 1) failTransform("cloud_backup_io_error");
    }
    if (plaintextLength > kMaxPlaintext) failTransform("cloud_backup_invalid_format");
    const std::uint64_t chunks = chunkCount(plaintextLength);
    if (decrypt && sourceLength != containerSize(plaintextLength)) failTransform("cloud_backup_invalid_format");

    ChunkCipher cipher(deriveChunkKey(key, header.data() + kSaltOffset, kSaltSize), header.data(), decrypt);
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    EarlyWriteback writeback(out.get());
    if (!decrypt) {
        writeAll(out.get(), header.data(), kHeaderSize);
        writeback.wrote(kHeaderSize);
    }
    if (progress) progress(0, plaintextLength);

    // Two buffers: one being read and sealed or opened while the other is written.
    BackgroundChunkWriter writer(kChunkSize + kTagSize, 2, [&](const unsigned char* bytes, std::size_t size) {
        writeAll(out.get(), bytes, size);
        writeback.wrote(size);
    });
    std::uint64_t done = 0;
    for (std::uint64_t index = 0; index <= chunks; ++index) {
        checkpoint();
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkSize, plaintextLength - done));
        unsigned char* data = writer.acquire();
        unsigned char* tag = data + length;
        if (decrypt) {
            readExactly(in.get(), data, length + kTagSize);
            cipher.open(index, data, length, tag);
            writer.submit(data, length);
        } else {
            readExactly(in.get(), data, length);
            cipher.seal(index, data, length, tag);
            writer.submit(data, length + kTagSize);
        }
        done += length;
        if (progress) progress(done, plaintextLength);
    }
    writer.finish();
    if (hasMoreBytes(in.get())) failTransform("cloud_backup_source_changed");

    checkpoint();
    if (::fsync(out.get()) != 0 || !out.close()) failTransform("cloud_backup_io_error");
    in.close();
    if (pathExists(target)) failTransform("cloud_backup_invalid_path");
    checkpoint();
    // Never replaces a file that appeared meanwhile.
    if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) failTransform("cloud_backup_invalid_path");
        failTransform("cloud_backup_io_error");
    }
}

}  // namespace shelvora::cloud_backup_container
