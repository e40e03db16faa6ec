#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// One entry of the MARC reader ({"recordIndex", "record", "source", "warnings", "errors"}) as an
// import row for one library and material type: the catalogue fields picked from the MARC 21
// bibliographic fields (in normal form C), no copies, the entry's record and source under
// "marcSource", and the reader's warning and error codes followed by the mapping's own (ISBNs,
// links, publication dates, lengths, leader, title), each code once. Pure: it raises nothing for
// any entry the reader gives, whatever its record holds.
nlohmann::ordered_json mapMarcCatalogEntry(const nlohmann::ordered_json& entry, const std::string& libraryId,
                                           const std::string& materialTypeKey);

}  // namespace shelvora
