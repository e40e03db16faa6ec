#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"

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

// The sentence is said in the screen's language and names the field as the screen does: by its
// accessible name, else its place-holder; a field with neither says "This field".
TEST(FieldLimits, TheCutSentenceIsInTheScreensLanguageAndNamesTheFieldAsShown) {
    struct Case {
        const char* language;
        QString accessibleName;
        QString placeholder;
        QString notice;
    };
    const Case cases[] = {
        {"en", QStringLiteral("Reason"), {}, QStringLiteral("Reason cannot exceed 255 characters.")},
        {"en", {}, QStringLiteral("Course or programme"), QStringLiteral("Course or programme cannot exceed 255 characters.")},
        {"en", {}, {}, QStringLiteral("This field cannot exceed 255 characters.")},
        {"ar", QStringLiteral("السبب"), {}, QStringLiteral("لا يمكن أن يتجاوز السبب 255 من الأحرف.")},
        {"bn", {}, {}, QStringLiteral("এই ঘরটি 255 অক্ষরের বেশি হতে পারে না।")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        LocalizationScope::setLanguage(c.language);
        QLineEdit field;
        field.setAccessibleName(c.accessibleName);
        field.setPlaceholderText(c.placeholder);
        field_limits::limitField(&field, TextKind::Name);
        EXPECT_EQ(field_limits::fieldBound(&field), 255u);
        field.insert(QString(300, QLatin1Char('r')));
        EXPECT_EQ(field.text().size(), 255);
        EXPECT_EQ(field_limits::cutNotice(&field), c.notice);
    }
    LocalizationScope::setLanguage("en");
    // A field named in code (English) is named by the caption above it in another language, and
    // by a form row's label.
    QWidget dialog;
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(QStringLiteral("اسم الضيف")));
    auto* name = new QLineEdit;
    column->addWidget(name);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* phone = new QLineEdit;
    form->addRow(QStringLiteral("الهاتف"), phone);
    field_limits::limitField(name, "Guest name", TextKind::Name);
    field_limits::limitField(phone, "Guest phone", TextKind::Phone);
    LocalizationScope::setLanguage("ar");
    name->insert(QString(256, QLatin1Char('n')));
    phone->insert(QString(41, QLatin1Char('1')));
    EXPECT_EQ(field_limits::cutNotice(name), QStringLiteral("لا يمكن أن يتجاوز اسم الضيف 255 من الأحرف."));
    EXPECT_EQ(field_limits::cutNotice(phone), QStringLiteral("لا يمكن أن يتجاوز الهاتف 40 من الأحرف."));
    LocalizationScope::setLanguage("en");
    name->setText(QString());
    name->insert(QString(256, QLatin1Char('n')));
    EXPECT_EQ(field_limits::cutNotice(name), QStringLiteral("Guest name cannot exceed 255 characters."));
    // A search box says the search sentence in Arabic too.
    LocalizationScope::setLanguage("ar");
    QLineEdit search;
    field_limits::limitSearchField(&search);
    search.insert(QString(501, QLatin1Char('s')));
    EXPECT_EQ(field_limits::cutNotice(&search), QStringLiteral("يمكن أن يتكون نص البحث من 500 حرف على الأكثر."));
    LocalizationScope::setLanguage("en");
}

// The card saying a paste was cut sits under the field and moves what follows down: the next
// field's caption stays in sight, whether the field sits in a column, a form or a row with a
// button beside it.
TEST(FieldLimits, TheCutCardSitsUnderTheFieldWithoutCoveringTheNextCaption) {
    enum class Holder { Column, Form, RowInColumn };
    for (const Holder holder : {Holder::Column, Holder::Form, Holder::RowInColumn}) {
        SCOPED_TRACE(static_cast<int>(holder));
        QWidget window;
        window.resize(420, 400);
        auto* column = new QVBoxLayout(&window);
        auto* name = new QLineEdit;
        auto* nextCaption = new QLabel(QStringLiteral("Guest phone"));
        auto* phone = new QLineEdit;
        if (holder == Holder::Form) {
            auto* form = new QFormLayout;
            column->addLayout(form);
            form->addRow(QStringLiteral("Guest name"), name);
            form->addRow(nextCaption, phone);
        } else {
            column->addWidget(new QLabel(QStringLiteral("Guest name")));
            if (holder == Holder::RowInColumn) {
                auto* row = new QHBoxLayout;
                row->addWidget(name, 1);
                row->addWidget(new QPushButton(QStringLiteral("Scan")));
                column->addLayout(row);
            } else {
                column->addWidget(name);
            }
            column->addWidget(nextCaption);
            column->addWidget(phone);
        }
        column->addStretch(1);
        field_limits::limitField(name, "Guest name", TextKind::Name);
        field_limits::limitField(phone, "Guest phone", TextKind::Phone);
        window.show();
        QApplication::processEvents();
        const int captionTop = nextCaption->mapTo(&window, QPoint(0, 0)).y();

        name->insert(QString(300, QLatin1Char('n')));
        QApplication::processEvents();
        auto* card = window.findChild<QLabel*>(QStringLiteral("field-limit-notice"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->text(), QStringLiteral("Guest name cannot exceed 255 characters."));
        const QRect cardArea(card->mapTo(&window, QPoint(0, 0)), card->size());
        const QRect captionArea(nextCaption->mapTo(&window, QPoint(0, 0)), nextCaption->size());
        EXPECT_GE(cardArea.top(), name->mapTo(&window, QPoint(0, name->height())).y());
        EXPECT_FALSE(cardArea.intersects(captionArea));
        EXPECT_GT(captionArea.top(), captionTop);
        // The card names no field: the phone still reads its own caption.
        phone->insert(QString(41, QLatin1Char('1')));
        EXPECT_EQ(field_limits::cutNotice(phone), QStringLiteral("Guest phone cannot exceed 40 characters."));
        // Once hidden the card gives its room back.
        card->hide();
        QApplication::processEvents();
        EXPECT_EQ(nextCaption->mapTo(&window, QPoint(0, 0)).y(), captionTop);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
