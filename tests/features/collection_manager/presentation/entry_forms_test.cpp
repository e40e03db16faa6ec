#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/ui_timer.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "features/collection_manager/presentation/entry_forms/image_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/isbn_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/item_camera_dialog.h"
#include "features/collection_manager/presentation/entry_forms/required_field_navigator.h"
#include "support/fake_camera.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json textField(const char* key, const char* type = "Text", bool required = false) {
    return {{"key", key}, {"label", key}, {"type", type}, {"required", required}};
}

class EntryFormsTest : public testing::UiStateFixture {};

// -- Controlled text field -------------------------------------------------------------------

TEST_F(EntryFormsTest, FastTypingWhileTheFormRebuildsLosesNoCharacter) {
    QString formValue;
    ControlledEntryTextField* field = nullptr;
    ControlledEntryTextField::Options options;
    options.label = "Title";
    // The form hands back every value at once, as a rebuild of the host would.
    options.onChanged = [&](const QString& text) {
        formValue = text;
        field->setValue(formValue);
    };
    field = new ControlledEntryTextField(options, QString());
    std::unique_ptr<QWidget> owner(field);
    field->show();
    QTest::keyClicks(field->focusTarget(), "Cataloguing");
    EXPECT_EQ(field->text(), "Cataloguing");
    EXPECT_EQ(formValue, "Cataloguing");
    QTest::keyClick(field->focusTarget(), Qt::Key_Left);
    QTest::keyClicks(field->focusTarget(), "x");
    EXPECT_EQ(field->text(), "Cataloguinxg");  // the caret stayed where the user put it

    // A value the form changes on its own shows at once, with the caret at its end.
    field->setValue("Found by lookup");
    EXPECT_EQ(field->text(), "Found by lookup");
    EXPECT_EQ(static_cast<QLineEdit*>(field->focusTarget())->cursorPosition(), 15);
}

TEST_F(EntryFormsTest, DateFieldsAreShownInThePatternAndPickedNeverTyped) {
    std::vector<std::pair<QDate, QDate>> opened;  // initial date, then answered date
    std::optional<QDate> answer = QDate(2024, 3, 7);
    ControlledEntryTextField::setDatePickerForTesting([&](QWidget*, QDate first, QDate initial, QDate last) {
        EXPECT_EQ(first, QDate(1800, 1, 1));
        EXPECT_EQ(last, QDate(2300, 1, 1));
        opened.emplace_back(initial, answer.value_or(QDate()));
        return answer;
    });
    QStringList changes;
    ControlledEntryTextField::Options options;
    options.type = "Date";
    options.onChanged = [&](const QString& value) { changes << value; };
    ControlledEntryTextField field(options, "2024-03-05");
    EXPECT_EQ(field.text(), "05/03/2024");
    // The calendar mark is drawn: the interface fonts have no emoji, so a glyph showed as a box.
    auto* calendar = field.findChild<QLabel*>("entryDateIcon");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->text().isEmpty());
    EXPECT_FALSE(calendar->pixmap().isNull());
    QTest::keyClicks(field.focusTarget(), "99");
    EXPECT_EQ(field.text(), "05/03/2024");
    field.pickDate();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QDate(2024, 3, 5));
    EXPECT_EQ(changes, QStringList{"2024-03-07"});
    EXPECT_EQ(field.text(), "07/03/2024");

    // An impossible stored date is shown unchanged and the picker opens on today; cancelling
    // changes nothing.
    answer.reset();
    ControlledEntryTextField odd(options, "2024-13-45");
    EXPECT_EQ(odd.text(), "2024-13-45");
    odd.pickDate();
    EXPECT_EQ(opened.back().first, QDate::currentDate());
    EXPECT_EQ(odd.text(), "2024-13-45");
    EXPECT_EQ(changes.size(), 1);

    // A date outside the range opens on the nearest end and stays until a pick.
    ControlledEntryTextField early(options, "1750-06-01");
    early.pickDate();
    EXPECT_EQ(opened.back().first, QDate(1800, 1, 1));
    EXPECT_EQ(early.text(), "01/06/1750");

    options.readOnly = true;
    ControlledEntryTextField locked(options, "2024-03-05");
    const auto before = opened.size();
    locked.pickDate();
    EXPECT_EQ(opened.size(), before);
    ControlledEntryTextField::setDatePickerForTesting({});
}

TEST_F(EntryFormsTest, DigitsOnlyKeepsTheDigitsOfWhatIsTypedOrPasted) {
    QString value;
    ControlledEntryTextField::Options options;
    options.digitsOnly = true;
    options.onChanged = [&](const QString& text) { value = text; };
    ControlledEntryTextField field(options, QString());
    QTest::keyClicks(field.focusTarget(), "12a3");
    EXPECT_EQ(field.text(), "123");
    EXPECT_EQ(value, "123");
}

// -- ISBN field --------------------------------------------------------------------------------

TEST_F(EntryFormsTest, IsbnFieldCommitsAfterThePauseAndIgnoresTheFormMeanwhile) {
    ManualUiTimeSource time;
    std::vector<Json> commits;
    QStringList searches;
    IsbnEntryField::Options options;
    options.label = "ISBN";
    options.onChanged = [&](const Json& value) { commits.push_back(value); };
    options.onSearch = [&](const QString& text) { searches << text; };
    IsbnEntryField field(options, Json{{"input", ""}, {"isbn13", "9780306406157"}});
    EXPECT_EQ(field.text(), "9780306406157");

    field.lineEdit()->clear();
    QTest::keyClicks(field.lineEdit(), "0-306-40615-2");
    EXPECT_TRUE(field.commitPending());
    EXPECT_TRUE(commits.empty());
    EXPECT_FALSE(field.badge()->isHidden());
    EXPECT_EQ(field.isbn13Preview(), "9780306406157");
    field.setValue(Json("something old"));  // ignored while a commit is pending
    EXPECT_EQ(field.text(), "0-306-40615-2");

    time.advance(IsbnEntryField::kCommitDelayMs);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0]["version"], "10");
    field.setValue(commits[0]);  // the form hands back the clean form
    EXPECT_EQ(field.text(), "0306406152");

    field.lineEdit()->clear();
    QTest::keyClicks(field.lineEdit(), "978-0-306-40615-8");
    EXPECT_TRUE(field.badge()->isHidden());
    EXPECT_TRUE(field.notes()->text().contains("Check the ISBN number."));
    EXPECT_EQ(field.isbn10Preview(), "-");
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);  // commits at once, then searches
    EXPECT_FALSE(field.commitPending());
    EXPECT_EQ(commits.back()["input"], "978-0-306-40615-8");
    EXPECT_EQ(searches, QStringList{"9780306406158"});
}

TEST_F(EntryFormsTest, IsbnBadgeKeepsTheTextClearOfItsEnd) {
    IsbnEntryField field({.label = "ISBN"}, Json("978-0-306-40615-7"));
    ASSERT_FALSE(field.badge()->isHidden());
    const int badgeWidth = field.badge()->sizeHint().width();
    EXPECT_GE(field.lineEdit()->textMargins().right(), badgeWidth);
    EXPECT_EQ(field.lineEdit()->textMargins().left(), 0);

    field.setLayoutDirection(Qt::RightToLeft);  // the badge moves to the left end
    EXPECT_GE(field.lineEdit()->textMargins().left(), badgeWidth);
    EXPECT_EQ(field.lineEdit()->textMargins().right(), 0);

    field.lineEdit()->clear();
    QTest::keyClicks(field.lineEdit(), "12");  // no badge, no margin
    EXPECT_EQ(field.lineEdit()->textMargins(), QMargins());
}

// -- Dynamic fields --------------------------------------------------------------------------

TEST_F(EntryFormsTest, DynamicFieldPicksTheControlAndItsValueShape) {
    EntryFieldContext context;
    std::vector<Json> written;
    auto make = [&](Json field, Json value) {
        return std::make_unique<DynamicEntryField>(field, value, context, false, false,
                                                   [&](const Json& v) { written.push_back(v); });
    };
    EXPECT_NE(make(textField("isbn"), "")->isbnField(), nullptr);
    EXPECT_NE(make(Json{{"key", "plain"}}, "")->textField(), nullptr);

    auto check = make(Json{{"key", "signed"}, {"type", "Checkbox"}}, "true");
    EXPECT_TRUE(check->checkBox()->isChecked());
    EXPECT_FALSE(make(Json{{"key", "signed"}, {"type", "Checkbox"}}, "TRUE")->checkBox()->isChecked());
    check->checkBox()->setChecked(false);
    EXPECT_EQ(written.back(), Json(false));

    auto select = make(Json{{"key", "status"}, {"type", "Dropdown"}}, "Missing");
    ASSERT_NE(select->selectField(), nullptr);
    EXPECT_EQ(select->selectField()->items().front().value, "Missing");
    EXPECT_EQ(select->selectField()->value(), std::optional<QString>("Missing"));
    EXPECT_EQ(select->selectField()->items().size(), 9u);

    auto multi = make(Json{{"key", "tags"}, {"type", "Multi Select"}}, Json::array({"Red", "Blue"}));
    EXPECT_EQ(multi->textField()->text(), "Red, Blue");
}

TEST_F(EntryFormsTest, ReadOnlyFormsOfferNoButtonsAndNoSearch) {
    EntryFieldContext context;
    context.readOnly = true;
    context.discoveryEnabled = true;
    int searches = 0;
    context.onTitleSearch = [&](const Json&) { ++searches; };
    context.onIsbnSearch = [&](const QString&) { ++searches; };
    context.onFetchCover = [&] { ++searches; };
    const std::vector<Json> fields = {Json{{"key", "coverImage"}, {"type", "Image"}}, textField("isbn"), textField("title"),
                                      Json{{"key", "signed"}, {"type", "Checkbox"}}};
    EntrySectionCard card("basic", "Basic", fields,
                          Json{{"coverImage", Json{{"url", "https://x.test/c.jpg"}}}, {"title", "T"}}, context,
                          [](const QString&, const Json&) {});
    for (QPushButton* button : card.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisibleTo(&card)) << button->objectName().toStdString();
    EXPECT_TRUE(card.fieldFor("isbn")->isbnField()->lineEdit()->isReadOnly());
    EXPECT_FALSE(card.fieldFor("signed")->checkBox()->isEnabled());
    QTest::keyClick(card.fieldFor("title")->textField()->focusTarget(), Qt::Key_Return);
    EXPECT_EQ(searches, 0);
}

TEST_F(EntryFormsTest, SearchActionsPassTheirArguments) {
    EntryFieldContext context;
    context.discoveryEnabled = true;
    std::vector<Json> titleSearches;
    context.onTitleSearch = [&](const Json& value) { titleSearches.push_back(value); };
    EntrySectionCard card("basic", "Basic", {textField("title"), textField("issn"), textField("subtitle")},
                          Json{{"title", "Dune"}, {"issn", "0317-8471"}}, context, [](const QString&, const Json&) {});
    card.findChild<QPushButton*>("fieldSearchButton-title")->click();
    QTest::keyClick(card.fieldFor("issn")->textField()->focusTarget(), Qt::Key_Return);
    EXPECT_EQ(card.findChild<QPushButton*>("fieldSearchButton-subtitle"), nullptr);
    ASSERT_EQ(titleSearches.size(), 2u);
    EXPECT_EQ(titleSearches[0], Json("Dune"));
    EXPECT_EQ(titleSearches[1], (Json{{"value", "0317-8471"}, {"mode", "issn"}}));
}

// -- Section card layout ---------------------------------------------------------------------

std::vector<Json> fiveFields() {
    return {textField("a"), textField("b"), textField("c"), textField("d"), textField("e")};
}

QRect geometryOf(EntrySectionCard& card, const char* key) { return card.fieldFor(key)->geometry(); }

TEST_F(EntryFormsTest, PlainLayoutWidths) {
    EntryFieldContext context;
    EntrySectionCard card("publication", "Publication", fiveFields(), Json::object(), context,
                          [](const QString&, const Json&) {});
    card.resize(700, 600);
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_EQ(geometryOf(card, key).width(), 344) << key;
    EXPECT_EQ(geometryOf(card, "a").y(), geometryOf(card, "b").y());
    EXPECT_EQ(geometryOf(card, "b").x(), 356);
    EXPECT_EQ(geometryOf(card, "e").width(), 700);
    card.resize(619, 600);
    for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_EQ(geometryOf(card, key).width(), 619) << key;
    card.resize(620, 600);
    EXPECT_EQ(geometryOf(card, "a").width(), 304);

    std::vector<Json> withLong = {textField("a"), textField("note", "Long Text"), textField("b")};
    EntrySectionCard mixed("additional", "More", withLong, Json::object(), context, [](const QString&, const Json&) {});
    mixed.resize(700, 600);
    EXPECT_EQ(geometryOf(mixed, "note").width(), 700);
    EXPECT_EQ(geometryOf(mixed, "b").width(), 700);  // the last of an odd count

    std::vector<Json> hidden = {Json{{"key", "a"}, {"visible", false}}};
    EntrySectionCard empty("additional", "More", hidden, Json::object(), context, [](const QString&, const Json&) {});
    EXPECT_TRUE(empty.isHidden());
    EXPECT_EQ(empty.heightForWidth(700), 0);
}

TEST_F(EntryFormsTest, CoverLayoutAt800And700) {
    EntryFieldContext context;
    const std::vector<Json> fields = {Json{{"key", "coverImage"}, {"type", "Image"}}, textField("author"), textField("title"),
                                      textField("publisher"), textField("language"), textField("description", "Long Text")};
    EntrySectionCard card("basic", "Basic", fields, Json::object(), context, [](const QString&, const Json&) {});
    ASSERT_TRUE(card.usesCoverLayout());
    card.resize(800, 1200);
    EXPECT_EQ(geometryOf(card, "coverImage").width(), 220);
    EXPECT_EQ(geometryOf(card, "title").width(), 568);
    EXPECT_EQ(geometryOf(card, "title").x(), 232);
    EXPECT_LT(geometryOf(card, "title").y(), geometryOf(card, "author").y());  // title above author
    EXPECT_EQ(geometryOf(card, "publisher").width(), 278);
    EXPECT_EQ(geometryOf(card, "language").y(), geometryOf(card, "publisher").y());
    EXPECT_EQ(geometryOf(card, "description").width(), 568);

    card.resize(700, 1600);
    EXPECT_EQ(geometryOf(card, "coverImage").width(), 700);
    EXPECT_EQ(geometryOf(card, "title").width(), 700);
    EXPECT_EQ(geometryOf(card, "publisher").width(), 344);
    EXPECT_EQ(geometryOf(card, "description").width(), 700);

    EntrySectionCard plain("basic", "Basic", {Json{{"key", "coverImage"}, {"type", "Image"}}, textField("publisher")},
                           Json::object(), context, [](const QString&, const Json&) {});
    EXPECT_FALSE(plain.usesCoverLayout());
}

TEST_F(EntryFormsTest, CoverColumnButtonsShowTheirWholeText) {
    for (const char* language : {"en", "ar"}) {
        AppTheme::apply(*qApp, ThemeMode::Light, language);  // the theme's padding is what crowds them
        LocalizationScope::setLanguage(language);
        EntryFieldContext context;
        context.onFetchCover = [] {};
        const std::vector<Json> fields = {Json{{"key", "coverImage"}, {"type", "Image"}}, textField("author"),
                                          textField("title"), textField("publisher")};
        EntrySectionCard card("basic", "Basic", fields, Json::object(), context, [](const QString&, const Json&) {});
        card.resize(800, 1200);
        card.show();
        QApplication::processEvents();
        ASSERT_EQ(geometryOf(card, "coverImage").width(), 220);
        for (const char* action : {"collection-image-gallery-action", "collection-image-camera-action"}) {
            auto* button = card.findChild<QPushButton*>(action);
            ASSERT_NE(button, nullptr) << action;
            EXPECT_GE(button->width(), button->sizeHint().width()) << language << " " << action;
        }
    }
}

// -- Required-field navigation ---------------------------------------------------------------

CollectionMaterialTypePreset navigationType(const char* key, const char* requiredKeys) {
    return CollectionMaterialTypePreset::fromJson(Json::parse(std::string(R"({"key": ")") + key +
                                                              R"(", "name": "T", "nature": "Physical", "dataFields": )" +
                                                              requiredKeys + "}"));
}

TEST_F(EntryFormsTest, CtrlTabVisitsRequiredFieldsInScreenOrderAndWraps) {
    EntryFormView view;
    view.resize(900, 3000);
    const auto type = navigationType("custom_a", R"({"basic": [{"key": "title", "required": true}],
        "classification": [{"key": "callNumber", "required": true}]})");
    EntryFieldContext context;
    view.setSchema(buildAddItemSections(type), createBlankItemValues(type), context);
    view.show();
    QApplication::setActiveWindow(&view);
    QApplication::processEvents();

    const auto targets = view.navigator()->visibleTargets();
    ASSERT_GE(targets.size(), 2u);
    QWidget* title = view.navigator()->targetFor("data:basic:title");
    QWidget* callNumber = view.navigator()->targetFor("data:classification:callNumber");
    ASSERT_TRUE(title && callNumber);

    view.navigator()->focusRequiredField(false);
    EXPECT_EQ(QApplication::focusWidget(), targets.front());
    QApplication::focusWidget()->clearFocus();
    view.navigator()->focusRequiredField(true);
    EXPECT_EQ(QApplication::focusWidget(), targets.front());  // none focused: the first either way

    callNumber->setFocus();
    QTest::keyClick(callNumber, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), targets.front());  // wraps from the last to the first
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), targets.back());

    // A new material type: its fields only; the former type's fields are never visited.
    QPointer<QWidget> oldCallNumber(callNumber);
    const auto other = navigationType("custom_b", R"({"basic": [{"key": "author", "required": true}],
        "classification": [{"key": "callNumber", "required": false}]})");
    view.setSchema(buildAddItemSections(other), createBlankItemValues(other), context);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldCallNumber.isNull());
    const auto now = view.navigator()->visibleTargets();
    EXPECT_NE(std::find(now.begin(), now.end(), view.navigator()->targetFor("data:basic:author")), now.end());
    for (QWidget* target : now) EXPECT_TRUE(view.widget()->isAncestorOf(target));
    for (int i = 0; i < static_cast<int>(now.size()) + 1; ++i) {
        view.navigator()->focusRequiredField(false);
        EXPECT_TRUE(view.widget()->isAncestorOf(QApplication::focusWidget()));
    }
}

// -- Image field, cover preview and camera ------------------------------------------------------

TEST_F(EntryFormsTest, CoverPreviewSourcesAndPlaceholder) {
    int remoteLoads = 0;
    CoverPreviewFrame::setRemoteLoader([&](QObject*, const QString&, std::function<void(QByteArray)> done) {
        ++remoteLoads;
        done({});
    });
    CoverPreviewFrame frame({false, {}, {}, "book", "Book"});
    frame.resize(112, 168);
    EXPECT_EQ(frame.shown(), CoverPreviewFrame::Shown::Placeholder);
    EXPECT_TRUE(frame.showsPlaceholderLabel());
    frame.resize(48, 64);
    EXPECT_FALSE(frame.showsPlaceholderLabel());

    frame.setSource({true, {}, "http://insecure.test/a.jpg", "book", "Book"});
    EXPECT_EQ(frame.shown(), CoverPreviewFrame::Shown::Error);
    EXPECT_EQ(remoteLoads, 0);  // plain web addresses are never fetched
    frame.setSource({true, {}, "https://x.test/a.jpg", "book", "Book"});
    EXPECT_EQ(remoteLoads, 1);
    EXPECT_EQ(frame.shown(), CoverPreviewFrame::Shown::Error);
    frame.setSource({true, {}, "/etc/hostname", "book", "Book"});
    EXPECT_EQ(frame.shown(), CoverPreviewFrame::Shown::Error);  // outside the data folder: not read
    // Leave a loader that answers nothing: an empty one would break later tests' covers, and this
    // one must not outlive the counter it captured.
    CoverPreviewFrame::setRemoteLoader(
        [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
}

TEST_F(EntryFormsTest, PickedFilesOverTheCapAreRefused) {
    const auto folder = std::filesystem::temp_directory_path() / "shelvora_entry_image_pick";
    std::filesystem::create_directories(folder);
    const auto big = folder / "big.png";
    const auto small = folder / "cover.final.PNG";
    {
        std::ofstream(big, std::ios::binary).put('x');
        std::filesystem::resize_file(big, 8 * 1024 * 1024 + 1);
        std::ofstream(small, std::ios::binary) << "png";
    }
    std::vector<Json> written;
    ImageEntryField::Options options;
    options.onChanged = [&](const Json& value) { written.push_back(value); };
    ImageEntryField field(options, Json::object());
    field.takeFile(QString::fromStdString(big.string()));
    EXPECT_TRUE(written.empty());
    field.takeFile(QString::fromStdString(small.string()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["extension"], "PNG");
    EXPECT_EQ(written[0]["size"], 3);
    std::filesystem::remove_all(folder);
}

TEST_F(EntryFormsTest, CameraDialogCapturesOrStaysDisabledAfterAFailure) {
    testing::FakeCameraProvider provider;
    {
        ItemCameraDialog dialog(provider, provider.script.cameras);
        EXPECT_EQ(provider.lastPreset, CameraResolutionPreset::Medium);
        EXPECT_TRUE(dialog.captureButton()->isEnabled());
        dialog.capture();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.picture(), provider.script.picture);
    }
    provider.script.captureError = "broken";
    {
        ItemCameraDialog dialog(provider, provider.script.cameras);
        dialog.capture();
        EXPECT_FALSE(dialog.error().isEmpty());
        EXPECT_FALSE(dialog.captureButton()->isEnabled());
        EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    }
    provider.script.initializeError = "busy";
    {
        ItemCameraDialog dialog(provider, provider.script.cameras);
        EXPECT_FALSE(dialog.captureButton()->isEnabled());
        EXPECT_FALSE(dialog.error().isEmpty());
    }
    EXPECT_EQ(provider.disposeCalls, 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
