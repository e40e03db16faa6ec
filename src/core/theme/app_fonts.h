#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace shelvora::AppFonts {

// The font files bundled in "assets/fonts", in loading order: Inter regular and bold, then the
// Bengali, Arabic and serif faces that cover what Inter lacks, then Liberation Sans for labels.
const QStringList& bundledFontFiles();

// "Inter" followed by the Bengali and Arabic fallbacks, then common system faces. The interface
// uses the first family that exists and the rest for characters it lacks.
const QStringList& families();

// The interface font: `families()` at `pixelSize` with `weight`.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// `base` `factor` times as large, in the unit it is sized in (the theme sizes fonts in pixels,
// where the point size reads -1); at least `minimumPixels` when sized in pixels.
QFont scaled(const QFont& base, double factor, int minimumPixels = 1);

struct Registration {
    QStringList families;     // family names the registered files provide
    QStringList failedFiles;  // full paths that were missing or unreadable
    bool ok() const { return failedFiles.isEmpty(); }
};

// Adds every bundled font file in `fontsDirectory` to the application's font database.
Registration registerFonts(const QString& fontsDirectory);

// Registers the bundled fonts from the assets folder the first time; later calls answer the
// same result. Needs a QGuiApplication.
const Registration& ensureRegistered();

}  // namespace shelvora::AppFonts
