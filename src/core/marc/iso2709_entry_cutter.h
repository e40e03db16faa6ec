#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/marc/marc_record_entry.h"

namespace shelvora {

// Cuts ISO 2709 records off the bytes fed to it, one entry at a time. It keeps only the bytes not
// yet cut: at most one record (five length digits: 99,999 bytes) plus the last piece fed.
class Iso2709EntryCutter {
public:
    void feed(std::string_view bytes);
    // No more bytes will come.
    void finish() { _ended = true; }
    // The next entry, or nothing when more input is needed or reading has ended.
    std::optional<MarcRecordEntry> take();
    bool done() const { return _done; }

private:
    MarcRecordEntry finalEntry(std::string_view raw, std::string_view error, std::string_view encoding);

    std::string _buffer;
    // Bytes of the file before _buffer's first byte.
    long long _consumed = 0;
    std::size_t _offset = 0;
    int _entries = 0;
    bool _ended = false;
    bool _done = false;
};

}  // namespace shelvora
