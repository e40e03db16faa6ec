#include "support/multipart_parts.h"

namespace shelvora::testing {

namespace {

// The value of `parameter="..."` in a Content-Disposition line.
std::optional<std::string> dispositionValue(const std::string& head, const std::string& parameter) {
    const std::string marker = " " + parameter + "=\"";
    const auto at = head.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + marker.size();
    const auto end = head.find('"', start);
    return head.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::vector<MultipartPart> multipartPartsOf(const FakeHttpRequest& request) {
    const std::string type = request.header("Content-Type").value_or("");
    const std::string marker = "boundary=";
    const auto at = type.find(marker);
    if (at == std::string::npos) return {};
    const std::string delimiter = "--" + type.substr(at + marker.size());
    std::vector<MultipartPart> parts;
    std::size_t position = request.body.find(delimiter);
    while (position != std::string::npos) {
        const std::size_t start = position + delimiter.size();
        if (request.body.compare(start, 2, "--") == 0) break;
        const std::size_t next = request.body.find(delimiter, start);
        if (next == std::string::npos) break;
        const std::string part = request.body.substr(start + 2, next - start - 4);  // without CRLFs
        const auto split = part.find("\r\n\r\n");
        MultipartPart parsed;
        parsed.head = part.substr(0, split);
        parsed.content = split == std::string::npos ? std::string() : part.substr(split + 4);
        parsed.name = dispositionValue(parsed.head, "name").value_or("");
        parsed.fileName = dispositionValue(parsed.head, "filename");
        parts.push_back(std::move(parsed));
        position = next;
    }
    return parts;
}

}  // namespace shelvora::testing
