#pragma once

#include <QString>

#include <string_view>

namespace shelvora {

// "<label> must fall from 1900 to 2199." in the screen's language: what a date field says when
// a typed date lies outside the typed-date window (core/utils/typed_date.h).
QString typedDateWindowText(const QString& label);

// What a date field says of typed text it cannot keep: that sentence when the text reads as a day
// outside the window, else the field's own sentence (`notADay`: blank, or no day in the pattern).
QString typedDateProblemText(const QString& label, std::string_view text, std::string_view pattern,
                             const QString& notADay);
// Whether the text reads as a day in the pattern that lies outside the window.
bool typedDateOutsideWindow(std::string_view text, std::string_view pattern);

}  // namespace shelvora
