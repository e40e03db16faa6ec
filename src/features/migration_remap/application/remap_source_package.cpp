#include "features/migration_remap/application/remap_source_package.h"

#include <fstream>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

namespace {

[[noreturn]] void invalidPackage() { throw MigrationRemapException("invalid_source_package"); }

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The decoder builds nested values by recursion; a line of deeply nested brackets is refused
// before it is decoded.
void checkNesting(std::string_view line) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > RemapSourcePackage::kMaxNesting) invalidPackage();
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

// One line: skipped when blank, else decoded as a JSON object.
bool emitLine(std::string& line, const RemapSourcePackage::ObjectSink& sink) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isSpace(static_cast<unsigned char>(line[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(line[end - 1]))) --end;
    if (begin == end) return true;
    const std::string_view text(line.data() + begin, end - begin);
    checkNesting(text);
    auto object = nlohmann::ordered_json::parse(text);
    if (!object.is_object()) invalidPackage();
    return sink(std::move(object));
}

std::string packageTextForm(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

const nlohmann::ordered_json& mapOf(const nlohmann::ordered_json& value) {
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    return value.is_object() ? value : empty;
}

bool isBlank(const std::string& text) {
    for (const char c : text) {
        if (!isSpace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

[[noreturn]] void unavailable() { throw MigrationRemapException("source_mapping_value_unavailable"); }

}  // namespace

void RemapSourcePackage::read(const std::filesystem::path& path, const ObjectSink& sink) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("The remap source package could not be opened.");
    std::string line;
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof buffer);
        const std::streamsize got = file.gcount();
        if (got <= 0) break;
        std::size_t start = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            if (buffer[i] != '\n') continue;
            if (line.size() + (i - start) > kMaxLineBytes) invalidPackage();
            line.append(buffer + start, i - start);
            start = i + 1;
            const bool more = emitLine(line, sink);
            line.clear();
            if (!more) return;
        }
        const std::size_t rest = static_cast<std::size_t>(got) - start;
        if (line.size() + rest > kMaxLineBytes) invalidPackage();
        line.append(buffer + start, rest);
    }
    if (file.bad()) throw std::runtime_error("The remap source package could not be read.");
    emitLine(line, sink);
}

RemapSourcePackage::Json RemapSourcePackage::readHeader(const std::filesystem::path& path) {
    Json header;
    bool found = false;
    read(path, [&](Json&& object) {
        header = std::move(object);
        found = true;
        return false;
    });
    if (!found) invalidPackage();
    return header;
}

void RemapSourcePackage::validateHeader(const Json& header) {
    if (!header.is_object()) invalidPackage();
    if (header.value("format", Json()) != kFormat) invalidPackage();
    const std::string fingerprint = packageTextForm(header.value("source_fingerprint", Json()));
    if (!text_shape::isHexDigits(fingerprint, 64)) invalidPackage();
    const Json run = mapOf(header.value("legacy_run", Json()));
    if (run.value("status", Json()) != "completed" || packageTextForm(run.value("id", Json())).empty() ||
        packageTextForm(run.value("source_fingerprint", Json())) != fingerprint) {
        invalidPackage();
    }
    const Json count = header.value("record_count", Json());
    if (!count.is_number_integer() || (count.is_number_unsigned() ? count.get<std::uint64_t>() == 0 : count.get<std::int64_t>() <= 0)) {
        invalidPackage();
    }
    const Json mappings = header.value("field_mappings", Json());
    if (!mappings.is_array() || mappings.size() > kMaxFieldMappings) invalidPackage();
}

RemapSourcePackage::Json RemapSourcePackage::mapSourceRecord(const Json& record, const Json& choices) {
    if (!record.is_object() || !choices.is_object()) return record;
    const std::string group = packageTextForm(record.value("source_table", Json())) + ":" +
                              packageTextForm(record.value("target_table", Json()));
    const auto chosen = choices.find(group);
    if (chosen == choices.end() || !chosen->is_object() || chosen->empty()) return record;
    const Json raw = mapOf(record.value("raw_source_values", Json()));
    const Json normalized = mapOf(record.value("normalized_source_values", Json()));
    Json values = mapOf(record.value("source_values", Json()));
    Json fields = mapOf(record.value("source_fields", Json()));
    for (const auto& [field, columnValue] : chosen->items()) {
        const std::string column = packageTextForm(columnValue);
        const auto found = raw.find(column);
        if (found == raw.end()) unavailable();
        const Json& value = *found;
        if (!(value.is_null() || value.is_string() || value.is_number() || value.is_boolean())) unavailable();
        Json mapped;
        const Json byColumn = mapOf(normalized.value(field, Json()));
        if (byColumn.contains(column)) {
            const Json& normal = byColumn.at(column);
            if (normal.is_null() || isBlank(packageTextForm(normal))) unavailable();
            mapped = normal;
        } else if (value.is_null()) {
            mapped = nullptr;
        } else if (field == "email") {
            const std::string text = toLowerUnicode(trim(packageTextForm(value)));
            if (text.empty()) {
                mapped = nullptr;
            } else {
                if (!text_shape::isEmailShape(text)) unavailable();
                mapped = text;
            }
        } else if (field == "phone") {
            std::string digits;
            for (const char c : trim(packageTextForm(value))) {
                if ((c >= '0' && c <= '9') || c == '+') digits.push_back(c);
            }
            mapped = digits.empty() ? Json(nullptr) : Json(digits);
        } else {
            mapped = packageTextForm(value);
        }
        values[field] = std::move(mapped);
        fields[field] = column;
    }
    Json result = record;
    result["source_values"] = std::move(values);
    result["source_fields"] = std::move(fields);
    return result;
}

}  // namespace shelvora
