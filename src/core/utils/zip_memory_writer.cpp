#include "core/utils/zip_memory_writer.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace shelvora {

namespace {

// Feeds an entry's pieces to libzip as it reads them. libzip asks for the size before it writes
// the entry's header, so the pieces are counted once first: with the size known, the archive
// needs no 64-bit extensions that older spreadsheet programs refuse.
class PieceSource {
public:
    explicit PieceSource(const ZipEntryPieces& pieces) : _pieces(pieces) {
        zip_error_init(&_error);
        std::string piece;
        for (std::size_t index = 0; _pieces(index, piece); ++index) {
            _size += piece.size();
            piece.clear();
        }
    }
    ~PieceSource() { zip_error_fini(&_error); }
    PieceSource(const PieceSource&) = delete;
    PieceSource& operator=(const PieceSource&) = delete;

    std::exception_ptr failure() const { return _failure; }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<PieceSource*>(state);
        try {
            return self.answer(data, length, command);
        } catch (...) {
            // An exception must not unwind through libzip's C frames: it is kept and rethrown.
            self._failure = std::current_exception();
            zip_error_set(&self._error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
    }

private:
    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                _next = 0;
                _buffer.clear();
                _offset = 0;
                _done = false;
                return 0;
            case ZIP_SOURCE_READ:
                return read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->size = _size;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&_error, data, length);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&_error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    zip_int64_t read(char* data, zip_uint64_t length) {
        zip_uint64_t written = 0;
        while (written < length) {
            if (_offset == _buffer.size()) {
                _buffer.clear();
                _offset = 0;
                // Small pieces are gathered so that each read hands libzip a sizeable block.
                while (!_done && _buffer.size() < kBlock) _done = !_pieces(_next++, _buffer);
                if (_buffer.empty()) break;
            }
            const std::size_t count = std::min<std::size_t>(length - written, _buffer.size() - _offset);
            std::memcpy(data + written, _buffer.data() + _offset, count);
            written += count;
            _offset += count;
        }
        return static_cast<zip_int64_t>(written);
    }

    static constexpr std::size_t kBlock = 64 * 1024;
    const ZipEntryPieces& _pieces;
    zip_uint64_t _size = 0;
    zip_error_t _error;
    std::exception_ptr _failure;
    std::string _buffer;
    std::size_t _offset = 0;
    std::size_t _next = 0;
    bool _done = false;
};

}  // namespace

std::string writeZipInMemory(const std::vector<ZipMemoryEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error(zip_error_strerror(&error));
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> output(buffer, zip_source_free);
    zip_t* opened = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!opened) throw std::runtime_error(zip_error_strerror(&error));
    zip_source_keep(buffer);  // the bytes are read from it after the archive is closed
    // Discarded on every way out until it closes.
    std::unique_ptr<zip_t, void (*)(zip_t*)> archive(opened, zip_discard);

    // The piece sources are read while the archive closes, so they live until then.
    std::vector<std::unique_ptr<PieceSource>> pieceSources;
    constexpr zip_uint32_t kRegularFile0644 = (0100644u) << 16;
    for (const auto& entry : entries) {
        zip_source_t* source = nullptr;
        if (entry.pieces) {
            pieceSources.push_back(std::make_unique<PieceSource>(entry.pieces));
            source = zip_source_function(archive.get(), &PieceSource::callback, pieceSources.back().get());
        } else {
            source = zip_source_buffer(archive.get(), entry.content.data(), entry.content.size(), 0);
        }
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        const auto at = static_cast<zip_uint64_t>(index);
        if (index < 0 ||
            zip_set_file_compression(archive.get(), at, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     entry.compress ? static_cast<zip_uint32_t>(entry.level) : 0) != 0 ||
            zip_file_set_external_attributes(archive.get(), at, 0, ZIP_OPSYS_UNIX, kRegularFile0644) != 0) {
            const std::string reason = zip_strerror(archive.get());
            if (source && index < 0) zip_source_free(source);
            throw std::runtime_error(reason);
        }
    }
    if (zip_close(archive.get()) != 0) {
        for (const auto& source : pieceSources) {
            if (source->failure()) std::rethrow_exception(source->failure());
        }
        throw std::runtime_error(zip_strerror(archive.get()));
    }
    archive.release();  // closing freed it

    if (zip_source_open(buffer) != 0) throw std::runtime_error(zip_error_strerror(zip_source_error(buffer)));
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
        bytes.reserve(static_cast<std::size_t>(stat.size));
    }
    std::array<char, 64 * 1024> chunk{};
    zip_int64_t count = 0;
    while ((count = zip_source_read(buffer, chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
    zip_source_close(buffer);
    if (count < 0) throw std::runtime_error(zip_error_strerror(zip_source_error(buffer)));
    return bytes;
}

}  // namespace shelvora
