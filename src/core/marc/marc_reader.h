#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/marc/marc_byte_source.h"
#include "core/marc/marc_record_entry.h"

namespace shelvora {

class Iso2709EntryCutter;
class MarcXmlEntryReader;

// Reads a MARC file (ISO 2709 in MARC-8 or UTF-8, or MARCXML) one entry at a time, in file order.
// Input is pulled in pieces of at most 8,192 bytes only as entries are asked for, so a caller that
// stops asking stops the reading. Every problem the reader finds becomes error codes inside an
// entry; only errors of the byte source itself leave next() as exceptions.
class MarcReader {
public:
    static constexpr std::size_t kChunkSize = 8192;

    // The source must outlive the reader.
    explicit MarcReader(MarcByteSource& source);
    ~MarcReader();
    MarcReader(const MarcReader&) = delete;
    MarcReader& operator=(const MarcReader&) = delete;

    // The next entry, or nothing once the file is read to its end or a fatal problem ended it.
    std::optional<MarcRecordEntry> next();

private:
    bool readChunk();
    void recognise();
    void feedPath(std::string_view bytes);
    void finishPath();
    std::optional<MarcRecordEntry> takeFromPath();
    bool pathDone() const;

    MarcByteSource& _source;
    std::string _chunk;
    std::string _recognitionBytes;
    bool _recognised = false;
    bool _inputEnded = false;
    bool _pathFinished = false;
    bool _done = false;
    std::unique_ptr<Iso2709EntryCutter> _iso;
    std::unique_ptr<MarcXmlEntryReader> _xml;
};

}  // namespace shelvora
