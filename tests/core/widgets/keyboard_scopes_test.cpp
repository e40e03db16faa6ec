#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// A page with a field inside the scope and one outside it.
class ShortcutScopeTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        auto* layout = new QVBoxLayout(&_window);
        _page = new QWidget(&_window);
        _inside = new QLineEdit(_page);
        (new QVBoxLayout(_page))->addWidget(_inside);
        _outside = new QLineEdit(&_window);
        layout->addWidget(_page);
        layout->addWidget(_outside);
        _window.show();
        _window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&_window));
    }

    QWidget _window;
    QWidget* _page = nullptr;
    QLineEdit* _inside = nullptr;
    QLineEdit* _outside = nullptr;
    int saves = 0, searches = 0, closes = 0;
};

TEST_F(ShortcutScopeTest, KeysNeedTheirExactModifiersAndTheFocusInside) {
    new KeyboardShortcutScope(_page, {.onSave = [this] { ++saves; }, .onSearch = [this] { ++searches; },
                                      .onClose = [this] { ++closes; }});
    _inside->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int saves, searches, closes;
    };
    const std::vector<Case> cases = {
        {Qt::Key_S, Qt::ControlModifier, 1, 0, 0},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 0},
        {Qt::Key_F, Qt::ControlModifier, 0, 1, 0},
        {Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0, 0, 1},
        {Qt::Key_Escape, Qt::ShiftModifier, 0, 0, 0},
    };
    for (const Case& c : cases) {
        saves = searches = closes = 0;
        QTest::keyClick(_inside, c.key, c.modifiers);
        EXPECT_EQ(saves, c.saves) << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(searches, c.searches) << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(closes, c.closes) << c.key << " " << c.modifiers.toInt();
    }

    saves = 0;
    _outside->setFocus();
    QTest::keyClick(_outside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0) << "focus outside the page";
}

TEST_F(ShortcutScopeTest, AnAbsentActionLeavesItsKeyToOuterHandlers) {
    new KeyboardShortcutScope(_page, {.onClose = [this] { ++closes; }});
    int outerSaves = 0;
    auto* outer = new KeyboardShortcutScope(&_window, {.onSave = [&] { ++outerSaves; }});
    _inside->setFocus();
    QTest::keyClick(_inside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(outerSaves, 1);
    QTest::keyClick(_inside, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    // Held Ctrl+S saves on every repeat.
    QTest::keyPress(_inside, Qt::Key_S, Qt::ControlModifier);
    QTest::simulateEvent(_inside, true, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"), true);
    QTest::keyRelease(_inside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(outerSaves, 3);
    delete outer;
}

// A dialog with a text field; Esc that the scope leaves reaches the dialog's own reject().
class DialogScopeTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        _field = new QLineEdit(&_dialog);
        (new QVBoxLayout(&_dialog))->addWidget(_field);
        _scope = new DialogKeyboardScope(&_dialog, {.onConfirm = [this] { ++confirms; }, .onCancel = [this] { ++cancels; }});
        _dialog.show();
        _dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&_dialog));
        _field->setFocus();
    }

    QDialog _dialog;
    QLineEdit* _field = nullptr;
    DialogKeyboardScope* _scope = nullptr;
    int confirms = 0, cancels = 0;
};

TEST_F(DialogScopeTest, EnterAndKeypadEnterConfirmOnceAndRepeatsAreIgnored) {
    QTest::keyClick(_field, Qt::Key_Return);
    QTest::keyClick(_field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(confirms, 2);
    QTest::keyPress(_field, Qt::Key_Return);
    QTest::simulateEvent(_field, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(_field, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QTest::keyRelease(_field, Qt::Key_Return);
    EXPECT_EQ(confirms, 3);
    QTest::keyClick(_field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(_dialog.isVisible());
}

TEST_F(DialogScopeTest, DisabledActionsPassTheirKeysOn) {
    _scope->setConfirmEnabled(false);
    _scope->setCancelEnabled(false);
    int outerEnters = 0;
    QObject::connect(_field, &QLineEdit::returnPressed, [&] { ++outerEnters; });
    QTest::keyClick(_field, Qt::Key_Return);
    EXPECT_EQ(confirms, 0);
    _scope->setConfirmEnabled(true);
    QTest::keyClick(_field, Qt::Key_Return);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(outerEnters, 2);
    // Esc not taken: the dialog's own close-on-Esc runs.
    QTest::keyClick(_field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(_dialog.isVisible());
}

class TypedConfirmationTest : public testing::UiStateFixture {};

TEST_F(TypedConfirmationTest, ComparisonRule) {
    struct Case {
        const char* input;
        const char* required;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"  Rahim Uddin ", "Rahim Uddin", true},
        {"rahim uddin", "Rahim Uddin", false},
        {"Rahim  Uddin", "Rahim Uddin", false},
        {"ACC-001", "  ACC-001  ", true},
        {"", "   ", true},
        {"", "", true},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedConfirmationDialog::matches(QString::fromUtf8(c.input), QString::fromUtf8(c.required)), c.matches)
            << "'" << c.input << "' vs '" << c.required << "'";
    }
}

TEST_F(TypedConfirmationTest, EnterClosesOnceWithTrueOnlyWhenTheTextMatches) {
    TypedConfirmationDialog dialog({.title = QStringLiteral("Delete member"),
                                    .message = QStringLiteral("Type the member's name."),
                                    .confirmationText = QStringLiteral(" Rahim "),
                                    .confirmLabel = QStringLiteral("Delete"),
                                    .cancelLabel = QStringLiteral("Cancel")});
    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.input()->hasFocus());
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());

    QTest::keyClicks(dialog.input(), QStringLiteral("rahim"));
    QTest::keyClick(dialog.input(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "a wrong text neither confirms nor cancels";
    EXPECT_EQ(finished, 0);

    dialog.input()->setText(QStringLiteral("Rahim  "));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    QTest::keyClick(dialog.input(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.confirmCount(), 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(TypedConfirmationTest, EscCancelsFromTheInputAndABlankRequirementIsMetAtOnce) {
    TypedConfirmationDialog dialog({.title = QStringLiteral("Delete"), .message = QStringLiteral("Sure?"),
                                    .confirmationText = QStringLiteral("  "), .confirmLabel = QStringLiteral("Delete"),
                                    .cancelLabel = QStringLiteral("Cancel"), .inputLabel = QStringLiteral("Code")});
    // A named field carries its label, for the eye and for screen readers.
    auto* fieldLabel = dialog.findChild<QLabel*>(QStringLiteral("typedConfirmationInputLabel"));
    ASSERT_NE(fieldLabel, nullptr);
    EXPECT_EQ(fieldLabel->text(), QStringLiteral("Code"));
    EXPECT_EQ(fieldLabel->buddy(), dialog.input());
    EXPECT_EQ(dialog.input()->accessibleName(), QStringLiteral("Code"));
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    QTest::keyClick(dialog.input(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.confirmCount(), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
