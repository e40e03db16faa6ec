#include "core/marc/marcxml_entry_reader.h"

#include <algorithm>

#include <expat.h>

#include "core/errors/errors.h"
#include "core/marc/marcxml_record.h"

namespace shelvora {
namespace {

// One record's text, the text not yet turned into events, and a record's canonical text are
// each held to this many characters (bytes for the canonical text).
constexpr long long kMarcXmlRecordLimit = 1'048'576;
// Nesting deeper than a subfield's child (the root is depth 0) stops reading.
constexpr int kMarcXmlDeepestStartDepth = 4;

long long utf8CharacterCount(std::string_view bytes) {
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

bool isAllMarcXmlWhiteSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

const char* expatAttributeValue(const char** attributes, std::string_view name) {
    for (const char** at = attributes; at && *at; at += 2) {
        if (name == at[0]) {
            return at[1];
        }
    }
    return nullptr;
}

// The attribute rule for the collection element, whose own declarations are the only ones in scope.
bool collectionAttributesAllowed(const char** attributes) {
    for (const char** at = attributes; at && *at; at += 2) {
        const std::string_view name = at[0];
        if (name == "xmlns" || name.starts_with("xmlns:") || name == "id") {
            continue;
        }
        const std::string_view prefix = marcXmlPrefix(name);
        if (!prefix.empty() && marcXmlLocalName(name) == "schemaLocation" && prefix != "xml") {
            const char* ns = expatAttributeValue(attributes, "xmlns:" + std::string(prefix));
            if (ns && std::string_view(ns) == kXmlSchemaInstanceNamespace) {
                continue;
            }
        }
        return false;
    }
    return true;
}

// The errors expat gives when the input stops before the document is complete.
bool endedEarly(XML_Error code) {
    return code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR ||
           code == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

}  // namespace

struct MarcXmlEntryReader::Callbacks {
    static MarcXmlEntryReader& self(void* data) { return *static_cast<MarcXmlEntryReader*>(data); }

    static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
        self(data).startElement(name, attributes);
    }
    static void end(void* data, const XML_Char*) { self(data).endElement(); }
    static void text(void* data, const XML_Char* s, int length) {
        self(data).characters(std::string_view(s, static_cast<std::size_t>(length)));
    }
    static void comment(void* data, const XML_Char*) { self(data).noteEvent(); }
    static void instruction(void* data, const XML_Char*, const XML_Char*) { self(data).noteEvent(); }
    static void declaration(void* data, const XML_Char*, const XML_Char*, int) { self(data).noteEvent(); }
    static void other(void* data, const XML_Char*, int) { self(data).noteEvent(); }
    static void cdataStart(void* data) {
        self(data).noteEvent();
        self(data)._inCdata = true;
    }
    static void cdataEnd(void* data) {
        self(data).noteEvent();
        self(data)._inCdata = false;
    }
    static void doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        self(data).failDocument("marc_xml_entities_forbidden");
    }
};

MarcXmlEntryReader::MarcXmlEntryReader() : _parser(XML_ParserCreate("UTF-8")) {
    if (!_parser) {
        throw std::bad_alloc();
    }
    XML_SetUserData(_parser, this);
    XML_SetElementHandler(_parser, &Callbacks::start, &Callbacks::end);
    XML_SetCharacterDataHandler(_parser, &Callbacks::text);
    XML_SetCommentHandler(_parser, &Callbacks::comment);
    XML_SetProcessingInstructionHandler(_parser, &Callbacks::instruction);
    XML_SetXmlDeclHandler(_parser, &Callbacks::declaration);
    XML_SetCdataSectionHandler(_parser, &Callbacks::cdataStart, &Callbacks::cdataEnd);
    XML_SetStartDoctypeDeclHandler(_parser, &Callbacks::doctype);
    // Everything else (white space around the root, ...) only moves the position on; predefined
    // entities are still expanded.
    XML_SetDefaultHandlerExpand(_parser, &Callbacks::other);
    // External entities and parameter entities are never read.
    XML_SetParamEntityParsing(_parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

MarcXmlEntryReader::~MarcXmlEntryReader() { XML_ParserFree(_parser); }

void MarcXmlEntryReader::feed(std::string_view bytes) { parse(bytes, false); }

void MarcXmlEntryReader::finish() { parse({}, true); }

std::optional<MarcRecordEntry> MarcXmlEntryReader::take() {
    if (_entries.empty()) {
        return std::nullopt;
    }
    MarcRecordEntry entry = std::move(_entries.front());
    _entries.pop_front();
    return entry;
}

std::string_view MarcXmlEntryReader::bytesBetween(long long from, long long to) const {
    from = std::max(from, _bufferStart);
    to = std::min(to, _bufferStart + static_cast<long long>(_buffer.size()));
    if (to <= from) {
        return {};
    }
    return std::string_view(_buffer).substr(static_cast<std::size_t>(from - _bufferStart),
                                            static_cast<std::size_t>(to - from));
}

void MarcXmlEntryReader::failDocument(const char* code) {
    if (!_failure) {
        _failure = code;
        XML_StopParser(_parser, XML_FALSE);
    }
}

void MarcXmlEntryReader::parse(std::string_view bytes, bool last) {
    if (_ended) {
        return;
    }
    _buffer.append(bytes);
    _fed += static_cast<long long>(bytes.size());
    const XML_Status status = XML_Parse(_parser, bytes.data(), static_cast<int>(bytes.size()), last ? XML_TRUE : XML_FALSE);
    if (!_failure && status == XML_STATUS_ERROR) {
        _failure = "marc_invalid_xml";
    }
    if (!_failure && !last) {
        // Text the parser holds back (an unfinished tag) is bounded as well.
        if (_lastEventEnd > _pendingFrom) {
            _pendingFrom = _lastEventEnd;
            _pendingCountedTo = _lastEventEnd;
            _pendingCharacters = 0;
        }
        _pendingCharacters += utf8CharacterCount(bytesBetween(_pendingCountedTo, _fed));
        _pendingCountedTo = _fed;
        if (_pendingCharacters > kMarcXmlRecordLimit) {
            _failure = "marc_record_too_large";
        }
    }
    if (_failure && last && std::string_view(_failure) == "marc_invalid_xml" && _depth > 0 &&
        endedEarly(XML_GetErrorCode(_parser))) {
        // The file ends inside a record (or before its collection closes): only that part fails.
        const long long from = _recordOpen ? _recordStart : _lastEventEnd;
        _entries.push_back(marcEntryWithoutRecord(_recordCount + 1, bytesBetween(from, _fed), kMarcFormatMarcXml,
                                                  kMarcEncodingUtf8, {std::string(kMarcRecordCutOff)}, from));
        _ended = true;
        _buffer.clear();
        return;
    }
    if (_failure) {
        _entries.push_back(marcEntryWithoutRecord(_recordCount + 1, {}, kMarcFormatMarcXml, kMarcEncodingUtf8,
                                                  {_failure}));
        _ended = true;
        _buffer.clear();
        return;
    }
    if (last) {
        if (_recordCount == 0) {
            _entries.push_back(marcEntryWithoutRecord(1, {}, kMarcFormatMarcXml, kMarcEncodingUtf8, {"marc_empty_file"}));
        }
        _ended = true;
        _buffer.clear();
        return;
    }
    keepOnlyNeededBytes();
}

void MarcXmlEntryReader::keepOnlyNeededBytes() {
    const long long keepFrom = std::min(_recordOpen ? _recordStart : _lastEventEnd, _pendingCountedTo);
    if (keepFrom > _bufferStart) {
        _buffer.erase(0, static_cast<std::size_t>(keepFrom - _bufferStart));
        _bufferStart = keepFrom;
    }
}

void MarcXmlEntryReader::noteEvent() {
    if (_failure) {
        return;
    }
    const long long index = XML_GetCurrentByteIndex(_parser);
    if (index < 0) {
        return;
    }
    const long long end = index + XML_GetCurrentByteCount(_parser);
    if (end <= _lastEventEnd) {
        return;
    }
    if (_recordOpen) {
        _recordCharacters += utf8CharacterCount(bytesBetween(std::max(_lastEventEnd, _recordStart), end));
        if (_recordCharacters > kMarcXmlRecordLimit) {
            failDocument("marc_record_too_large");
        }
    }
    _lastEventEnd = end;
}

void MarcXmlEntryReader::startElement(const char* name, const char** attributes) {
    if (_failure) {
        return;
    }
    const std::string_view qualifiedName = name;
    const std::string_view localName = marcXmlLocalName(qualifiedName);
    const long long index = XML_GetCurrentByteIndex(_parser);
    if (_depth == 0) {
        const std::string_view prefix = marcXmlPrefix(qualifiedName);
        const char* declared = expatAttributeValue(attributes, prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix));
        if ((localName != "record" && localName != "collection") || !declared ||
            std::string_view(declared) != kMarcSlimNamespace) {
            failDocument("marc_invalid_xml_namespace");
            return;
        }
        _rootName = qualifiedName;
        _rootIsCollection = localName == "collection";
        if (_rootIsCollection) {
            if (!collectionAttributesAllowed(attributes)) {
                failDocument("marc_xml_attribute_unsupported");
                return;
            }
            _collectionStartTag = bytesBetween(index, index + XML_GetCurrentByteCount(_parser));
        }
    }
    if (!_recordOpen && !(_depth == 0 && _rootIsCollection)) {
        if (localName != "record" || _depth != (_rootIsCollection ? 1 : 0)) {
            failDocument("marc_invalid_xml_structure");
            return;
        }
        _recordOpen = true;
        _recordDepth = _depth;
        _recordStart = index;
        _recordCharacters = 0;
    }
    if (_depth > kMarcXmlDeepestStartDepth) {
        failDocument("marc_invalid_xml_structure");
        return;
    }
    noteEvent();
    ++_depth;
}

void MarcXmlEntryReader::endElement() {
    if (_failure) {
        return;
    }
    noteEvent();
    --_depth;
    if (_recordOpen && _depth == _recordDepth) {
        completeRecord();
    }
}

void MarcXmlEntryReader::characters(std::string_view text) {
    if (_failure) {
        return;
    }
    noteEvent();
    if (!_recordOpen && !_inCdata && !isAllMarcXmlWhiteSpace(text)) {
        failDocument("marc_invalid_xml_structure");
    }
}

void MarcXmlEntryReader::completeRecord() {
    _recordOpen = false;
    ++_recordCount;
    std::string text;
    if (_rootIsCollection) {
        text.reserve(_collectionStartTag.size() + static_cast<std::size_t>(_lastEventEnd - _recordStart) +
                     _rootName.size() + 3);
        text += _collectionStartTag;
        text += bytesBetween(_recordStart, _lastEventEnd);
        text += "</";
        text += _rootName;
        text += '>';
    } else {
        text = bytesBetween(_recordStart, _lastEventEnd);
    }
    try {
        MarcXmlRecord read = readMarcXmlRecord(text, _rootIsCollection);
        if (static_cast<long long>(read.canonicalText.size()) > kMarcXmlRecordLimit) {
            throw FormatError("marc_record_too_large");
        }
        std::vector<std::string> errors;
        if (read.unsupportedType) {
            errors.emplace_back("marc_unsupported_record_type");
        }
        MarcRecordEntry entry = std::move(read.record);
        entry.setRaw(std::move(read.canonicalText));
        entry.recordIndex = _recordCount;
        entry.format = kMarcFormatMarcXml;
        entry.encoding = kMarcEncodingUtf8;
        entry.offset = _recordStart;
        settleMarcRecordEntry(entry, std::move(errors), std::move(read.warnings));
        _entries.push_back(std::move(entry));
    } catch (const FormatError& error) {
        _entries.push_back(marcEntryWithoutRecord(_recordCount, text, kMarcFormatMarcXml, kMarcEncodingUtf8,
                                                  {error.what()}, _recordStart));
    }
}

}  // namespace shelvora
