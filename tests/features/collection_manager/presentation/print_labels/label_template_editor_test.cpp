#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_designer_texts.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"
#include "features/collection_manager/presentation/print_labels/label_designer_canvas.h"
#include "features/collection_manager/presentation/print_labels/label_designer_inspector.h"
#include "features/collection_manager/presentation/print_labels/label_designer_workspace.h"
#include "features/collection_manager/presentation/print_labels/label_inspector_number_field.h"
#include "features/collection_manager/presentation/print_labels/label_template_editor_dialog.h"
#include "features/collection_manager/presentation/print_labels/label_template_element_editor.h"
#include "features/collection_manager/presentation/print_labels/label_template_settings_panel.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

Json boxElement(const std::string& id, const std::string& type, double x, double y, double w, double h) {
    return Json{{"id", id}, {"type", type}, {"binding", "title"}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

Json templateWith(std::vector<Json> elements, double width = 50) {
    return Json{{"id", "tpl-1"},
                {"name", "Shelf"},
                {"canvas", {{"width_mm", width}, {"height_mm", 25}}},
                {"design", {{"elements", elements}}}};
}

// Sends a key to the canvas and answers whether it took it.
bool pressOn(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    press.setAccepted(false);
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
}

void sendMouse(QWidget* target, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class LabelTemplateEditorTest : public testing::UiStateFixture {
protected:
    std::unique_ptr<LabelTemplateEditorDialog> open(const Json& draft, LabelTemplateEditorServices services = {}) {
        if (!services.showError) {
            services.showError = [this](QWidget*, const QString& message) { errors << message; };
        }
        auto dialog = std::make_unique<LabelTemplateEditorDialog>(draft, std::move(services));
        dialog->resize(1400, 900);
        dialog->show();
        return dialog;
    }
    LabelDesignerSurface* surfaceOf(LabelTemplateEditorDialog& dialog) {
        return dialog.workspace()->canvasPanel()->canvas()->surface();
    }
    QStringList errors;
};

TEST_F(LabelTemplateEditorTest, DraggingTheStarterBarcodeOnePixelAtATimeMovesItAndSavesWithoutAnId) {
    const Json draft = print_labels::labelTemplateDraft(print_labels::builtInBarcodeTemplate(), false);
    auto dialog = open(draft);
    EXPECT_EQ(dialog->state().tab, 0);
    dialog->tabButton(1)->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog->workspace()->isSideBySide(); }));
    auto* surface = surfaceOf(*dialog);
    ASSERT_TRUE(testing::processEventsUntil([&] { return surface->isVisible(); }));
    ASSERT_EQ(dialog->state().elements[1]["type"], "barcode");
    ASSERT_EQ(dialog->state().elements[1]["x"], 5.0);
    // At zoom 5 three millimetres are fifteen one-pixel steps.
    const QPointF start = surface->handleRect(1).center();
    sendMouse(surface, QEvent::MouseButtonPress, start);
    EXPECT_EQ(dialog->state().selected, 1);
    for (int pixels = 1; pixels <= 15; ++pixels) sendMouse(surface, QEvent::MouseMove, start + QPointF(pixels, 0));
    sendMouse(surface, QEvent::MouseButtonRelease, start + QPointF(15, 0));
    EXPECT_EQ(dialog->state().elements[1]["x"], 8.0);
    EXPECT_EQ(dialog->state().elements[1]["y"], 10.0);
    EXPECT_EQ(dialog->workspace()->inspector()->tab(), print_labels::LabelInspectorTab::Properties);
    dialog->saveButton()->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const auto& saved = dialog->savedTemplate();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->contains("id"));
    EXPECT_EQ((*saved)["name"], "Barcode Label Copy");
    EXPECT_EQ((*saved)["design"]["elements"][1]["x"], 8.0);
}

TEST_F(LabelTemplateEditorTest, TheGripResizesFromWhereTheDragBeganAndCancelAnswersNothing) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 20, 6)}));
    dialog->showTab(1);
    auto* surface = surfaceOf(*dialog);
    ASSERT_TRUE(testing::processEventsUntil([&] { return surface->isVisible(); }));
    const QPointF grip = surface->gripRect(0).center();
    sendMouse(surface, QEvent::MouseButtonPress, grip);
    for (int pixels = 1; pixels <= 12; ++pixels) sendMouse(surface, QEvent::MouseMove, grip + QPointF(-pixels * 10, pixels));
    sendMouse(surface, QEvent::MouseButtonRelease, grip);
    EXPECT_EQ(dialog->state().elements[0]["w"], 1.0);  // dragged far up-left: never below 1 mm
    EXPECT_EQ(dialog->state().elements[0]["h"], 8.0);  // 12 px at zoom 5 is 2.4 mm, snapped
    dialog->closeButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->savedTemplate());
}

TEST_F(LabelTemplateEditorTest, CanvasKeysZoomMoveAndLeaveSelectionlessKeysToTheScreen) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6), boxElement("b", "shape", 1, 1, 5, 5)}));
    dialog->showTab(1);
    auto* surface = surfaceOf(*dialog);
    auto* panel = dialog->workspace()->canvasPanel();
    panel->zoomInButton()->click();
    EXPECT_EQ(dialog->state().zoom, 5.5);
    EXPECT_EQ(panel->zoomLabel()->text(), QStringLiteral("110%"));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(pressOn(surface, Qt::Key_Plus, Qt::ControlModifier));
    EXPECT_EQ(dialog->state().zoom, 9);
    EXPECT_EQ(panel->zoomLabel()->text(), QStringLiteral("180%"));
    panel->zoomInButton()->click();
    EXPECT_EQ(dialog->state().zoom, 9);
    while (dialog->state().zoom > 3.5) pressOn(surface, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(dialog->state().zoom, 3.5);
    pressOn(surface, Qt::Key_Minus, Qt::ControlModifier);
    pressOn(surface, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(dialog->state().zoom, 3);

    testing::chooseSelectValue(panel->snapField(), 2.0);
    EXPECT_EQ(dialog->state().snapStep, 2);
    ASSERT_EQ(dialog->state().selected, 0);
    EXPECT_TRUE(pressOn(surface, Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_EQ(dialog->state().elements[0]["x"], 24.0);
    testing::chooseSelectValue(panel->snapField(), 0.0);
    EXPECT_TRUE(pressOn(surface, Qt::Key_Down));
    EXPECT_EQ(dialog->state().elements[0]["y"], 4.5);
    EXPECT_TRUE(pressOn(surface, Qt::Key_BracketRight, Qt::ControlModifier));
    EXPECT_EQ(dialog->state().elements[1]["id"], "a");
    EXPECT_EQ(dialog->state().selected, 1);
    EXPECT_TRUE(pressOn(surface, Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(dialog->state().elements[0]["id"], "a");
    EXPECT_TRUE(pressOn(surface, Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(dialog->state().elements.size(), 3u);
    EXPECT_EQ(dialog->state().selected, 2);
    pressOn(surface, Qt::Key_Right, Qt::ControlModifier);  // arrows with Command are not the canvas's
    EXPECT_EQ(dialog->state().elements[2]["x"], 26.0);
    EXPECT_FALSE(pressOn(surface, Qt::Key_A));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pressOn(surface, Qt::Key_Delete));
    EXPECT_EQ(dialog->state().selected, std::nullopt);
    EXPECT_FALSE(pressOn(surface, Qt::Key_Delete));
    EXPECT_FALSE(pressOn(surface, Qt::Key_D, Qt::ControlModifier));
    const auto before = dialog->state().elements.size();
    pressOn(surface, Qt::Key_Left);
    EXPECT_EQ(dialog->state().elements.size(), before);
}

TEST_F(LabelTemplateEditorTest, ATypedSizeOfZeroOrThousandsKeepsTheCanvasDrawableAndTheTypedValueSaved) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6)}));
    auto* settings = dialog->settingsPanel();
    QTest::keyClicks(settings->widthField(), QString());
    settings->widthField()->clear();
    QTest::keyClicks(settings->widthField(), QStringLiteral("0"));
    dialog->showTab(1);
    auto* surface = surfaceOf(*dialog);
    EXPECT_DOUBLE_EQ(surface->labelPixels().width(), 5);  // 1 mm at zoom 5
    pressOn(surface, Qt::Key_Right);
    EXPECT_EQ(dialog->state().elements[0]["x"], 4);  // no place fits: left as stored
    dialog->showTab(0);
    settings->widthField()->clear();
    QTest::keyClicks(settings->widthField(), QStringLiteral("4000"));
    EXPECT_DOUBLE_EQ(surface->labelPixels().width(), 2500);  // drawn at 500 mm
    settings->heightField()->clear();
    QTest::keyClicks(settings->heightField(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(surface->labelPixels().height(), 62.5);
    settings->outputBorderSwitch()->setChecked(true);
    settings->outputBorderSwitch()->setChecked(false);
    settings->frontOnlyButton()->click();
    EXPECT_TRUE(settings->frontOnlyButton()->isChecked());
    dialog->save();
    ASSERT_TRUE(dialog->savedTemplate());
    EXPECT_EQ((*dialog->savedTemplate())["canvas"]["width_mm"], 4000);
    EXPECT_EQ((*dialog->savedTemplate())["canvas"]["height_mm"], 12.5);
    EXPECT_EQ((*dialog->savedTemplate())["canvas"]["show_output_border"], false);
    EXPECT_EQ((*dialog->savedTemplate())["id"], "tpl-1");
}

TEST_F(LabelTemplateEditorTest, AnEmptyNameKeepsTheEditorOpen) {
    auto dialog = open(templateWith({}));
    dialog->settingsPanel()->nameField()->clear();
    QTest::keyClicks(dialog->settingsPanel()->nameField(), QStringLiteral("   "));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->savedTemplate());
}

TEST_F(LabelTemplateEditorTest, SettingsSectionsGoTwoARowFromNineHundredPixels) {
    auto dialog = open(templateWith({}));
    auto* settings = dialog->settingsPanel();
    const struct {
        int available;
        int narrow;
        int wide;
    } cases[] = {{1000, 492, 1000}, {899, 899, 899}, {1400, 552, 1120}};
    for (const auto& c : cases) {
        settings->layOut(c.available);
        for (auto* section : settings->sections()) {
            EXPECT_EQ(section->width() == 0 ? section->minimumWidth() : section->minimumWidth(),
                      section == settings->sizeSection() ? c.wide : c.narrow)
                << c.available;
        }
    }
}

TEST_F(LabelTemplateEditorTest, TheWorkspaceStacksBelowNineHundredEightyPixels) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6)}));
    dialog->showTab(1);
    auto* workspace = dialog->workspace();
    // The body keeps 20 px on each side.
    dialog->resize(979 + 40, 800);
    ASSERT_TRUE(testing::processEventsUntil([&] { return workspace->width() == 979; }));
    EXPECT_FALSE(workspace->isSideBySide());
    EXPECT_EQ(workspace->inspector()->parentWidget()->height(), 560);  // 0.7 of the window
    dialog->resize(980 + 40, 800);
    ASSERT_TRUE(testing::processEventsUntil([&] { return workspace->width() == 980; }));
    EXPECT_TRUE(workspace->isSideBySide());
}

TEST_F(LabelTemplateEditorTest, ANarrowWindowShowsTheTitleBarAsIconsAndAToolSelectsWhatItAdds) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6)}));
    dialog->resize(700, 800);
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog->width() == 700; }));
    EXPECT_TRUE(dialog->saveButton()->text().isEmpty());
    EXPECT_EQ(dialog->saveButton()->toolTip(), QStringLiteral("Save"));
    EXPECT_TRUE(dialog->tabButton(1)->text().isEmpty());
    EXPECT_EQ(dialog->closeButton()->toolTip(), QStringLiteral("Cancel"));
    dialog->tabButton(1)->click();
    auto* workspace = dialog->workspace();
    EXPECT_FALSE(workspace->isSideBySide());
    workspace->tools()->chip(QStringLiteral("text"))->click();
    ASSERT_EQ(dialog->state().elements.size(), 2u);
    EXPECT_EQ(dialog->state().elements[1]["type"], "static_text");
    EXPECT_EQ(dialog->state().selected, 1);
    EXPECT_EQ(workspace->inspector()->tab(), print_labels::LabelInspectorTab::Properties);
    EXPECT_EQ(workspace->inspector()->bannerText(), QStringLiteral("Text"));  // no parentheses
    EXPECT_TRUE(workspace->tools()->chip(QStringLiteral("text"))->property("active").toBool());
    dialog->resize(1400, 800);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !dialog->saveButton()->text().isEmpty(); }));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Save"));
}

TEST_F(LabelTemplateEditorTest, InArabicThePanelsTurnWhileTheCanvasStaysLeftToRight) {
    LocalizationScope::setLanguage("ar");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6)}));
    dialog->showTab(1);
    auto* surface = surfaceOf(*dialog);
    ASSERT_TRUE(testing::processEventsUntil([&] { return surface->isVisible(); }));
    EXPECT_TRUE(dialog->workspace()->inspector()->isRightToLeft());
    EXPECT_FALSE(surface->isRightToLeft());
    EXPECT_EQ(dialog->tabButton(1)->text(),
              QString::fromUtf8(print_labels::labelDesignerTexts(AppLanguage::Arabic).designTab.data()));
    const QPointF start = surface->handleRect(0).center();
    sendMouse(surface, QEvent::MouseButtonPress, start);
    sendMouse(surface, QEvent::MouseMove, start + QPointF(10, 0));
    sendMouse(surface, QEvent::MouseButtonRelease, start + QPointF(10, 0));
    EXPECT_EQ(dialog->state().elements[0]["x"], 6.0);  // right is still +x
}

TEST_F(LabelTemplateEditorTest, TheListKeepsItsTabWhileTheCanvasOpensTheProperties) {
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6), boxElement("b", "qr", 20, 4, 10, 10)}));
    dialog->showTab(1);
    auto* inspector = dialog->workspace()->inspector();
    EXPECT_EQ(inspector->tab(), print_labels::LabelInspectorTab::Elements);
    auto tiles = inspector->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    QTest::mouseClick(tiles[1], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(dialog->state().selected, 1);
    EXPECT_EQ(inspector->tab(), print_labels::LabelInspectorTab::Elements);
    testing::processEventsUntil([&] { return inspector->tiles().size() == 2 && inspector->tiles()[1]->isSelectedTile(); });
    EXPECT_TRUE(inspector->tiles()[1]->isSelectedTile());
    auto* surface = surfaceOf(*dialog);
    sendMouse(surface, QEvent::MouseButtonPress, surface->handleRect(1).center());
    sendMouse(surface, QEvent::MouseButtonRelease, surface->handleRect(1).center());
    EXPECT_EQ(inspector->tab(), print_labels::LabelInspectorTab::Elements);  // the same element
    sendMouse(surface, QEvent::MouseButtonPress, surface->handleRect(0).center());
    sendMouse(surface, QEvent::MouseButtonRelease, surface->handleRect(0).center());
    EXPECT_EQ(inspector->tab(), print_labels::LabelInspectorTab::Properties);
    EXPECT_EQ(inspector->bannerText(), QStringLiteral("Shape"));
    inspector->tiles()[1]->propertiesButton()->click();
    EXPECT_EQ(inspector->tab(), print_labels::LabelInspectorTab::Properties);
    EXPECT_EQ(inspector->bannerText(), QStringLiteral("QR: Title (QR)"));
    // The QR code is under 12 mm: its warning shows.
    ASSERT_NE(inspector->elementEditor(), nullptr);
    EXPECT_EQ(inspector->elementEditor()->warnings().size(), 1);
}

TEST_F(LabelTemplateEditorTest, ImagesArePickedOnlyWhenTheyAreSmallPictures) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::string& bytes) {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    QImage pixel(4, 4, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    const QString pngPath = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(pixel.save(pngPath));
    const std::string large = write("large.png", std::string(524289, 'x'));
    const std::string fake = write("notes.png", "just some text");
    std::vector<std::optional<std::string>> answers{std::nullopt, large, fake, pngPath.toStdString(), pngPath.toStdString()};
    std::size_t asked = 0;
    LabelTemplateEditorServices services;
    services.pickImage = [&](QWidget*, const QString&) { return asked < answers.size() ? answers[asked++] : std::nullopt; };
    auto dialog = open(templateWith({boxElement("a", "shape", 4, 4, 10, 6)}), services);
    dialog->showTab(1);
    auto* tools = dialog->workspace()->tools();
    tools->chip(QStringLiteral("logo"))->click();  // cancelled
    EXPECT_EQ(dialog->state().elements.size(), 1u);
    EXPECT_EQ(dialog->state().selected, 0);
    EXPECT_TRUE(errors.isEmpty());
    tools->chip(QStringLiteral("image"))->click();  // too large
    tools->chip(QStringLiteral("image"))->click();  // no picture
    EXPECT_EQ(dialog->state().elements.size(), 1u);
    const QString message = QString::fromUtf8(
        print_labels::labelDesignerTexts(AppLanguage::English).imageTooLarge.data());
    EXPECT_EQ(errors, (QStringList{message, message}));
    tools->chip(QStringLiteral("logo"))->click();
    ASSERT_EQ(dialog->state().elements.size(), 2u);
    EXPECT_EQ(dialog->state().selected, 1);
    EXPECT_EQ(dialog->state().elements[1]["value"], pngPath.toStdString());
    EXPECT_EQ(tools->lastImageTool(), "logo");
    EXPECT_EQ(tools->chip(QStringLiteral("logo"))->property("active").toBool(), true);
    EXPECT_EQ(tools->chip(QStringLiteral("image"))->property("active").toBool(), false);
    // Change Image replaces the picture and forgets the package asset.
    dialog->workspace()->inspector()->showTab(print_labels::LabelInspectorTab::Properties);
    auto* editor = dialog->workspace()->inspector()->elementEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->actionButton("changeImage"), nullptr);
    editor->actionButton("changeImage")->click();
    EXPECT_TRUE(dialog->state().elements[1]["asset_id"].is_null());
    EXPECT_TRUE(dialog->state().elements[1].contains("asset_name"));
}

// The element editor alone, with its patches caught.
class LabelElementEditorTest : public testing::UiStateFixture {
protected:
    std::unique_ptr<LabelTemplateElementEditor> editorFor(const Json& element, const std::string& unit = "mm") {
        LabelElementEditorActions actions;
        actions.patch = [this](const Json& changes) { patches.push_back(changes); };
        actions.unitChanged = [this](const std::string& unit) { units.push_back(unit); };
        auto editor = std::make_unique<LabelTemplateElementEditor>(3, element, unit, actions);
        editor->show();
        return editor;
    }
    std::vector<Json> patches;
    std::vector<std::string> units;
};

TEST_F(LabelElementEditorTest, UnitsWarningsAndHalfTypedNumbers) {
    Json barcode = boxElement("bc", "barcode", 2, 3, 29.99, 8);
    barcode["opacity"] = 0.4;
    auto editor = editorFor(barcode);
    EXPECT_EQ(editor->warnings().size(), 1);
    barcode["w"] = 30;
    editor->updateElement(barcode);
    EXPECT_TRUE(editor->warnings().isEmpty());
    editor->unitButton(QStringLiteral("px"))->click();
    EXPECT_EQ(units, std::vector<std::string>{"px"});
    ASSERT_EQ(editor->textField("opacity")->text(), QStringLiteral("0.4"));
    editor->textField("opacity")->clear();
    QTest::keyClicks(editor->textField("opacity"), QStringLiteral("ab"));
    EXPECT_EQ(patches.back(), (Json{{"opacity", 0.4}}));
    EXPECT_EQ(editor->textField("font_size"), nullptr);  // no text options for a barcode

    auto inPixels = editorFor(boxElement("bc", "barcode", 2, 3, 50, 8), "px");
    auto* width = inPixels->numberField("w");
    EXPECT_EQ(width->lineEdit()->text(), QStringLiteral("591"));
    width->lineEdit()->clear();
    QTest::keyClicks(width->lineEdit(), QStringLiteral("591"));
    EXPECT_EQ(patches.back(), (Json{{"w", 50.04}}));
    width->lineEdit()->clear();
    QTest::keyClicks(width->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(patches.back(), (Json{{"w", 0.08}}));  // raised to 1 px
}

TEST_F(LabelElementEditorTest, NumberFieldsStepWithTheArrowKeys) {
    std::vector<double> values;
    const auto field = [&](double value, const char* unit, double minimum) {
        return std::make_unique<LabelInspectorNumberField>(QStringLiteral("X"), value, QString::fromLatin1(unit), minimum,
                                                           [&](double v) { values.push_back(v); });
    };
    auto mm = field(12.5, "mm", 0);
    QTest::keyClick(mm->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(mm->lineEdit()->text(), QStringLiteral("12.6"));
    QTest::keyClick(mm->lineEdit(), Qt::Key_Down);
    QTest::keyClick(mm->lineEdit(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(mm->lineEdit()->text(), QStringLiteral("22.5"));
    const std::size_t before = values.size();
    QTest::keyClick(mm->lineEdit(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(values.size(), before);
    auto px = field(12.5, "px", 1);
    QTest::keyClick(px->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(px->lineEdit()->text(), QStringLiteral("13.5"));
    auto low = field(0.05, "mm", 0);
    QTest::keyClick(low->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(low->lineEdit()->text(), QStringLiteral("0"));
    low->lineEdit()->clear();
    QTest::keyClicks(low->lineEdit(), QStringLiteral("-3"));
    EXPECT_EQ(values.back(), 0);
    values.clear();
    low->lineEdit()->clear();
    QTest::keyClicks(low->lineEdit(), QStringLiteral("-"));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(low->lineEdit()->text(), QStringLiteral("-"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
