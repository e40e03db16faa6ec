#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace shelvora {

// The bytes of a MARC file, handed out in pieces. read() fills at most `capacity` bytes and
// answers how many; 0 means the input has ended. An input that cannot be read throws, and the
// error reaches the reader's caller as it is.
class MarcByteSource {
public:
    virtual ~MarcByteSource() = default;
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

// A file opened for reading; a file that cannot be opened or read raises std::runtime_error.
class MarcFileByteSource final : public MarcByteSource {
public:
    explicit MarcFileByteSource(const std::filesystem::path& path);
    std::size_t read(char* buffer, std::size_t capacity) override;

private:
    std::ifstream _file;
};

// Bytes held by the caller (tests, small files), given out at most `pieceSize` at a time.
class MarcMemoryByteSource final : public MarcByteSource {
public:
    explicit MarcMemoryByteSource(std::string_view bytes, std::size_t pieceSize = 8192)
        : _bytes(bytes), _pieceSize(pieceSize == 0 ? 1 : pieceSize) {}
    // It keeps a view: a temporary would be gone before it is read.
    explicit MarcMemoryByteSource(std::string&& bytes, std::size_t pieceSize = 8192) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;

private:
    std::string_view _bytes;
    std::size_t _pieceSize;
    std::size_t _offset = 0;
};

}  // namespace shelvora
