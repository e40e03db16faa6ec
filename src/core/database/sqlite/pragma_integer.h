#pragma once

#include <cstdint>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// The whole number a pragma answers (the cipher answers some, such as "page_size", as text);
// 0 when it answers nothing or no number.
std::int64_t pragmaInteger(Connection& db, std::string_view pragma);

}  // namespace shelvora::sqlite
