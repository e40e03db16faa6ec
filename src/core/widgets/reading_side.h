#pragma once

#include <Qt>

namespace shelvora {

// A label aligns by its own text's direction, so a Latin name or number in an Arabic screen would
// start at the left. This alignment starts every text on the interface's reading side instead.
Qt::Alignment readingSideAlignment(Qt::Alignment vertical = Qt::AlignVCenter);

}  // namespace shelvora
