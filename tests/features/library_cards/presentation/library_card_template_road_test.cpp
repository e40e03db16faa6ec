#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/presentation/card_generate_dialog.h"
#include "features/library_cards/presentation/card_row_actions.h"
#include "features/library_cards/presentation/designer/card_designer_canvas.h"
#include "features/library_cards/presentation/designer/card_designer_workspace.h"
#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/library_cards_templates_tab.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardElement;
using library_cards::CardTemplate;
using testing::processEventsUntil;

void mouse(QWidget* target, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

const CardElement* barcodeOf(const CardTemplate& cardTemplate) {
    for (const auto& element : *cardTemplate.elements) {
        if (element.type == "barcode") return &element;
    }
    return nullptr;
}

// A librarian's year-start road over the real local store: the starter "Horizontal ID Card"
// copied, its barcode moved in the designer and saved, the copy exported as a .shvcard file,
// deleted, imported back, made the default and printed for two members; the printed barcode sits
// where it was moved and scans.
class LibraryCardTemplateRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }
    int rowOf(const std::string& name) const {
        const auto& list = page->templates();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
    void press(const std::string& templateName, const QString& action) {
        page->setActiveTab(1);
        const int row = rowOf(templateName);
        ASSERT_GE(row, 0) << templateName;
        CardRowActions* actions = page->templatesTab()->rowActions(row);
        ASSERT_NE(actions, nullptr);
        QToolButton* button = actions->button(action);
        ASSERT_NE(button, nullptr) << action.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString notice() const {
        auto* bar = SnackBar::current(page.get());
        return bar ? bar->text() : QString();
    }

    std::shared_ptr<SqliteLibraryCardService> cards = std::make_shared<SqliteLibraryCardService>(store());
    testing::TemporaryDirectory folder;
    std::unique_ptr<LibraryCardsPage> page;
    double movedX = 0;
};

}  // namespace

TEST_F(LibraryCardTemplateRoad, CopyMoveExportDeleteImportDefaultAndPrint) {
    const std::vector<std::string> numbers = {"LC-200101", "LC-200102"};
    std::vector<std::string> memberIds;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto member = create(memberPayload(i ? "Rafiq Hasan" : "Nadia Islam", "m" + std::to_string(i) + "@example.org", numbers[i]));
        memberIds.push_back(member.value("id", ""));
    }
    cards->createCardList(kOrg, "Class 7", "", memberIds, "admin-uuid");

    LibraryCardsPageServices services;
    services.cards = [this] { return cards; };
    services.printer = std::make_shared<testing::RecordingDocumentPrinter>();
    services.encoder = makeZintBarcodeEncoder();
    services.tenantId = [] { return std::string(kOrg); };
    services.userKey = [] { return std::string("admin-uuid"); };
    services.canManageAll = [] { return true; };
    services.dialogs.chooseFolder = [this](QWidget*, const QString&) { return std::optional(folder.path()); };
    const auto exported = folder.path() / "Horizontal ID Card Copy.shvcard";
    services.dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        EXPECT_EQ(name, "Horizontal ID Card Copy.shvcard");
        return std::optional(exported);
    };
    services.dialogs.openPath = [&](QWidget*, const QString&, const QString& extension) {
        EXPECT_EQ(extension, ".shvcard");
        return std::optional(exported);
    };
    // The real designer: the barcode dragged 40 design pixels to the left, then saved.
    services.dialogs.designTemplate = [this](QWidget*, const CardTemplate& given, const std::vector<MemberType>& types) {
        CardTemplateDesignerDialog dialog(given, AppLanguage::English, types, {});
        dialog.resize(1400, 900);
        dialog.show();
        dialog.showTab(1);
        QCoreApplication::processEvents();
        CardDesignerCanvas* canvas = dialog.workspace()->canvas();
        const CardElement* barcode = barcodeOf(given);
        EXPECT_NE(barcode, nullptr);
        if (!barcode) return std::optional<CardTemplate>();
        const QPointF grip = canvas->elementRect(*barcode).center();
        mouse(canvas, QEvent::MouseButtonPress, grip);
        for (int step = 1; step <= 40; ++step) mouse(canvas, QEvent::MouseMove, grip + QPointF(-step, 0));
        mouse(canvas, QEvent::MouseButtonRelease, grip + QPointF(-40, 0));
        dialog.save();
        return dialog.savedTemplate();
    };
    page = std::make_unique<LibraryCardsPage>(services);
    page->resize(1500, 950);
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->hasLoaded() && page->cardLists().size() == 1; }));
    QTest::mouseClick(page->tabButton(1), Qt::LeftButton);
    ASSERT_EQ(page->activeTab(), 1);
    const double startX = barcodeOf(page->templates()[rowOf("Horizontal ID Card")])->x;

    press("Horizontal ID Card", "copy");
    ASSERT_TRUE(processEventsUntil([&] { return rowOf("Horizontal ID Card Copy") == 0 && !page->isBusy(); }));
    movedX = barcodeOf(page->templates().front())->x;
    EXPECT_LT(movedX, startX - 5);

    press("Horizontal ID Card Copy", "export");
    ASSERT_TRUE(processEventsUntil([&] { return notice() == "Template exported successfully."; }));
    ASSERT_TRUE(std::filesystem::exists(exported));

    press("Horizontal ID Card Copy", "delete");
    ASSERT_TRUE(processEventsUntil([&] { return rowOf("Horizontal ID Card Copy") < 0 && !page->isBusy(); }));
    EXPECT_TRUE(cards->getTemplates(kOrg).empty());

    QTest::mouseClick(page->templatesTab()->importButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return notice() == "Template imported successfully."; }));
    // The store keeps the archived copy's name to itself, so the import may come back numbered.
    const std::string imported = page->templates().front().name;
    ASSERT_TRUE(imported.starts_with("Horizontal ID Card Copy")) << imported;
    EXPECT_DOUBLE_EQ(barcodeOf(page->templates().front())->x, movedX);

    press(imported, "default");
    ASSERT_TRUE(processEventsUntil([&] { return page->templates().front().isSelectedDefault && !page->isBusy(); }));
    EXPECT_EQ(cards->getSettings(kOrg)["default_template_id"], page->templates().front().id);

    // Generate Cards: the list ticked, the default template chosen, a PDF written.
    QTest::mouseClick(page->tabButton(0), Qt::LeftButton);
    ASSERT_EQ(page->selectedTemplate()->name, imported);
    page->toggleList(page->cardLists().front().value("id", ""));
    ASSERT_TRUE(processEventsUntil([&] { return page->previewMembers().size() == 2; }));
    QTest::mouseClick(page->generateTab()->generateButton(), Qt::LeftButton);
    CardGenerateDialog* dialog = page->generateDialog();
    ASSERT_NE(dialog, nullptr);
    bool ended = false;
    QObject::connect(page.get(), &LibraryCardsPage::generationEnded, [&](bool ok) { ended = ok; });
    QTest::mouseClick(dialog->outputButton("pdf"), Qt::LeftButton);
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 30000));

    std::vector<std::filesystem::path> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    }
    ASSERT_EQ(pdfs.size(), 1u);
    QFile file(QString::fromStdU16String(pdfs.front().u16string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto pages = testing::rendered(file.readAll(), 300);
    if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    const CardTemplate& printed = *page->selectedTemplate();
    const QSizeF card = card_printing::cardSizePt(printed);
    const int sides = printed.hasBack ? 4 : 2;
    const auto layout = card_printing::layOutCardSheet(page->printSettings().media, std::vector<double>(sides, card.width()),
                                                       card.height());
    ASSERT_EQ(layout.size(), 1u);
    // Only the moved barcode's own box is read: it scans there.
    const CardElement* barcode = barcodeOf(printed);
    const double scale = card.width() / 400.0;
    const auto decoder = makeZxingBarcodeDecoder();
    std::vector<std::string> scanned;
    for (const auto& slot : layout[0].cards) {
        if (printed.hasBack && slot.unit % 2 == 1) continue;
        const QRectF box(slot.x + (barcode->x - 4) * scale, slot.y + (barcode->y - 4) * scale, (barcode->width + 8) * scale,
                         (barcode->height + 8) * scale);
        scanned.push_back(decoder->decode(testing::crop((*pages)[0], box, 300)).value_or("-"));
    }
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, numbers);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
