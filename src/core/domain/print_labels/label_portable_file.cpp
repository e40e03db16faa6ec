#include "core/domain/print_labels/label_portable_file.h"

namespace shelvora::print_labels {

Json portableLabelFile(std::string_view schema, SystemTime now, std::string_view payloadKey, Json payload) {
    Json file = Json::object();
    file["schema"] = schema;
    file["version"] = 1;
    file["exported_at"] = formatUtcIsoTime(now);
    file[std::string(payloadKey)] = std::move(payload);
    return file;
}

}  // namespace shelvora::print_labels
