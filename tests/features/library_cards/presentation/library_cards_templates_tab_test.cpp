#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>

#include <fstream>

#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/domain/card_template_package.h"
#include "features/library_cards/presentation/card_row_actions.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/library_cards_templates_tab.h"
#include "support/fake_clock.h"
#include "support/fake_library_card_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardTemplate;
using library_cards::Json;

class LibraryCardsTemplatesTabTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    void TearDown() override {
        window.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    void openPage() {
        LibraryCardsPageServices s;
        s.cards = [this] { return cards; };
        s.encoder = makeZintBarcodeEncoder();
        s.clock = &clock;
        s.tenantId = [] { return std::string("org-1"); };
        s.userKey = [] { return std::string("admin@school"); };
        s.canManageAll = [] { return true; };
        s.hasPermission = [this](std::string_view key) { return !denied.count(std::string(key)); };
        s.dialogs.designTemplate = [this](QWidget*, const CardTemplate& given, const std::vector<MemberType>&) {
            designed.push_back(given);
            return designerAnswer ? std::optional<CardTemplate>(designerAnswer(given)) : std::nullopt;
        };
        s.dialogs.openPath = [this](QWidget*, const QString&, const QString&) { return openAnswer; };
        s.dialogs.savePath = [this](QWidget*, const QString&, const QString& name) {
            proposedNames << name;
            return saveAnswer;
        };
        window = std::make_unique<QWidget>();
        page = new LibraryCardsPage(std::move(s), window.get());
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
        page->setActiveTab(1);
    }
    void settle() { ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isBusy(); })); }
    int indexOf(const std::string& name) const {
        const auto& list = page->templates();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
    QString notice() const {
        auto* bar = SnackBar::current(window.get());
        return bar ? bar->text() : QString();
    }
    std::vector<std::string> defaults() const {
        std::vector<std::string> ids;
        for (const auto& entry : page->templates()) {
            if (entry.isSelectedDefault) ids.push_back(entry.id);
        }
        return ids;
    }
    std::vector<QString> actionKeys(int row) const {
        std::vector<QString> keys;
        for (const auto& action : page->templatesTab()->rowActions(row)->actions()) keys.push_back(action.key);
        return keys;
    }

    std::shared_ptr<testing::FakeLibraryCardService> cards = std::make_shared<testing::FakeLibraryCardService>();
    testing::FakeClock clock{SystemTime(std::chrono::milliseconds(1700000000000))};
    std::set<std::string> denied;
    std::function<CardTemplate(const CardTemplate&)> designerAnswer = [](const CardTemplate& t) { return t; };
    std::vector<CardTemplate> designed;
    std::optional<std::filesystem::path> openAnswer;
    std::optional<std::filesystem::path> saveAnswer;
    QStringList proposedNames;
    std::unique_ptr<QWidget> window;
    LibraryCardsPage* page = nullptr;
};

TEST_F(LibraryCardsTemplatesTabTest, CopiesOfAStarterAreNamedUniquelyStoredAtTheTopAndSelected) {
    openPage();
    const CardTemplate starter = page->templates().front();
    ASSERT_EQ(starter.name, "Horizontal ID Card");
    page->copyAndModify(starter);
    settle();
    ASSERT_EQ(designed.size(), 1u);
    EXPECT_EQ(designed[0].name, "Horizontal ID Card Copy");
    EXPECT_EQ(designed[0].id, "template-1700000000000");
    EXPECT_FALSE(designed[0].isProtected);
    ASSERT_EQ(cards->templateSaves.size(), 1u);
    EXPECT_FALSE(cards->templateSaves[0].second);  // not stored yet: the store makes the record
    EXPECT_EQ(page->templates().front().name, "Horizontal ID Card Copy");
    EXPECT_TRUE(page->templates().front().isPersisted);
    EXPECT_EQ(page->selectedTemplate()->id, "stored-1");
    EXPECT_EQ(notice(), "Template saved.");

    page->copyAndModify(starter);
    settle();
    EXPECT_EQ(designed.back().name, "Horizontal ID Card Copy 2");

    // An edit keeps its place and is stored under its id.
    const int place = indexOf("Horizontal ID Card Copy");
    designerAnswer = [](const CardTemplate& t) { return t.copyWith({.name = std::string("Front Desk")}); };
    page->editTemplate(page->templates()[place]);
    settle();
    EXPECT_EQ(indexOf("Front Desk"), place);
    EXPECT_EQ(cards->templateSaves.back().second, "stored-1");
}

// A long list gives cell widgets only to the rows in view and near them; the others get theirs as
// they scroll in.
TEST_F(LibraryCardsTemplatesTabTest, ALongListBuildsOnlyTheRowsInView) {
    const CardTemplate starter = library_cards::starterCardTemplates().front();
    for (int i = 0; i < 300; ++i) {
        Json record = starter.copyWith({.name = "Desk card " + std::to_string(i)}).toMap();
        record["id"] = "many-" + std::to_string(i);
        record["tenant_id"] = "org-1";
        record["is_protected"] = false;
        record["status"] = "active";
        cards->templates.push_back(record);
    }
    openPage();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->templates().size() >= 300; }));
    testing::processEventsFor(20);
    LibraryCardsTemplatesTab* tab = page->templatesTab();
    const int rows = tab->table()->rowCount();
    ASSERT_GE(rows, 300);
    EXPECT_GT(tab->builtRowCount(), 0);
    EXPECT_LT(tab->builtRowCount(), 60);
    EXPECT_EQ(tab->table()->cellWidget(rows - 1, 0), nullptr);

    tab->table()->verticalScrollBar()->setValue(tab->table()->verticalScrollBar()->maximum());
    testing::processEventsFor(20);
    ASSERT_NE(tab->table()->cellWidget(rows - 1, 0), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(tab->table()->cellWidget(rows - 1, 0))->text(),
              QString::fromStdString(page->templates().back().name));
    EXPECT_LT(tab->builtRowCount(), 120);
    // A row asked for by its actions is made on the spot.
    EXPECT_NE(tab->rowActions(rows / 2), nullptr);
}

TEST_F(LibraryCardsTemplatesTabTest, AClosedDesignerOrAFailedSaveLeavesTheListAsItWas) {
    openPage();
    const auto before = page->templates();
    designerAnswer = nullptr;
    page->addBlankTemplate();
    QCoreApplication::processEvents();
    EXPECT_EQ(designed.back().name, "Blank Template");
    EXPECT_TRUE(designed.back().elements->empty());
    EXPECT_EQ(page->templates(), before);
    EXPECT_TRUE(cards->templateSaves.empty());

    designerAnswer = [](const CardTemplate& t) { return t; };
    cards->templateSaveFailure = "A card template with this name already exists.";
    page->addBlankTemplate();
    settle();
    EXPECT_EQ(page->templates(), before);
    EXPECT_EQ(notice(), "Unable to save template.");
}

TEST_F(LibraryCardsTemplatesTabTest, DefaultsAndDeletion) {
    openPage();
    const auto starters = library_cards::starterCardTemplates();
    // A starter made the default is the only one marked, and selected.
    page->setDefaultTemplate(page->templates()[2]);
    settle();
    EXPECT_EQ(cards->defaultTemplateIds, std::vector<std::string>{starters[2].id});
    EXPECT_EQ(defaults(), std::vector<std::string>{starters[2].id});
    EXPECT_EQ(page->selectedTemplate()->id, starters[2].id);
    // The current default does nothing.
    page->setDefaultTemplate(page->templates()[2]);
    settle();
    EXPECT_EQ(cards->defaultTemplateIds.size(), 1u);

    page->copyAndModify(starters[0]);
    settle();
    page->setDefaultTemplate(page->templates().front());
    settle();
    const std::string stored = page->templates().front().id;
    EXPECT_EQ(defaults(), std::vector<std::string>{stored});
    // Deleting the default archives it and leaves none marked; the first is selected.
    page->deleteTemplate(page->templates().front());
    settle();
    EXPECT_EQ(cards->archivedTemplateIds, std::vector<std::string>{stored});
    EXPECT_TRUE(defaults().empty());
    EXPECT_EQ(page->selectedTemplate()->id, page->templates().front().id);
    EXPECT_EQ(notice(), "Template deleted.");

    // A starter is never deleted; a template only on the page goes without a store call.
    page->deleteTemplate(page->templates().front());
    settle();
    EXPECT_EQ(page->templates().size(), starters.size());
    cards->savedTemplatesHaveTenant = false;
    page->upsertTemplate(CardTemplate::userDefined("draft", "Draft"));
    settle();
    const CardTemplate onlyOnThePage = page->templates().front();
    ASSERT_EQ(onlyOnThePage.name, "Draft");
    ASSERT_FALSE(onlyOnThePage.isPersisted);
    page->deleteTemplate(onlyOnThePage);
    settle();
    EXPECT_EQ(cards->archivedTemplateIds.size(), 1u);
    EXPECT_EQ(indexOf("Draft"), -1);
}

TEST_F(LibraryCardsTemplatesTabTest, RowsOfferWhatTheKindAndTheUserAllow) {
    openPage();
    page->copyAndModify(page->templates().front());
    settle();
    LibraryCardsTemplatesTab* tab = page->templatesTab();
    const int starterRow = indexOf("Horizontal ID Card");
    const int ownRow = indexOf("Horizontal ID Card Copy");
    EXPECT_EQ(actionKeys(starterRow), (std::vector<QString>{"default", "copy"}));
    EXPECT_EQ(actionKeys(ownRow), (std::vector<QString>{"default", "copy", "edit", "export", "delete"}));
    EXPECT_EQ(tab->rowActions(starterRow)->actions()[0].label, "Default");
    EXPECT_FALSE(tab->rowActions(starterRow)->actions()[0].run);
    EXPECT_EQ(tab->rowActions(ownRow)->actions()[0].label, "Set Default");

    // 759 px of table: the menu; 760: the buttons.
    QTableWidget* table = tab->table();
    for (const int wanted : {759, 760}) {
        for (int round = 0; round < 3 && table->viewport()->width() != wanted; ++round) {
            table->setFixedWidth(table->width() + wanted - table->viewport()->width());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(table->viewport()->width(), wanted);
        page->setActiveTab(1);
        EXPECT_EQ(tab->rowActions(ownRow)->isInline(), wanted >= 760) << wanted;
    }

    // Without "library_cards.update" a stored template cannot be edited, made default or deleted.
    window.reset();
    denied = {"library_cards.update"};
    cards->templates.clear();
    openPage();
    EXPECT_EQ(actionKeys(0), (std::vector<QString>{"default", "copy"}));
    EXPECT_FALSE(page->templatesTab()->rowActions(1)->actions()[0].run);
}

TEST_F(LibraryCardsTemplatesTabTest, ExportAndImportThroughTheFileDialogs) {
    testing::TemporaryDirectory folder;
    openPage();
    // Starters are not exported: no dialog opens.
    page->exportTemplate(page->templates().front());
    QCoreApplication::processEvents();
    EXPECT_TRUE(proposedNames.isEmpty());

    designerAnswer = [](const CardTemplate& t) { return t.copyWith({.name = std::string("Name")}); };
    page->copyAndModify(page->templates().front());
    settle();
    saveAnswer = folder.path() / "Name.SHVCARD";
    page->exportTemplate(page->templates().front());
    ASSERT_TRUE(testing::processEventsUntil([&] { return notice() == "Template exported successfully."; }));
    EXPECT_EQ(proposedNames, QStringList{"Name.shvcard"});
    const Json written = library_cards::readShvcardPackageFile(*saveAnswer);
    EXPECT_EQ(written["template"]["name"], "Name");

    designerAnswer = [](const CardTemplate& t) { return t.copyWith({.name = std::string("name 2")}); };
    page->copyAndModify(page->templates().back());
    settle();
    openAnswer = saveAnswer;
    page->importTemplate();
    ASSERT_TRUE(testing::processEventsUntil([&] { return notice() == "Template imported successfully."; }));
    EXPECT_EQ(page->templates().front().name, "Name 3");
    EXPECT_EQ(page->selectedTemplate()->name, "Name 3");

    // A file that is no package.
    std::ofstream(folder.path() / "broken.shvcard") << "[]";
    openAnswer = folder.path() / "broken.shvcard";
    const auto count = page->templates().size();
    page->importTemplate();
    ASSERT_TRUE(testing::processEventsUntil([&] { return notice() == "Select a valid .shvcard template file."; }));
    EXPECT_EQ(page->templates().size(), count);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
