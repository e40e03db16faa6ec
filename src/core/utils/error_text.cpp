#include "core/utils/error_text.h"

#include "core/utils/text.h"

namespace shelvora {

std::string withoutErrorKindLabel(std::string_view text) {
    std::string sentence = trim(text);
    for (const std::string_view label : {"Bad state: ", "Exception: ", "FileSystemException: "}) {
        if (sentence.starts_with(label)) sentence = trim(std::string_view(sentence).substr(label.size()));
    }
    return sentence;
}

}  // namespace shelvora
