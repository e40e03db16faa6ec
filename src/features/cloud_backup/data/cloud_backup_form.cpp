#include "features/cloud_backup/data/cloud_backup_form.h"

#include "core/api/http_client.h"
#include "core/utils/base64.h"

namespace shelvora {
namespace {

int formHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   formHexDigit(text[i + 1]) >= 0 && formHexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(formHexDigit(text[i + 1]) * 16 + formHexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string encodeFormFields(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += HttpClient::encodeQueryValue(name) + "=" + HttpClient::encodeQueryValue(value);
    }
    return out;
}

FormFields parseFormFields(std::string_view text) {
    FormFields out;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        out.emplace_back(decode(pair.substr(0, equals)),
                         equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1)));
    }
    return out;
}

std::vector<std::string> formValues(const FormFields& fields, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& [key, value] : fields) {
        if (key == name) out.push_back(value);
    }
    return out;
}

std::string base64UrlNoPadding(std::string_view bytes) {
    std::string out = base64Encode(bytes);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return out;
}

}  // namespace shelvora
