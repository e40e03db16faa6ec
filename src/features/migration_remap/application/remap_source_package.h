#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The remap source package: newline-delimited JSON, a header line ("shelvora-remap-v1") and one
// remap source record per line, and the staff member's column choices applied to a record.
class RemapSourcePackage {
public:
    using Json = nlohmann::ordered_json;
    // Receives each JSON object in order (the header first); answering false stops the reading.
    using ObjectSink = std::function<bool(Json&&)>;

    static constexpr const char* kFormat = "shelvora-remap-v1";
    static constexpr std::size_t kMaxLineBytes = 1048576;
    static constexpr int kMaxNesting = 64;
    static constexpr std::size_t kMaxFieldMappings = 1000;

    // Fails with MigrationRemapException "invalid_source_package" for a line over the limit, a
    // line nested deeper than 64 or one that is no JSON object; malformed UTF-8 or JSON fails with
    // the decoder's own error. The file is closed as soon as the sink stops.
    static void read(const std::filesystem::path& path, const ObjectSink& sink);
    // The first object of the package.
    static Json readHeader(const std::filesystem::path& path);
    // Fails with "invalid_source_package" unless the header is a complete, consistent one.
    static void validateHeader(const Json& header);
    // The record with the chosen columns applied ({"<source>:<target>": {field: column}}). Fails
    // with "source_mapping_value_unavailable" when a chosen column gives no usable value.
    static Json mapSourceRecord(const Json& record, const Json& choices);
};

}  // namespace shelvora
