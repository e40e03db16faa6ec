#include "features/library_cards/domain/card_print_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "support/fake_clock.h"
#include "support/fake_library_card_service.h"
#include "support/golden_json.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::CardPrintFileKind;
using library_cards::CardPrintSettings;
using library_cards::CardPrintSetupRow;
using library_cards::Json;

constexpr auto kLayout = CardPrintFileKind::PageLayout;
constexpr auto kProfile = CardPrintFileKind::PrinterProfile;

CardPrintSetupRow layoutRow() {
    CardPrintSettings settings;
    settings.media.pageSize = library_cards::CardPrintPageSize::Letter;
    settings.media.orientation = library_cards::CardPrintOrientation::Landscape;
    settings.media.columnsPerRow = 3;
    settings.media.marginLeftMm = 6.35;
    return {"media-1000", "Front Desk / A4", false, settings, false};
}

CardPrintSetupRow profileRow() {
    CardPrintSettings settings;
    settings.calibration.duplexMode = library_cards::CardDuplexMode::DoubleSided;
    settings.calibration.verticalOffsetMm = 0.8;
    settings.calibration.dpi = 600;
    settings.calibration.calibrationExpectedRulerMm = 150;
    settings.calibration.measuredHorizontalRulerMm = 150.3;
    settings.calibration.measuredVerticalRulerMm = 149.2;
    return {"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "  Office Laser  ", false, settings, false};
}

class CardPrintFilesTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    testing::TemporaryDirectory folder;
    testing::FakeClock clock;
    testing::FakeLibraryCardService service;
    library_cards::CardPrintSetup setup{service, {"org-1", "librarian", "local"}, clock};
    library_cards::CardPrintFiles files{setup, clock};
};

TEST_F(CardPrintFilesTest, FilesAreWrittenInTheirFixedShapeUnderAProposedName) {
    const SystemTime exportedAt = clock.now();
    testing::expectMatchesGolden("library_cards/front_desk.shvlayout",
                                 library_cards::cardPrintFileJson(layoutRow(), kLayout, exportedAt));
    testing::expectMatchesGolden("library_cards/office_laser.shvprinter",
                                 library_cards::cardPrintFileJson(profileRow(), kProfile, exportedAt));

    const std::tuple<const char*, CardPrintFileKind, const char*> names[] = {
        {"Front Desk / A4", kLayout, "front-desk-a4.shvlayout"},
        {"গ্রন্থাগার কার্ড", kLayout, "page-layout.shvlayout"},
        {"  --Hall__B--  ", kLayout, "hall-b.shvlayout"},
        {"Zebra ZC300 (600 dpi)", kProfile, "zebra-zc300-600-dpi.shvprinter"},
        {"", kProfile, "printer-profile.shvprinter"},
        {"مكتب", kProfile, "printer-profile.shvprinter"},
    };
    for (const auto& [name, kind, expected] : names) {
        EXPECT_EQ(library_cards::proposedCardPrintFileName(name, kind), expected) << name;
    }

    const auto target = folder.path() / "front-desk-a4.shvlayout";
    ASSERT_TRUE(files.exportRow(layoutRow(), kLayout, target));
    const std::string written = readWholeFile(target).value_or("");
    EXPECT_EQ(written, library_cards::cardPrintFileJson(layoutRow(), kLayout, exportedAt).dump(2));
    EXPECT_NE(written.find("\"margin_top_mm\": 14.0"), std::string::npos);

    CardPrintSetupRow preset = layoutRow();
    preset.isPredefined = true;
    EXPECT_FALSE(files.exportRow(preset, kLayout, folder.path() / "preset.shvlayout"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "preset.shvlayout"));
}

TEST_F(CardPrintFilesTest, ImportsCreateNewEntriesFromWrappedOrBareObjects) {
    const std::string text = library_cards::encodeCardPrintFile(
        library_cards::cardPrintFileJson(layoutRow(), kLayout, clock.now()));
    const auto wrapped = files.importFile(write("front.shvlayout", text), kLayout, "Page Layout", {});
    const auto again = files.importFile(write("front.shvlayout", text), kLayout, "Page Layout", {});
    EXPECT_NE(wrapped.saved["id"], again.saved["id"]);
    EXPECT_NE(wrapped.saved["id"], layoutRow().id);
    EXPECT_EQ(wrapped.saved["name"], "Front Desk / A4");
    EXPECT_EQ(wrapped.saved["page_size"], "Letter");
    EXPECT_EQ(wrapped.saved["columns_per_row"], 3);
    ASSERT_TRUE(again.cardSettings);
    EXPECT_EQ((*again.cardSettings)["user_defined_media_templates"].size(), 2u);

    Json bare = Json::parse(text)["layout"];
    bare["name"] = "  ";
    const auto content = library_cards::cardPrintFileContent(bare.dump(), "Hall B.SHVLAYOUT", kLayout, "Page Layout");
    EXPECT_EQ(content.name, "Hall B");
    EXPECT_EQ(content.settings.toMediaSettingsMap(), layoutRow().settings.toMediaSettingsMap());

    struct Case {
        const char* text;
        const char* fileName;
        const char* name;
    };
    const Case names[] = {
        {R"({"layout": {"name": " Annex "}})", "x.shvlayout", "Annex"},
        {R"({"layout": "text", "name": "Root"})", "x.shvlayout", "Root"},
        {R"({"name": ""})", ".shvlayout", "Page Layout"},
        {R"({"name": 12})", "x.shvlayout", "12"},
        // A printer profile file under the layout extension reads as a default layout of its name.
        {R"({"schema": "shelvora.library_card_printer_profile", "profile": {"name": "Laser"}})", "Laser.shvlayout",
         "Laser"},
    };
    for (const auto& c : names) {
        const auto read = library_cards::cardPrintFileContent(c.text, c.fileName, kLayout, "Page Layout");
        EXPECT_EQ(read.name, c.name) << c.text;
    }
    EXPECT_EQ(library_cards::cardPrintFileContent(names[4].text, "Laser.shvlayout", kLayout, "Page Layout")
                  .settings.toMediaSettingsMap(),
              CardPrintSettings{}.toMediaSettingsMap());
    for (const char* notAnObject : {"[]", "\"layout\"", "{broken", ""}) {
        EXPECT_THROW(library_cards::cardPrintFileContent(notAnObject, "x.shvlayout", kLayout, "Page Layout"), FormatError)
            << notAnObject;
    }
}

TEST_F(CardPrintFilesTest, AProfileFileKeepsItsMeasurementsAndTheStatusIsRecomputed) {
    Json file = library_cards::cardPrintFileJson(profileRow(), kProfile, clock.now());
    // A hand-edited status does not survive: it is worked out again from the lengths.
    file["profile"]["calibration_data"]["validation_status"] = "validated";
    CardPrintSettings current;
    current.media.columnsPerRow = 1;
    const auto imported =
        files.importFile(write("office.SHVPRINTER", file.dump()), kProfile, "Printer Profile", current);
    EXPECT_EQ(imported.saved["name"], "Office Laser");
    EXPECT_FALSE(service.profilePayloads.back().contains("id"));
    const Json& data = service.profilePayloads.back()["calibration_data"];
    EXPECT_EQ(data["expected_ruler_mm"], 150.0);
    EXPECT_EQ(data["measured_horizontal_mm"], 150.3);
    EXPECT_EQ(data["measured_vertical_mm"], 149.2);
    EXPECT_EQ(data["vertical_error_mm"], -0.8);
    EXPECT_EQ(data["validation_status"], "needs_adjustment");
    EXPECT_EQ(service.profilePayloads.back()["duplex_mode"], "double_sided");
    EXPECT_EQ(service.profilePayloads.back()["dpi"], 600);
}

TEST_F(CardPrintFilesTest, FilesUpToFifteenMebibytesAreReadAndLargerOnesRefusedAndLogged) {
    testing::IsolatedDataFolder logFolder;
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());

    std::string text = R"({"name": "Big"})";
    text.resize(library_cards::kCardPrintFileMaxBytes, ' ');
    const auto exact = write("big.shvlayout", text);
    EXPECT_EQ(library_cards::readCardPrintFileText(exact, kLayout).size(), library_cards::kCardPrintFileMaxBytes);
    text.push_back(' ');
    const auto over = write("over.shvlayout", text);
    try {
        files.importFile(over, kLayout, "Page Layout", {});
        ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Invalid page layout package");
    }
    EXPECT_THROW(library_cards::readCardPrintFileText(folder.path() / "missing.shvprinter", kProfile), FormatError);
    EXPECT_THROW(files.exportRow(profileRow(), kProfile, folder.path() / "no-folder" / "x.shvprinter"),
                 std::runtime_error);

    const std::string log = readWholeFile(logFolder.dataDirectory() / "support.log").value_or("");
    EXPECT_NE(log.find("LibraryCardsPage: ERROR import page layout | Invalid page layout package"), std::string::npos)
        << log;
    EXPECT_NE(log.find("LibraryCardsPage: ERROR export printer profile | profile=019...a5b(len=36) | "),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
