#pragma once

#include <span>
#include <string_view>

namespace shelvora {

// One key of the acquisition text table with its English, Bengali and Arabic texts.
struct AcquisitionCopyRow {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

std::span<const AcquisitionCopyRow> acquisitionCopyRows();

}  // namespace shelvora
