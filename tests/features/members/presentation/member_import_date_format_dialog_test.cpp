#include "features/members/presentation/member_import_date_format_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberImportDateDecision ambiguousDecision() {
    MemberImportDateDecision decision;
    decision.needsDecision = true;
    decision.organizationFormat = "d/m/Y";
    decision.options = memberImportDateCandidates("d/m/Y");
    decision.samples = {{4, "Date of Birth", "05/06/2020"}, {9, "Joined", "07/08/2021"}};
    return decision;
}

QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST(MemberImportDateFormatDialogTest, OffersThePatternsWithExamplesAndAppliesTheChoice) {
    LocalizationScope::setLanguage("en");
    EXPECT_EQ(memberImportDatePatternLabel("d/m/Y"), QStringLiteral("d/m/Y (25/12/2025)"));
    EXPECT_EQ(memberImportDatePatternLabel("m/d/Y"), QStringLiteral("m/d/Y (12/25/2025)"));

    MemberImportDateFormatDialog dialog(ambiguousDecision(), "d/m/Y");
    EXPECT_EQ(dialog.width(), 520);
    EXPECT_EQ(dialog.selected(), QStringLiteral("d/m/Y"));
    EXPECT_EQ(dialog.formatField()->shownText(), QStringLiteral("d/m/Y (25/12/2025)"));
    const QStringList texts = labelTexts(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("Confirm spreadsheet date format")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Organization format: d/m/Y")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Row 4 - Date of Birth")));
    EXPECT_TRUE(texts.contains(QStringLiteral("07/08/2021")));

    dialog.select(QStringLiteral("m/d/Y"));
    EXPECT_EQ(dialog.formatField()->shownText(), QStringLiteral("m/d/Y (12/25/2025)"));
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.answer(), "m/d/Y");
}

TEST(MemberImportDateFormatDialogTest, EscapeLeavesWithoutAPattern) {
    LocalizationScope::setLanguage("en");
    MemberImportDateFormatDialog dialog(ambiguousDecision(), "d/m/Y");
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.answer());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
