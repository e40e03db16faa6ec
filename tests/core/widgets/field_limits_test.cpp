#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "core/widgets/field_limits.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using field_bounds::TextKind;

TEST(FieldLimits, APasteOverTheBoundIsCutThereInCharactersAndTheFieldSaysSo) {
    QLineEdit name;
    field_limits::limitField(&name, "Guest name", TextKind::Name);
    // 255 Bengali letters fit; Qt's own limit would count the same in UTF-16 units.
    const QString bengali(QChar(0x0995));
    name.insert(bengali.repeated(255));
    EXPECT_EQ(name.text().size(), 255);
    EXPECT_TRUE(field_limits::cutNotice(&name).isEmpty());
    name.insert(QStringLiteral("x"));
    EXPECT_EQ(name.text(), bengali.repeated(255));
    EXPECT_EQ(field_limits::cutNotice(&name), QStringLiteral("Guest name cannot exceed 255 characters."));

    // A character outside the basic plane counts once and is never split.
    QLineEdit phone;
    field_limits::limitField(&phone, "Guest phone", TextKind::Phone);
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    phone.insert(emoji.repeated(41));
    EXPECT_EQ(phone.text(), emoji.repeated(40));

    // A megabyte pasted into notes keeps the first 20,000 characters.
    QPlainTextEdit notes;
    field_limits::limitField(&notes, "Notes", TextKind::Notes);
    notes.insertPlainText(QString(1'000'000, QLatin1Char('n')));
    EXPECT_EQ(notes.toPlainText().size(), 20000);
    EXPECT_EQ(field_limits::cutNotice(&notes), QStringLiteral("Notes cannot exceed 20,000 characters."));
}

TEST(FieldLimits, ASearchBoxKeepsFiveHundredCharactersAndSaysTheSearchSentence) {
    QLineEdit search;
    field_limits::limitSearchField(&search);
    search.insert(QString(500, QLatin1Char('s')));
    EXPECT_TRUE(field_limits::cutNotice(&search).isEmpty());
    search.selectAll();
    search.insert(QString(60000, QLatin1Char('s')));
    EXPECT_EQ(search.text().size(), 500);
    EXPECT_EQ(field_limits::cutNotice(&search), QStringLiteral("Search text can be at most 500 characters."));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
