#include "core/theme/app_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "core/theme/app_assets.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The glyph runs `text` is drawn with in `font`, after Qt's fallback has picked a face for each
// script.
QList<QGlyphRun> shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

TEST(AppFontsTest, BundledFontsLieInTheAssetsFolderAndRegister) {
    const QString folder = AppAssets::path(QStringLiteral("fonts"));
    for (const QString& file : AppFonts::bundledFontFiles()) {
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(file)).isFile()) << file.toStdString();
    }

    const AppFonts::Registration registration = AppFonts::registerFonts(folder);
    EXPECT_TRUE(registration.ok()) << registration.failedFiles.join(QStringLiteral(", ")).toStdString();
    for (const char* family : {"Inter", "Inter Print", "Noto Sans Bengali", "Noto Sans Arabic", "FreeSerif"}) {
        EXPECT_TRUE(registration.families.contains(QString::fromLatin1(family))) << family;
    }
    EXPECT_TRUE(QFontDatabase::writingSystems(QStringLiteral("Noto Sans Bengali")).contains(QFontDatabase::Bengali));
    EXPECT_TRUE(QFontDatabase::writingSystems(QStringLiteral("Noto Sans Arabic")).contains(QFontDatabase::Arabic));

    // Registering once per process is enough; the start-up call answers the same result.
    EXPECT_TRUE(AppFonts::ensureRegistered().ok());
    EXPECT_EQ(&AppFonts::ensureRegistered(), &AppFonts::ensureRegistered());
}

TEST(AppFontsTest, MissingFolderReportsEveryFile) {
    QTemporaryDir empty;
    const AppFonts::Registration registration = AppFonts::registerFonts(empty.path());
    EXPECT_FALSE(registration.ok());
    EXPECT_EQ(registration.failedFiles.size(), AppFonts::bundledFontFiles().size());
    EXPECT_TRUE(registration.families.isEmpty());
}

TEST(AppFontsTest, EachScriptIsDrawnByAFaceThatCoversIt) {
    AppFonts::ensureRegistered();
    struct Case {
        const char* name;
        QString text;
        QFontDatabase::WritingSystem system;
    };
    // Single words: the spaces between words may come from Inter.
    const Case cases[] = {
        {"latin", QStringLiteral("Library"), QFontDatabase::Latin},
        {"bengali", QStringLiteral("গ্রন্থাগার"), QFontDatabase::Bengali},
        {"arabic", QStringLiteral("المكتبة"), QFontDatabase::Arabic},
    };
    for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (weight == QFont::Bold ? " bold" : ""));
            const QList<QGlyphRun> runs = shape(each.text, AppFonts::font(14, weight));
            ASSERT_FALSE(runs.isEmpty());
            for (const QGlyphRun& run : runs) {
                const QRawFont face = run.rawFont();
                const QString family = face.familyName();
                EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(each.system)) << family.toStdString();
                for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << "missing glyph in " << family.toStdString();
            }
        }
    }
    // Mixed sentences lose no character either.
    for (const QString& sentence : {QStringLiteral("Shelvora: বই ধার নেওয়া হয়েছে / تمت استعارة الكتاب")}) {
        for (const QGlyphRun& run : shape(sentence, AppFonts::font(14))) {
            for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
        }
    }
    // Latin text stays in Inter, the first family.
    EXPECT_EQ(shape(QStringLiteral("Members"), AppFonts::font(14)).first().rawFont().familyName(), QStringLiteral("Inter"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
