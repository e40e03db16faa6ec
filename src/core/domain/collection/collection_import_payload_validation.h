#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

// The last check of one import row before a catalogue record is made from it: material type,
// copy rows, copy count, accession numbers and every configured field. Reads no storage: the
// caller supplies the organization's accession numbering mode and the material type's definition.
namespace shelvora {

// All problems of one import row. `issues` holds one record per problem, in the order found:
// {"code", "fieldKey", "label", "rawValue", "copyIndex", "count", "accessionCount"}, each key only
// when it has a value. The text is "Collection import validation: " and the issues' labels (the
// field key where there is none), joined by ", ".
class CollectionImportPayloadException : public std::runtime_error {
public:
    explicit CollectionImportPayloadException(nlohmann::ordered_json issues);
    const nlohmann::ordered_json& issues() const { return _issues; }

private:
    nlohmann::ordered_json _issues;
};

// Checks the payload against the accession mode ("auto"; anything else is manual) and the material
// type definition ({"dataFields", "copyFields", "recordFlow", "nature"}; null or a non-object when
// the organization has none). On success the payload's "dataFields" groups and "copyRows" are
// replaced by the checked ones with the field defaults filled in; on failure it is left unchanged
// and CollectionImportPayloadException carries every issue. A MARC row (one with a "marcSource"
// object) is checked only for its material type, copy rows and accessions, and never changed.
void validateCollectionImportPayload(nlohmann::ordered_json& payload, const std::string& accessionMode,
                                     const nlohmann::ordered_json& definition);

// The required fields of every built-in material type, keyed by type key ("custom" included):
// {"dataFields": group -> required definitions, "copyFields": {"standard": required definitions}}.
// Built once on first use.
const nlohmann::ordered_json& collectionImportRequiredDefaults();

}  // namespace shelvora
