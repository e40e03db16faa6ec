#include "core/database/sqlite/sqlite_value_order.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace shelvora::sqlite {

namespace {

// NULL, numbers, texts, blobs.
int classOf(const Value::Storage& value) {
    switch (value.index()) {
        case 0: return 0;
        case 1:
        case 2: return 1;
        case 3: return 2;
        default: return 3;
    }
}

template <typename T>
int sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer against a real as SQLite compares them: exactly, without rounding the integer.
int compareIntegerToReal(std::int64_t i, double r) {
    if (r < -9223372036854775808.0) return 1;
    if (r >= 9223372036854775808.0) return -1;
    const auto truncated = static_cast<std::int64_t>(r);
    if (i != truncated) return sign(i, truncated);
    return sign(static_cast<double>(i), r);
}

int compareNumbers(const Value::Storage& a, const Value::Storage& b) {
    const auto* ai = std::get_if<std::int64_t>(&a);
    const auto* bi = std::get_if<std::int64_t>(&b);
    if (ai && bi) return sign(*ai, *bi);
    if (!ai && !bi) return sign(std::get<double>(a), std::get<double>(b));
    if (ai) return compareIntegerToReal(*ai, std::get<double>(b));
    return -compareIntegerToReal(*bi, std::get<double>(a));
}

int compareBytes(const std::string& a, const std::string& b, Collation collation) {
    const std::size_t common = std::min(a.size(), b.size());
    int order = 0;
    if (common > 0) {
        order = collation == Collation::NoCase ? sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(common))
                                               : std::memcmp(a.data(), b.data(), common);
    }
    if (order != 0) return order < 0 ? -1 : 1;
    return sign(a.size(), b.size());
}

}  // namespace

int compareForOrder(const Value& a, const Value& b, Collation collation) {
    const auto& left = a.storage();
    const auto& right = b.storage();
    const int leftClass = classOf(left);
    const int rightClass = classOf(right);
    if (leftClass != rightClass) return sign(leftClass, rightClass);
    switch (leftClass) {
        case 0: return 0;
        case 1: return compareNumbers(left, right);
        case 2: return compareBytes(std::get<std::string>(left), std::get<std::string>(right), collation);
        default: return compareBytes(std::get<Blob>(left).bytes, std::get<Blob>(right).bytes, Collation::Binary);
    }
}

}  // namespace shelvora::sqlite
