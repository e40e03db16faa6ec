#include "features/settings/presentation/legacy_database_migration_cards.h"

#include <QLabel>
#include <QPlainTextEdit>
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
