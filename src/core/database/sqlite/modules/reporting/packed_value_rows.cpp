#include "core/database/sqlite/modules/reporting/packed_value_rows.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <variant>

namespace shelvora::ReportRunner {

namespace {

enum class PackedKind : char { null, integer, real, text, blob };

template <typename T>
void appendPlain(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T readPlain(const std::string& bytes, std::size_t& at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

void appendSized(std::string& bytes, const char* data, std::size_t size) {
    appendPlain(bytes, static_cast<std::uint64_t>(size));
    bytes.append(data, size);
}

}  // namespace

std::size_t PackedValueRows::append(const std::vector<sqlite::Value>& values) {
    _starts.push_back(_bytes.size());
    _counts.push_back(values.size());
    for (const auto& value : values) {
        const auto& storage = value.storage();
        if (const auto* number = std::get_if<std::int64_t>(&storage)) {
            _bytes.push_back(static_cast<char>(PackedKind::integer));
            appendPlain(_bytes, *number);
        } else if (const auto* real = std::get_if<double>(&storage)) {
            _bytes.push_back(static_cast<char>(PackedKind::real));
            appendPlain(_bytes, *real);
        } else if (const auto* text = std::get_if<std::string>(&storage)) {
            _bytes.push_back(static_cast<char>(PackedKind::text));
            appendSized(_bytes, text->data(), text->size());
        } else if (const auto* blob = std::get_if<sqlite::Blob>(&storage)) {
            _bytes.push_back(static_cast<char>(PackedKind::blob));
            appendSized(_bytes, blob->bytes.data(), blob->bytes.size());
        } else {
            _bytes.push_back(static_cast<char>(PackedKind::null));
        }
    }
    return _starts.size() - 1;
}

void PackedValueRows::read(std::size_t index, std::vector<sqlite::Value>& values) const {
    if (index >= _starts.size()) throw std::out_of_range("No such packed row.");
    values.resize(_counts[index]);
    std::size_t at = _starts[index];
    for (auto& value : values) {
        const auto kind = static_cast<PackedKind>(_bytes[at++]);
        switch (kind) {
            case PackedKind::integer:
                value = sqlite::Value(static_cast<long long>(readPlain<std::int64_t>(_bytes, at)));
                break;
            case PackedKind::real:
                value = sqlite::Value(readPlain<double>(_bytes, at));
                break;
            case PackedKind::text: {
                const auto size = static_cast<std::size_t>(readPlain<std::uint64_t>(_bytes, at));
                value = sqlite::Value(std::string(_bytes.data() + at, size));
                at += size;
                break;
            }
            case PackedKind::blob: {
                const auto size = static_cast<std::size_t>(readPlain<std::uint64_t>(_bytes, at));
                value = sqlite::Value(sqlite::Blob{std::string(_bytes.data() + at, size)});
                at += size;
                break;
            }
            case PackedKind::null:
                value = sqlite::Value();
                break;
        }
    }
}

}  // namespace shelvora::ReportRunner
