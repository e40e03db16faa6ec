#pragma once

#include <QString>

namespace shelvora {

// "<label> must fall from 1900 to 2199." in the screen's language: what a date field says when
// a typed date lies outside the typed-date window (core/utils/typed_date.h).
QString typedDateWindowText(const QString& label);

}  // namespace shelvora
