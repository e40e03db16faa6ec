#include "core/theme/app_fonts.h"

#include <algorithm>

#include <QDebug>
#include <QDir>
#include <QFontDatabase>

#include "core/theme/app_assets.h"

namespace shelvora::AppFonts {

const QStringList& bundledFontFiles() {
    static const QStringList files{
        QStringLiteral("Inter-Regular.ttf"),           QStringLiteral("Inter-Bold.ttf"),
        QStringLiteral("InterPrint-Regular.otf"),      QStringLiteral("InterPrint-Bold.otf"),
        QStringLiteral("NotoSansBengali-Variable.ttf"), QStringLiteral("NotoSansBengali-Bold.ttf"),
        QStringLiteral("NotoSansArabic-Variable.ttf"),  QStringLiteral("NotoSansArabic-Bold.ttf"),
        QStringLiteral("FreeSerif.ttf"),
        QStringLiteral("LiberationSans-Regular.ttf"),  QStringLiteral("LiberationSans-Bold.ttf"),
        QStringLiteral("LiberationSans-Italic.ttf"),   QStringLiteral("LiberationSans-BoldItalic.ttf"),
    };
    return files;
}

const QStringList& families() {
    // Both spellings of the Noto families: the bundled files register with spaces, other
    // packagings without.
    static const QStringList list{
        QStringLiteral("Inter"),
        QStringLiteral("NotoSansBengali"),
        QStringLiteral("NotoSansArabic"),
        QStringLiteral("Nirmala UI"),
        QStringLiteral("Vrinda"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("Segoe UI"),
        QStringLiteral("Tahoma"),
        QStringLiteral("Arial"),
    };
    return list;
}

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    result.setFamilies(families());
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont scaled(const QFont& base, double factor, int minimumPixels) {
    QFont result = base;
    if (base.pixelSize() > 0) {
        result.setPixelSize(std::max(minimumPixels, qRound(base.pixelSize() * factor)));
    } else if (base.pointSizeF() > 0) {
        result.setPointSizeF(base.pointSizeF() * factor);
    }
    return result;
}

Registration registerFonts(const QString& fontsDirectory) {
    Registration result;
    const QDir dir(fontsDirectory);
    for (const QString& file : bundledFontFiles()) {
        const QString path = dir.filePath(file);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            result.failedFiles << path;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!result.families.contains(family)) result.families << family;
        }
    }
    return result;
}

const Registration& ensureRegistered() {
    static const Registration registration = [] {
        Registration result = registerFonts(AppAssets::path(QStringLiteral("fonts")));
        if (!result.ok()) {
            // The interface still works with the system's fonts; only the look differs.
            qWarning().noquote() << "Bundled fonts not loaded:" << result.failedFiles.join(QStringLiteral(", "));
        }
        return result;
    }();
    return registration;
}

}  // namespace shelvora::AppFonts
