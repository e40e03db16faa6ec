#pragma once

#include "core/printing/pdf/pdf_surface.h"

namespace shelvora::pdf {

// The bundled fonts of printed documents (Inter Print, a copy of Inter without contextual
// alternates, then Noto Sans Bengali and Noto Sans Arabic for what Inter lacks; FreeSerif last where
// asked). Right-to-left documents put the Arabic face first
// for regular and bold text alike. Throws when a bundled font file could not be loaded, since a
// document in a system font could print Bengali or Arabic text as empty boxes.
FontFamilies documentFonts(bool rightToLeft, bool withSerifFallback);

// The faces of label sheets: Liberation Sans (Helvetica's metrics, so label text keeps the width
// templates were designed for), then the Bengali and Arabic fallbacks.
FontFamilies labelFonts();

}  // namespace shelvora::pdf
