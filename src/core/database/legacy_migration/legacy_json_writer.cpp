#include "core/database/legacy_migration/legacy_json_writer.h"

#include <charconv>

namespace shelvora::legacy_migration {

namespace {

void appendWithLibrary(std::string& out, const Json& value) {
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out), ' ',
                                                  Json::error_handler_t::replace);
    serializer.dump(value, false, false, 0);
}

}  // namespace

void appendLegacyJsonString(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // UTF-8 is checked and, where invalid, replaced by the library's writer.
            appendWithLibrary(out, Json(std::string(text)));
            return;
        }
    }
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default: {
                static const char* const hex = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(escaped, sizeof escaped);
            }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void appendLegacyJson(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out.append("null"); return;
        case Json::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); return;
        case Json::value_t::string: appendLegacyJsonString(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            char digits[24];
            const auto written = value.is_number_unsigned()
                                     ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>())
                                     : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
            out.append(digits, written.ptr);
            return;
        }
        case Json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, field] : value.items()) {
                if (!first) out.push_back(',');
                first = false;
                appendLegacyJsonString(out, key);
                out.push_back(':');
                appendLegacyJson(out, field);
            }
            out.push_back('}');
            return;
        }
        case Json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : value) {
                if (!first) out.push_back(',');
                first = false;
                appendLegacyJson(out, item);
            }
            out.push_back(']');
            return;
        }
        default: appendWithLibrary(out, value); return;
    }
}

std::string legacyJsonText(const Json& value) {
    std::string out;
    appendLegacyJson(out, value);
    return out;
}

}  // namespace shelvora::legacy_migration

namespace shelvora::legacy_migration {

Json legacyObjectWithRoom(std::size_t fields) {
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(fields);
    return object;
}

}  // namespace shelvora::legacy_migration
