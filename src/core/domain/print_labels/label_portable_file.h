#pragma once

#include <string_view>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora::print_labels {

// The frame every portable label file shares: schema, version 1, exported_at (UTC) and the payload.
Json portableLabelFile(std::string_view schema, SystemTime now, std::string_view payloadKey, Json payload);

}  // namespace shelvora::print_labels
