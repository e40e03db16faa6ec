#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/fake_http_server.h"

namespace shelvora::testing {

// One part of a multipart/form-data body as a fake server received it.
struct MultipartPart {
    std::string head;                     // the part's header lines, without the blank line
    std::string name;                     // the form field's name
    std::optional<std::string> fileName;  // set for a file part
    std::string content;                  // the bytes between the header and the next delimiter
};

// The parts of the request's multipart body, in order; nothing when it has no boundary.
std::vector<MultipartPart> multipartPartsOf(const FakeHttpRequest& request);

}  // namespace shelvora::testing
