#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fstream>

#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/designer/card_designer_canvas.h"
#include "features/library_cards/presentation/designer/card_designer_fields.h"
#include "features/library_cards/presentation/designer/card_designer_inspector.h"
#include "features/library_cards/presentation/designer/card_designer_settings.h"
#include "features/library_cards/presentation/designer/card_designer_workspace.h"
#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardElement;
using library_cards::CardTemplate;
using library_cards::DesignerField;

bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

void mouse(QWidget* target, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QLineEdit* fieldNamed(QWidget* scope, const QString& name) {
    QCoreApplication::processEvents();  // rebuilt sheets show their new fields on the next turn
    for (QLineEdit* edit : scope->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisible()) return edit;
    }
    return nullptr;
}

void typeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

CardTemplate withElements(std::vector<CardElement> elements) {
    return CardTemplate::userDefined("tpl", "Staff Card").copyWith({.elements = library_cards::makeCardElements(std::move(elements))});
}

CardElement barcodeAt(double x, double y) {
    return CardElement::forType("code", "barcode")
        .copyWith({.x = x, .y = y, .width = 300, .height = 50, .value = std::string("{{library_card_number}}")});
}

class CardTemplateDesignerTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        testing::UiStateFixture::SetUp();
        AppFonts::ensureRegistered();
    }
    std::unique_ptr<CardTemplateDesignerDialog> open(const CardTemplate& cardTemplate,
                                                     AppLanguage language = AppLanguage::English,
                                                     CardTemplateDesignerServices services = {}) {
        services.nowMicros = [] { return std::int64_t{42}; };
        if (!services.showError) services.showError = [this](QWidget*, const QString& message) { errors << message; };
        auto dialog = std::make_unique<CardTemplateDesignerDialog>(cardTemplate, language, std::vector<MemberType>{},
                                                                   std::move(services));
        dialog->resize(1400, 900);
        dialog->show();
        return dialog;
    }
    QStringList errors;
};

TEST_F(CardTemplateDesignerTest, RenameDragNudgeAndSave) {
    const CardTemplate starter = library_cards::starterCardTemplates().front();
    auto dialog = open(starter);
    typeInto(fieldNamed(dialog->settings(), QStringLiteral("Template Name")), QStringLiteral("  Reading Club  "));
    EXPECT_EQ(dialog->state().draft().name, "Reading Club");

    dialog->showTab(1);
    QCoreApplication::processEvents();
    CardDesignerCanvas* canvas = dialog->workspace()->canvas();
    const auto& elements = dialog->state().sideElements();
    const auto barcode = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.type == "barcode"; });
    ASSERT_NE(barcode, elements.end());
    const CardElement start = *barcode;
    const QPointF grip = canvas->elementRect(start).center();
    mouse(canvas, QEvent::MouseButtonPress, grip);
    EXPECT_EQ(dialog->state().selectedId(), start.id);
    // Slow one-pixel steps still add up: each step is measured from where the drag began.
    for (int step = 1; step <= 12; ++step) mouse(canvas, QEvent::MouseMove, grip + QPointF(-step, 0));
    mouse(canvas, QEvent::MouseButtonRelease, grip + QPointF(-12, 0));
    EXPECT_TRUE(dialog->state().guides().empty());
    const double g = 400 / 85.6;  // 1 mm snap
    EXPECT_NEAR(dialog->state().selectedElement()->x, std::round((start.x - 12) / g) * g, 1e-9);

    const double before = dialog->state().selectedElement()->y;
    EXPECT_TRUE(press(canvas, Qt::Key_Down));
    EXPECT_NEAR(dialog->state().selectedElement()->y, std::round((before + g) / g) * g, 1e-9);
    EXPECT_EQ(dialog->workspace()->inspector()->tab(), CardDesignerInspector::Tab::Properties);

    dialog->save();
    ASSERT_TRUE(dialog->savedTemplate());
    const CardTemplate& saved = *dialog->savedTemplate();
    EXPECT_EQ(saved.name, "Reading Club");
    EXPECT_EQ(saved.id, starter.id);
    const auto moved = std::find_if(saved.elements->begin(), saved.elements->end(), [&](const auto& e) { return e.id == start.id; });
    ASSERT_NE(moved, saved.elements->end());
    EXPECT_LT(moved->x, start.x);
    EXPECT_EQ(saved.elements->size(), starter.elements->size());
}

// Collects the areas a widget is asked to repaint.
class PaintedAreas : public QObject {
public:
    explicit PaintedAreas(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(CardTemplateDesignerTest, ASelectionRepaintsTheTwoElementsItMovesBetweenAndAMoveTheWholeCard) {
    const auto shape = [](const char* id, double x, double y) {
        return CardElement::forType(id, "shape").copyWith({.x = x, .y = y, .width = 40, .height = 40});
    };
    auto dialog = open(withElements({shape("a", 10, 10), shape("b", 300, 180), shape("c", 200, 10)}));
    dialog->showTab(1);
    CardDesignerCanvas* canvas = dialog->workspace()->canvas();
    CardDesignerInspector* inspector = dialog->workspace()->inspector();
    inspector->chooseTile(std::string("a"), false);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const auto rectOf = [&](const char* id) {
        const auto& elements = dialog->state().sideElements();
        const auto found = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id == id; });
        return canvas->elementRect(*found).toAlignedRect();
    };

    PaintedAreas painted(canvas);
    inspector->chooseTile(std::string("b"), false);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(rectOf("a")));  // its outline goes
    EXPECT_TRUE(painted.region.contains(rectOf("b")));
    EXPECT_FALSE(painted.region.intersects(rectOf("c")));

    painted.region = QRegion();
    EXPECT_TRUE(press(canvas, Qt::Key_Left));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(rectOf("c")));
}

TEST_F(CardTemplateDesignerTest, CloseGivesNothing) {
    auto dialog = open(withElements({}));
    for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Close") {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->savedTemplate());
}

TEST_F(CardTemplateDesignerTest, SettingsSteppersAndPresets) {
    auto dialog = open(withElements({}));
    CardStepperField* width = dialog->settings()->field(DesignerField::Width);
    width->editor()->setFocus();
    EXPECT_TRUE(press(width->editor(), Qt::Key_Up));
    EXPECT_EQ(width->editor()->text(), "8.66");
    EXPECT_TRUE(press(width->editor(), Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_EQ(width->editor()->text(), "9.66");
    press(width->editor(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(width->editor()->text(), "9.66");
    EXPECT_DOUBLE_EQ(dialog->state().draft().cardWidthCm, 9.66);

    auto* preset = dialog->settings()->findChild<AppSelectField<std::string>*>(QStringLiteral("cardPresetSelect"));
    testing::chooseSelectValue(preset, "cr80");
    EXPECT_DOUBLE_EQ(dialog->state().draft().cardWidthCm, 8.56);
    EXPECT_EQ(preset->value(), "cr80");
    auto* unit = dialog->settings()->findChild<AppSelectField<std::string>*>(QStringLiteral("cardUnitSelect"));
    testing::chooseSelectValue(unit, "mm");
    EXPECT_EQ(width->editor()->text(), "85.6");
    EXPECT_EQ(preset->value(), "custom");

    for (QPushButton* button : dialog->settings()->findChildren<QPushButton*>()) {
        if (button->text() == "Square") button->click();
    }
    CardStepperField* radius = dialog->settings()->field(DesignerField::Radius);
    EXPECT_FALSE(radius->editor()->isEnabled());
    EXPECT_EQ(radius->editor()->text(), "0");
    radius->nudge(1);
    EXPECT_EQ(radius->editor()->text(), "0");
}

TEST_F(CardTemplateDesignerTest, InspectorHoldsBoundsAndWritesInDesignPixels) {
    auto dialog = open(withElements({barcodeAt(40, 40), CardElement::forType("name", "text").copyWith({.x = 20.0, .y = 200.0, .width = 200.0, .height = 30.0})}));
    dialog->showTab(1);
    CardDesignerInspector* inspector = dialog->workspace()->inspector();
    inspector->chooseTile(std::string("code"), true);
    EXPECT_EQ(inspector->tab(), CardDesignerInspector::Tab::Properties);
    ASSERT_TRUE(dialog->state().selectedElement());
    inspector->setUnit("mm");
    QLineEdit* width = fieldNamed(inspector, "Width");
    typeInto(width, "10");
    EXPECT_DOUBLE_EQ(dialog->state().selectedElement()->width, 220);
    EXPECT_EQ(width->text(), "10");  // typed text stays while focused
    QLineEdit* border = fieldNamed(inspector, "Border Width");
    typeInto(border, "1.5");
    EXPECT_DOUBLE_EQ(dialog->state().selectedElement()->borderWidth, 1.5 * 400 / 85.6);

    // Choosing from the list keeps the list.
    inspector->chooseTile(std::string("name"), false);
    EXPECT_EQ(inspector->tab(), CardDesignerInspector::Tab::Objects);
    inspector->showTab(CardDesignerInspector::Tab::Properties);
    inspector->setUnit("px");
    typeInto(fieldNamed(inspector, "Font Size"), "200");
    EXPECT_DOUBLE_EQ(dialog->state().selectedElement()->fontSize, 120);
    typeInto(fieldNamed(inspector, "Rotation"), "270");
    EXPECT_DOUBLE_EQ(dialog->state().selectedElement()->rotation, 180);
    QLineEdit* colour = fieldNamed(inspector, "Color");
    typeInto(colour, " #abcdef ");
    EXPECT_EQ(dialog->state().selectedElement()->color, 0xFFABCDEFu);
    typeInto(colour, "#12345");
    EXPECT_EQ(dialog->state().selectedElement()->color, 0xFFABCDEFu);
    typeInto(fieldNamed(inspector, "Padding"), "4,,x,-2");
    EXPECT_EQ(dialog->state().selectedElement()->padding, (library_cards::CardPadding{4, 0, 0, 0}));
}

TEST_F(CardTemplateDesignerTest, CanvasKeysAndWheel) {
    auto dialog = open(withElements({barcodeAt(40, 40)}));
    dialog->showTab(1);
    CardDesignerCanvas* canvas = dialog->workspace()->canvas();
    EXPECT_FALSE(press(canvas, Qt::Key_Delete));  // nothing selected: left to the screen
    dialog->workspace()->inspector()->chooseTile(std::string("code"), false);
    const double x = dialog->state().selectedElement()->x;
    press(canvas, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(dialog->state().selectedElement()->x, x);
    EXPECT_TRUE(press(canvas, Qt::Key_Right, Qt::ShiftModifier));
    const double g = 400 / 85.6;  // ten 1 mm steps, then snapped to the 1 mm grid
    EXPECT_NEAR(dialog->state().selectedElement()->x, std::round((x + 10 * g) / g) * g, 1e-9);
    EXPECT_TRUE(press(canvas, Qt::Key_Equal, Qt::ControlModifier));
    EXPECT_NEAR(dialog->state().zoom(), 1.1, 1e-9);
    EXPECT_FALSE(press(canvas, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier));
    for (int i = 0; i < 30; ++i) press(canvas, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(dialog->state().zoom(), 0.5);
    QWheelEvent up(QPointF(5, 5), canvas->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &up);
    EXPECT_NEAR(dialog->state().zoom(), 0.6, 1e-9);
    EXPECT_TRUE(press(canvas, Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_TRUE(dialog->state().sideElements().empty());
    EXPECT_FALSE(dialog->state().selectedId());
}

TEST_F(CardTemplateDesignerTest, StaticImageSizeLimit) {
    QTemporaryDir folder;
    const auto fileOf = [&](const char* name, std::size_t bytes) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString(), std::ios::binary) << std::string(bytes, 'x');
        return path;
    };
    QString next;
    CardTemplateDesignerServices services;
    services.pickImage = [&](QWidget*) { return std::optional<QString>(next); };
    auto dialog = open(withElements({}), AppLanguage::English, services);
    dialog->showTab(1);
    next = fileOf("big.png", 204'801);
    QTest::mouseClick(dialog->workspace()->toolButton("static_image"), Qt::LeftButton);
    EXPECT_TRUE(dialog->state().sideElements().empty());
    EXPECT_EQ(errors, QStringList{"Use a PNG, JPG, JPEG, or WEBP image up to 200 KB."});
    next = fileOf("fits.png", 204'800);
    QTest::mouseClick(dialog->workspace()->toolButton("static_image"), Qt::LeftButton);
    ASSERT_EQ(dialog->state().sideElements().size(), 1u);
    EXPECT_EQ(QString::fromStdString(dialog->state().sideElements()[0].value), next);
}

TEST_F(CardTemplateDesignerTest, ArabicMirrorsPanesButNotTheCanvas) {
    auto dialog = open(withElements({barcodeAt(40, 40)}), AppLanguage::Arabic);
    dialog->showTab(1);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    CardDesignerCanvas* canvas = dialog->workspace()->canvas();
    EXPECT_EQ(canvas->layoutDirection(), Qt::LeftToRight);
    const QPointF grip = canvas->elementRect(dialog->state().sideElements()[0]).center();
    mouse(canvas, QEvent::MouseButtonPress, grip);
    mouse(canvas, QEvent::MouseMove, grip + QPointF(20, 0));
    mouse(canvas, QEvent::MouseButtonRelease, grip + QPointF(20, 0));
    EXPECT_GT(dialog->state().sideElements()[0].x, 40);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
