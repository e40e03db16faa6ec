#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

#include "features/collection_manager/domain/material_type_configuration_builder.h"

namespace shelvora {

// The line drawings of the material type glyphs at `size` logical pixels.
QPixmap materialTypeGlyphPixmap(material_config::MaterialTypeGlyph glyph, int size, const QColor& colour);
// A plus: adding a field or a category.
QIcon materialPlusIcon(int size, const QColor& colour);
// The icon of an icon key (or of a material key when a type has no icon key).
QIcon materialTypeIcon(std::string_view iconKey, int size, const QColor& colour);

}  // namespace shelvora
