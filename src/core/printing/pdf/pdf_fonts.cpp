#include "core/printing/pdf/pdf_fonts.h"

#include <QFileInfo>

#include <stdexcept>

#include "core/theme/app_fonts.h"

namespace shelvora::pdf {

namespace {

// Registers the bundled fonts; a missing face throws, the serif one only when it is wanted.
void requireBundledFonts(bool withSerifFallback) {
    const AppFonts::Registration& registration = AppFonts::ensureRegistered();
    for (const QString& failed : registration.failedFiles) {
        const QString name = QFileInfo(failed).fileName();
        if (name != QLatin1String("FreeSerif.ttf") || withSerifFallback) {
            throw std::runtime_error("Unable to load the font " + failed.toStdString());
        }
    }
}

}  // namespace

FontFamilies documentFonts(bool rightToLeft, bool withSerifFallback) {
    requireBundledFonts(withSerifFallback);
    // Inter without its contextual alternates, whose glyphs would not read back as text.
    const QString inter = QStringLiteral("Inter Print");
    const QString bengali = QStringLiteral("Noto Sans Bengali");
    const QString arabic = QStringLiteral("Noto Sans Arabic");
    QStringList families = rightToLeft ? QStringList{arabic, inter, bengali} : QStringList{inter, bengali, arabic};
    if (withSerifFallback) families << QStringLiteral("FreeSerif");
    return {families, families};
}

FontFamilies labelFonts() {
    requireBundledFonts(false);
    const QStringList families{QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans Bengali"),
                               QStringLiteral("Noto Sans Arabic")};
    return {families, families};
}

}  // namespace shelvora::pdf
