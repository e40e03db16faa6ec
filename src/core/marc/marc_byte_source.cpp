#include "core/marc/marc_byte_source.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace shelvora {

MarcFileByteSource::MarcFileByteSource(const std::filesystem::path& path) : _file(path, std::ios::binary) {
    if (!_file.is_open()) {
        throw std::runtime_error("The MARC file could not be opened.");
    }
}

std::size_t MarcFileByteSource::read(char* buffer, std::size_t capacity) {
    if (capacity == 0 || _file.eof()) {
        return 0;
    }
    _file.read(buffer, static_cast<std::streamsize>(capacity));
    if (_file.bad()) {
        throw std::runtime_error("The MARC file could not be read.");
    }
    return static_cast<std::size_t>(_file.gcount());
}

std::size_t MarcMemoryByteSource::read(char* buffer, std::size_t capacity) {
    const std::size_t count = std::min({capacity, _pieceSize, _bytes.size() - _offset});
    std::memcpy(buffer, _bytes.data() + _offset, count);
    _offset += count;
    return count;
}

}  // namespace shelvora
