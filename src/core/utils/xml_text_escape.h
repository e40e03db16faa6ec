#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// What happens to characters XML 1.0 cannot hold (control codes, malformed UTF-8).
enum class XmlUnfitCharacters { Replace, Drop };

// The text with "&", "<", ">", the double quote and "'" as entities, in that order of concern;
// unfit characters become U+FFFD or are dropped.
std::string escapeXmlText(std::string_view text, XmlUnfitCharacters unfit = XmlUnfitCharacters::Replace);

}  // namespace shelvora
