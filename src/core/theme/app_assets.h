#pragma once

#include <QString>

namespace shelvora::AppAssets {

// The "assets" folder beside the executable. Programs run from the build tree (tests, tools) that
// have none beside them use the build's copy.
QString directory();

// `relativePath` (for example "fonts/Inter-Regular.ttf") inside the assets folder.
QString path(const QString& relativePath);

// Makes the images compiled into the UI library (":/shelvora/...": the logo, the theme's icons)
// available. The linker keeps them only when asked for, since they live in a static library.
void ensureResources();

}  // namespace shelvora::AppAssets
