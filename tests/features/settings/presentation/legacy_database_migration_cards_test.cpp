#include "features/settings/presentation/legacy_database_migration_cards.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/localization/legacy_migration_texts.h"
#include "core/widgets/localization_scope.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using legacy_migration::LegacyMigrationMessage;
using legacy_migration::LegacyMigrationSeverity;

QStringList textsOf(const QWidget& root, const QString& name) {
    QStringList found;
    for (const auto* label : root.findChildren<QLabel*>(name)) found << label->text();
    return found;
}

// A hostile file's thousands of findings: the card lists the gravest 50 (a fatal one found last
// among them) and counts the rest, which the report holds, in the page's language.
TEST(LegacyMigrationSessionCardTest, ListsTheGravestFindingsAndCountsTheRest) {
    legacy_migration::LegacyMigrationSession session;
    session.sourceFileName = "hostile.db";
    for (int i = 0; i < 1200; ++i) {
        LegacyMigrationMessage message;
        message.code = "w" + std::to_string(i);
        message.message = "Warning " + std::to_string(i);
        session.messages.push_back(message);
    }
    session.messages.back().severity = LegacyMigrationSeverity::fatal;
    session.messages.back().message = "The file cannot be migrated.";
    struct Case {
        const char* language;
        QString more;
    };
    for (const auto& c : std::vector<Case>{{"en", QStringLiteral("1150 more findings are in the migration report.")},
                                           {"ar", QStringLiteral("1150 ملاحظة أخرى في تقرير الترحيل.")}}) {
        LocalizationScope::setLanguage(c.language);
        const auto& texts = legacyMigrationTexts(LocalizationScope::current().language());
        LegacyMigrationSessionCard card(texts, session);
        const auto findings = textsOf(card, QStringLiteral("legacyMigrationFinding"));
        ASSERT_EQ(findings.size(), 50) << c.language;
        EXPECT_EQ(findings.front(), QStringLiteral("The file cannot be migrated.")) << c.language;
        EXPECT_EQ(findings[1], QStringLiteral("Warning 0")) << c.language;
        EXPECT_EQ(textsOf(card, QStringLiteral("legacyMigrationMoreFindings")), QStringList{c.more}) << c.language;
    }
    LocalizationScope::setLanguage("en");
}

// The analysis stores English sentences; the card reads each finding from its code and count in
// the page's language, and shows one count of what needs attention once the preview gives its own.
TEST(LegacyMigrationSessionCardTest, FindingsReadInThePagesLanguageWithOneAttentionLine) {
    legacy_migration::LegacyMigrationSession session;
    session.sourceFileName = "old.db";
    LegacyMigrationMessage counted;
    counted.code = "legacy_blank_titles";
    counted.message = "3 physical items have no title and will use a clearly marked fallback catalogue record.";
    counted.details = {{"count", 3}};
    LegacyMigrationMessage unknown;
    unknown.code = "legacy_finding_from_a_newer_analysis";
    unknown.message = "Stored sentence.";
    session.messages = {counted, unknown};
    legacy_migration::LegacyMigrationPreview preview;
    preview.targetIsFresh = true;
    preview.warningCount = 7;
    struct Case {
        const char* language;
        QString first;
    };
    for (const auto& c : std::vector<Case>{
             {"en", QString::fromStdString(counted.message)},
             {"ar", QStringLiteral("عدد النسخ المادية التي ليس لها عنوان: 3. ستستخدم سجل فهرسة بديلًا مميزًا بوضوح.")}}) {
        SCOPED_TRACE(c.language);
        LocalizationScope::setLanguage(c.language);
        const auto& texts = legacyMigrationTexts(LocalizationScope::current().language());
        LegacyMigrationSessionCard analysed(texts, session);
        EXPECT_EQ(textsOf(analysed, QStringLiteral("legacyMigrationFinding")),
                  (QStringList{c.first, QStringLiteral("Stored sentence.")}));
        EXPECT_EQ(textsOf(analysed, QStringLiteral("legacyMigrationAttention")).size(), 1);
        LegacyMigrationSessionCard previewed(texts, session, preview);
        EXPECT_TRUE(textsOf(previewed, QStringLiteral("legacyMigrationAttention")).isEmpty());
        EXPECT_EQ(textsOf(previewed, QStringLiteral("legacyMigrationPreviewWarnings")),
                  QStringList{QString::fromUtf8(texts.needAttention.data(), static_cast<int>(texts.needAttention.size()))
                                  .arg(7)});
    }
    LocalizationScope::setLanguage("en");
}

// The toggle's mark is drawn by the page, not the style: it points along the reading direction
// while closed (the other way in right to left) and down once open.
TEST(LegacyMigrationDetailsTest, TheTogglesMarkFollowsTheReadingDirection) {
    LocalizationScope::setLanguage("en");
    const auto& texts = legacyMigrationTexts(LocalizationScope::current().language());
    const auto markOf = [&](Qt::LayoutDirection direction, bool open) {
        QWidget host;
        host.setLayoutDirection(direction);
        auto* details = new LegacyMigrationDetails(texts, legacy_migration::Json::object(), &host);
        auto* toggle = details->findChild<QToolButton*>(QStringLiteral("legacyMigrationDetailsToggle"));
        toggle->setChecked(open);
        EXPECT_EQ(toggle->arrowType(), Qt::NoArrow);
        return toggle->icon().pixmap(14, 14).toImage();
    };
    const QImage leftToRight = markOf(Qt::LeftToRight, false);
    const QImage rightToLeft = markOf(Qt::RightToLeft, false);
    ASSERT_FALSE(leftToRight.isNull());
    ASSERT_FALSE(rightToLeft.isNull());
    EXPECT_NE(leftToRight, rightToLeft);
    EXPECT_NE(markOf(Qt::RightToLeft, true), rightToLeft);
}

TEST(LegacyMigrationDetailsTest, TheDetailsArePlainTextFilledWhenOpened) {
    LocalizationScope::setLanguage("en");
    const auto& texts = legacyMigrationTexts(LocalizationScope::current().language());
    const legacy_migration::Json validation = {{"note", "<b>not markup</b>"}, {"rows", 3}};
    LegacyMigrationDetails details(texts, validation);
    auto* body = details.findChild<QPlainTextEdit*>(QStringLiteral("legacyMigrationDetailsText"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->toPlainText().isEmpty());
    details.findChild<QToolButton*>(QStringLiteral("legacyMigrationDetailsToggle"))->setChecked(true);
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("\"<b>not markup</b>\"")));
    EXPECT_TRUE(body->isReadOnly());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
