#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// How an id or user key appears in a support-log line: short keys whole, longer ones cut to their
// first and last three characters, always with their length ("abc...efg(len=7)"), and "missing"
// for a blank one, so a line can be matched to a record without spelling out the whole key.
std::string diagnosticId(std::string_view value);

}  // namespace shelvora
