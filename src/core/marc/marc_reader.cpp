#include "core/marc/marc_reader.h"

#include "core/marc/iso2709_entry_cutter.h"
#include "core/marc/marcxml_entry_reader.h"

namespace shelvora {
namespace {

constexpr std::size_t kRecognitionLength = 64;

// Bytes that may stand before the "<" of an XML document: white space, no-break space and the
// bytes of a UTF-8 byte order mark.
bool isSkippedBeforeXml(unsigned char byte) {
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0xA0 || byte == 0xEF || byte == 0xBB ||
           byte == 0xBF;
}

bool looksLikeXml(std::string_view head) {
    for (char c : head.substr(0, kRecognitionLength)) {
        if (!isSkippedBeforeXml(static_cast<unsigned char>(c))) {
            return c == '<';
        }
    }
    return false;
}

}  // namespace

MarcReader::MarcReader(MarcByteSource& source) : _source(source) {}

MarcReader::~MarcReader() = default;

bool MarcReader::readChunk() {
    _chunk.resize(kChunkSize);
    const std::size_t count = _source.read(_chunk.data(), kChunkSize);
    _chunk.resize(count);
    if (count == 0) {
        _inputEnded = true;
    }
    return count > 0;
}

void MarcReader::recognise() {
    while (_recognitionBytes.size() < kRecognitionLength && readChunk()) {
        _recognitionBytes += _chunk;
    }
    _recognised = true;
    if (_recognitionBytes.empty()) {
        return;
    }
    if (looksLikeXml(_recognitionBytes)) {
        _xml = std::make_unique<MarcXmlEntryReader>();
    } else {
        _iso = std::make_unique<Iso2709EntryCutter>();
    }
    // The gathered bytes go first, in pieces no larger than the ones read.
    std::string_view gathered = _recognitionBytes;
    while (!gathered.empty()) {
        const std::size_t piece = std::min(gathered.size(), kChunkSize);
        feedPath(gathered.substr(0, piece));
        gathered.remove_prefix(piece);
    }
    _recognitionBytes.clear();
    _recognitionBytes.shrink_to_fit();
}

void MarcReader::feedPath(std::string_view bytes) {
    if (_iso) {
        _iso->feed(bytes);
    } else {
        _xml->feed(bytes);
    }
}

void MarcReader::finishPath() {
    _pathFinished = true;
    if (_iso) {
        _iso->finish();
    } else {
        _xml->finish();
    }
}

std::optional<MarcRecordEntry> MarcReader::takeFromPath() { return _iso ? _iso->take() : _xml->take(); }

bool MarcReader::pathDone() const { return _iso ? _iso->done() : _xml->done(); }

std::optional<MarcRecordEntry> MarcReader::next() {
    if (_done) {
        return std::nullopt;
    }
    if (!_recognised) {
        recognise();
        if (!_iso && !_xml) {
            _done = true;
            return marcEntryWithoutRecord(1, {}, kMarcFormatIso2709, kMarcEncodingUtf8, {"marc_empty_file"});
        }
    }
    while (true) {
        if (auto entry = takeFromPath()) {
            return entry;
        }
        if (pathDone() || _pathFinished) {
            _done = true;
            return std::nullopt;
        }
        if (_inputEnded || !readChunk()) {
            finishPath();
            continue;
        }
        feedPath(_chunk);
    }
}

}  // namespace shelvora
