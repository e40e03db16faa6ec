#include "features/settings/domain/public_page_state.h"

#include "core/utils/text.h"

namespace shelvora::public_page {
namespace {

bool isColourKey(std::string_view key) { return key == "primary_color" || key == "accent_color"; }

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

Map deepCopy(const Map& value) { return Map::parse(value.dump()); }

std::string textAt(const Map& draft, std::string_view section, std::string_view key) {
    if (!draft.is_object()) return {};
    const auto part = draft.find(std::string(section));
    if (part == draft.end() || !part->is_object()) return {};
    const auto value = part->find(std::string(key));
    if (value == part->end() || value->is_null()) return {};
    return value->is_string() ? value->get<std::string>() : value->dump();
}

Map withValue(const Map& draft, std::string_view section, std::string_view key, Map value) {
    Map next = draft.is_object() ? deepCopy(draft) : Map::object();
    Map& part = next[std::string(section)];
    if (!part.is_object()) part = Map::object();
    if (isColourKey(key) && value.is_string()) value = upperAscii(value.get<std::string>());
    part[std::string(key)] = std::move(value);
    return next;
}

bool indexable(const Map& draft) {
    if (!draft.is_object() || !draft.contains("seo") || !draft["seo"].is_object()) return false;
    const Map& value = draft["seo"].value("indexable", Map());
    return value.is_boolean() && value.get<bool>();
}

bool changed(const Map& draft, const Map& baseline) { return draft.dump() != baseline.dump(); }

bool isOpenablePublicUrl(std::string_view address) {
    const std::string text = trim(address);
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos || toLowerAscii(text.substr(0, schemeEnd)) != "https") return false;
    std::size_t hostEnd = schemeEnd + 3;
    while (hostEnd < text.size() && text[hostEnd] != '/' && text[hostEnd] != '?' && text[hostEnd] != '#') {
        const unsigned char c = static_cast<unsigned char>(text[hostEnd]);
        if (c <= 0x20 || c == 0x7F) return false;
        ++hostEnd;
    }
    std::string_view host = std::string_view(text).substr(schemeEnd + 3, hostEnd - schemeEnd - 3);
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (const auto colon = host.rfind(':'); colon != std::string_view::npos && host.find(']') == std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return !host.empty();
}

long long revisionOf(const Map& record) {
    if (!record.is_object()) return 0;
    const Map& revision = record.value("revision", Map());
    if (revision.is_number_integer()) return revision.get<long long>();
    if (revision.is_string()) {
        try {
            return std::stoll(revision.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::string publicUrlOf(const Map& record) {
    if (!record.is_object()) return {};
    const Map& address = record.value("public_url", Map());
    return address.is_string() ? trim(address.get<std::string>()) : std::string();
}

}  // namespace shelvora::public_page
