#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/library_cards/card_element.h"

// Fitting a member's name into its text box: the full name first, then with leading words as
// initials, then cut with "...". Characters are user-perceived characters (grapheme clusters), so
// a Bengali conjunct or an Arabic letter with its marks is never split.
namespace shelvora::library_cards {

// What the text layout reports for a text at a width: its height, and whether it needed more
// lines than allowed. The painter's measurer knows the element's style.
struct CardTextLayout {
    double height = 0;
    bool exceededMaxLines = false;
};
// `maxLines` none: no line limit.
using CardTextMeasurer =
    std::function<CardTextLayout(std::string_view text, std::optional<int> maxLines, double maxWidth)>;
using CardTextFits = std::function<bool(std::string_view text)>;

// Whether the element's value holds {{full_name}}, {{member_name}} or {{name}} (blanks allowed
// inside the braces).
bool templateElementUsesMemberName(const CardElement& element);

// Two or more words: the full name, then the first k words as initials for k = 1 .. n - 1.
std::vector<std::string> memberNameCandidates(std::string_view text);
// The text when it fits, else its longest fitting prefix (trailing blanks cut) followed by "...",
// else "...".
std::string fitTrailingName(std::string_view text, const CardTextFits& fits);

// The text a member-name element shows in a box of maxWidth x maxHeight: texts of other elements,
// blank texts, "*" and boxes without room come back unchanged.
std::string fitMemberNameForPreview(const CardElement& element, std::string_view text, double maxHeight,
                                    double maxWidth, const CardTextMeasurer& measure);

}  // namespace shelvora::library_cards
