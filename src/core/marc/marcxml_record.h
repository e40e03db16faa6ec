#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/marc/marc_record_entry.h"

namespace shelvora {

inline constexpr std::string_view kMarcSlimNamespace = "http://www.loc.gov/MARC21/slim";
inline constexpr std::string_view kXmlSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The parts of a qualified element or attribute name ("marc:record": "marc", "record").
std::string_view marcXmlLocalName(std::string_view qualifiedName);
std::string_view marcXmlPrefix(std::string_view qualifiedName);

struct MarcXmlRecord {
    MarcRecordEntry record;         // its leader and fields; no raw bytes yet
    std::string canonicalText;      // the text that is stored and hashed, whatever the layout
    bool unsupportedType = false;   // a "type" attribute other than empty or "Bibliographic"
    std::vector<std::string> warnings;  // a malformed local field dropped
};

// Reads one record written back from the document: the record element alone, or inside the
// document's collection start tag (inCollection). A failed check raises FormatError whose message
// is its "marc_" code.
MarcXmlRecord readMarcXmlRecord(std::string_view documentText, bool inCollection);

}  // namespace shelvora
