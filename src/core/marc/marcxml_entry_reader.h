#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/marc/marc_record_entry.h"

struct XML_ParserStruct;

namespace shelvora {

// The MARCXML side of the MARC reader: parses the document as it arrives (expat, no document type
// declarations, no external entities) and turns each record element into an entry. Only the bytes
// of the record being read, and of the event not yet complete, are kept.
class MarcXmlEntryReader {
public:
    MarcXmlEntryReader();
    ~MarcXmlEntryReader();
    MarcXmlEntryReader(const MarcXmlEntryReader&) = delete;
    MarcXmlEntryReader& operator=(const MarcXmlEntryReader&) = delete;

    void feed(std::string_view bytes);
    // No more bytes will come.
    void finish();
    std::optional<MarcRecordEntry> take();
    // Reading has ended and every entry was taken.
    bool done() const { return _ended && _entries.empty(); }

    // Internal: the parser's callbacks.
    struct Callbacks;

private:
    void parse(std::string_view bytes, bool last);
    void noteEvent();
    void failDocument(const char* code);
    void startElement(const char* name, const char** attributes);
    void endElement();
    void characters(std::string_view text);
    void completeRecord();
    void keepOnlyNeededBytes();
    std::string_view bytesBetween(long long from, long long to) const;

    XML_ParserStruct* _parser = nullptr;
    std::deque<MarcRecordEntry> _entries;

    // The document's bytes from _bufferStart on (positions count from the document's first byte).
    std::string _buffer;
    long long _bufferStart = 0;
    long long _fed = 0;
    long long _lastEventEnd = 0;
    long long _pendingFrom = 0;
    long long _pendingCountedTo = 0;
    long long _pendingCharacters = 0;

    int _depth = 0;
    bool _rootIsCollection = false;
    std::string _rootName;
    std::string _collectionStartTag;
    bool _inCdata = false;

    bool _recordOpen = false;
    int _recordDepth = 0;
    long long _recordStart = 0;
    long long _recordCharacters = 0;
    int _recordCount = 0;

    const char* _failure = nullptr;
    bool _ended = false;
};

}  // namespace shelvora
