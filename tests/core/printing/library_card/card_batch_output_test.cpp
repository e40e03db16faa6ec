#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>
#include <stop_token>

#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_sample_sheet.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/printing/library_card/card_side_support.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace card_printing;
using library_cards::CardPrintSettings;
using library_cards::PreviewSample;
using library_cards::PreviewSide;
constexpr double kMm = library_cards::kCardPointsPerMm;

CardPrintSettings a4Settings() {
    CardPrintSettings settings;
    auto& media = settings.media;
    media.marginLeftMm = media.marginTopMm = media.marginRightMm = media.marginBottomMm = 10;
    media.horizontalGapMm = media.verticalGapMm = 5;
    media.columnsPerRow = 2;
    media.rowsPerPage = 0;
    return settings;
}

std::vector<Json> members(int count, const std::string& prefix = "M-") {
    std::vector<Json> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(Json{{"name", "Member " + std::to_string(i)},
                           {"library_card_number", prefix + std::to_string(100200 + i * 7)}});
    }
    return out;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class CardBatchOutputTest : public ::testing::Test {
protected:
    void SetUp() override { AppFonts::ensureRegistered(); }
    CardSideCapture capture(const library_cards::CardTemplate& cardTemplate) {
        return [this, cardTemplate](PreviewSide side, const PreviewSample& sample) {
            return captureCardSide(_painter, cardTemplate, side, sample);
        };
    }
    std::filesystem::path path(const char* name) const { return std::filesystem::path(_dir.path().toStdString()) / name; }

    std::shared_ptr<BarcodeEncoder> _encoder = makeZintBarcodeEncoder();
    CardImageCache _pictures{{}};
    CardSidePainter _painter{*_encoder, &_pictures};
    QTemporaryDir _dir;
};

TEST_F(CardBatchOutputTest, EveryPrintedCardScansAtThreeHundredDpi) {
    const auto cardTemplate = testing::scanTestTemplate();
    CardRun run;
    run.groups = {{"Class 5", members(5)}, {"Class 6", members(5, "B-")}};
    run.capture = capture(cardTemplate);
    const CardPrintSettings settings = a4Settings();
    const auto target = path("cards.pdf");
    ASSERT_TRUE(buildCardBatchPdf(run, settings, cardTemplate, target));
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    const std::string file = readAll(target);
    const QByteArray pdf = QByteArray::fromStdString(file);

    const auto pages = testing::rendered(pdf, 300);
    if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    const QSizeF card = cardSizePt(cardTemplate);
    const auto layout = layOutCardSheet(settings.media, std::vector<double>(20, card.width()), card.height());
    ASSERT_EQ(pages->size(), layout.size());
    ASSERT_EQ(layout.size(), 3U);
    const auto decoder = makeZxingBarcodeDecoder();
    int scanned = 0;
    for (std::size_t p = 0; p < layout.size(); ++p) {
        for (const auto& slot : layout[p].cards) {
            if (slot.unit % 2 == 1) continue;  // backs carry no code
            const std::size_t member = slot.unit / 2;
            const Json& row = member < 5 ? run.groups[0].members[member] : run.groups[1].members[member - 5];
            const std::string expected = row["library_card_number"];
            const double unit = card.width() / 400;  // points per design unit
            const QRectF bars(slot.x + 20 * unit, slot.y + 150 * unit, 260 * unit, 60 * unit);
            const QRectF qr(slot.x + 300 * unit, slot.y + 120 * unit, 90 * unit, 90 * unit);
            EXPECT_EQ(decoder->decode(testing::crop((*pages)[p], bars, 300)), expected) << "barcode " << member;
            EXPECT_EQ(decoder->decode(testing::crop((*pages)[p], qr, 300)), expected) << "qr " << member;
            ++scanned;
        }
    }
    EXPECT_EQ(scanned, 10);

    if (const auto images = testing::popplerOutput(QStringLiteral("pdfimages"), pdf, {QStringLiteral("-list")})) {
        const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s"), QRegularExpression::MultilineOption);
        EXPECT_EQ(images->count(row), 20) << images->toStdString();
        EXPECT_FALSE(images->contains(QStringLiteral("jpeg"))) << images->toStdString();
    }
    if (const auto info = testing::popplerOutput(QStringLiteral("pdfinfo"), pdf)) {
        EXPECT_TRUE(info->contains(QStringLiteral("595.276 x 841.89 pts"))) << info->toStdString();
    }
}

// What a reader copies or searches out of the written file: the sides are pictures, and their lines
// of text lie over them unseen, as the side drew them.
TEST_F(CardBatchOutputTest, CardTextReadsBackFromTheFileAsTheSidesShowIt) {
    using library_cards::CardElement;
    const auto line = [](const char* id, double y, const char* value) {
        CardElement element = CardElement::forType(id, "data_field");
        element.x = 20;
        element.y = y;
        element.width = 360;
        element.height = 26;
        element.value = value;
        return element;
    };
    CardElement bars = CardElement::forType("bars", "barcode");
    bars.x = 20;
    bars.y = 140;
    bars.width = 300;
    bars.height = 80;
    bars.value = "{{library_card_number}}";
    bars.showText = true;
    library_cards::CardTemplate::Changes changes;
    changes.elements = library_cards::makeCardElements(
        {line("name", 16, "{{member_name}}"), line("card", 48, "Card {{library_card_number}}"),
         line("desk", 80, "Desk 10:45 (A) = 5 + 3"), bars});
    changes.backElements = library_cards::makeCardElements({line("type", 40, "{{member_type}}")});
    changes.hasBack = true;
    const auto cardTemplate = library_cards::CardTemplate::userDefined("text", "Text Card").copyWith(changes);

    struct Case {
        const char* language;
        const char* name;
        const char* card;
        const char* type;
    };
    const Case cases[] = {{"en", "Amina Rahman", "INV-2026-0001", "Student"},
                          {"bn", "রহিম প্রধান", "M-2026-0042", "সদস্য ক্ষতিপূরণ"},
                          {"ar", "محمد عبد الله", "M-2026-0043", "طالب دراسات عليا"}};
    CardRun run;
    run.groups = {{"Class 5", {}}};
    for (const Case& c : cases) {
        run.groups[0].members.push_back(
            Json{{"name", c.name}, {"library_card_number", c.card}, {"member_type", c.type}});
    }
    run.capture = capture(cardTemplate);
    ASSERT_TRUE(buildCardBatchPdf(run, a4Settings(), cardTemplate, path("text.pdf")));
    const QByteArray pdf = QByteArray::fromStdString(readAll(path("text.pdf")));
    const std::optional<QString> text = testing::extractedPdfText(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const Case& c : cases) {
        const QString card = QString::fromUtf8(c.card);
        for (const QString& expected : {QString::fromUtf8(c.name), QStringLiteral("Card ") + card, QString::fromUtf8(c.type)}) {
            EXPECT_TRUE(text->contains(expected)) << c.language << " " << expected.toStdString() << "\n"
                                                  << text->toStdString();
        }
        // The card line and the value under the bars.
        EXPECT_EQ(text->count(card), 2) << c.language << "\n" << text->toStdString();
    }
    EXPECT_EQ(text->count(QStringLiteral("Desk 10:45 (A) = 5 + 3")), 3) << text->toStdString();

    // The text changes nothing a printer or a screen shows: the same run as pictures alone renders alike.
    run.capture = [&](PreviewSide side, const PreviewSample& sample) {
        return rasteriseCardSide(_painter, cardTemplate, side, sample);
    };
    ASSERT_TRUE(buildCardBatchPdf(run, a4Settings(), cardTemplate, path("pictures.pdf")));
    const QByteArray pictures = QByteArray::fromStdString(readAll(path("pictures.pdf")));
    EXPECT_TRUE(testing::extractedPdfText(pictures)->trimmed().isEmpty());
    const auto withText = testing::rendered(pdf, 150);
    const auto withoutText = testing::rendered(pictures, 150);
    if (!withText || !withoutText) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    ASSERT_EQ(withText->size(), withoutText->size());
    for (std::size_t page = 0; page < withText->size(); ++page) {
        EXPECT_TRUE((*withText)[page].pixels == (*withoutText)[page].pixels) << "page " << page;
    }
}

TEST_F(CardBatchOutputTest, ProgressCountsSidesAndAFailedOrStoppedRunLeavesNoFile) {
    const auto cardTemplate = testing::scanTestTemplate();
    std::vector<CardRunProgress> reports;
    CardRun run;
    run.reservedSteps = 5;
    run.groups = {{"Class 5", members(2)}};
    run.capture = capture(cardTemplate);
    run.report = [&](const CardRunProgress& progress) { reports.push_back(progress); };
    ASSERT_TRUE(buildCardBatchPdf(run, a4Settings(), cardTemplate, path("ok.pdf")));
    const std::vector<CardRunProgress> expected{{"Class 5", "Member 0", 1, 0}, {"Class 5", "Member 0", 2, 0},
                                                {"Class 5", "Member 1", 3, 1}, {"Class 5", "Member 1", 4, 1},
                                                {"Class 5", "-", 2 + 4, 2}};
    EXPECT_EQ(reports, expected);

    run.capture = [&](PreviewSide side, const PreviewSample& sample) {
        return side == PreviewSide::Back ? QImage() : rasteriseCardSide(_painter, cardTemplate, side, sample);
    };
    try {
        buildCardBatchPdf(run, a4Settings(), cardTemplate, path("failed.pdf"));
        ADD_FAILURE() << "a side that cannot be drawn must fail the run";
    } catch (const CardOutputError& error) {
        EXPECT_STREQ(error.what(), "Unable to rasterize library card back.");
    }
    EXPECT_FALSE(std::filesystem::exists(path("failed.pdf")));
    EXPECT_FALSE(std::filesystem::exists(path("failed.pdf.part")));

    std::stop_source stop;
    stop.request_stop();
    run.stop = stop.get_token();
    EXPECT_FALSE(buildCardBatchPdf(run, a4Settings(), cardTemplate, path("stopped.pdf")));
    EXPECT_FALSE(std::filesystem::exists(path("stopped.pdf")));
}

TEST_F(CardBatchOutputTest, PngFoldersAndFilesCountTheirRepeats) {
    const auto cardTemplate = testing::scanTestTemplate();
    CardRun run;
    run.reservedSteps = 3;
    run.groups = {{"Class 5", {Json{{"member_id", "M-1"}}, Json{{"member_id", "M-1"}}, Json{{"name", "No Id"}}}},
                  {"  Class 5 ", {Json{{"member_id", "M/2"}}}},
                  {"***", {Json::object()}}};
    run.capture = capture(cardTemplate);
    CardRunProgress last;
    run.report = [&](const CardRunProgress& progress) { last = progress; };
    const auto folder = path("png");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(exportCardPngs(run, cardTemplate, folder, "20260101-090000"));
    for (const char* file : {"Class-5-20260101-090000/M-1_front.png", "Class-5-20260101-090000/M-1_back.png",
                             "Class-5-20260101-090000/M-1-2_front.png", "Class-5-20260101-090000/No-Id_back.png",
                             "Class-5-20260101-090000-2/M-2_front.png", "member-list-20260101-090000/member_front.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
    }
    const QImage front(QString::fromStdString((folder / "Class-5-20260101-090000/M-1_front.png").string()));
    EXPECT_EQ(front.size(), QSize(1200, 757));
    EXPECT_EQ(last, (CardRunProgress{"-", "-", 2 + 10, 5}));

    run.capture = [](PreviewSide, const PreviewSample&) { return QImage(); };
    try {
        exportCardPngs(run, cardTemplate, path("png2"), "20260101-090000");
        ADD_FAILURE() << "a side that cannot be drawn must fail the export";
    } catch (const CardOutputError& error) {
        EXPECT_STREQ(error.what(), "Unable to render front PNG for M-1.");
    }
}

TEST_F(CardBatchOutputTest, TheSampleSheetPairsFrontAndBackPerModeLikeRealCards) {
    const auto cardTemplate = testing::scanTestTemplate();
    CardSampleRun run;
    run.capture = capture(cardTemplate);
    run.organization.logoUrl = "https://logo.test/404";
    int fetches = 0;
    run.fetch = [&](const std::string&) -> std::optional<std::string> {
        ++fetches;
        return std::nullopt;
    };
    const auto items = cardSampleItems(run, cardTemplate);
    std::vector<std::string> labels;
    for (const auto& item : items) labels.push_back(item.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Front - ideal", "Back - ideal", "Front - minimum", "Back - minimum",
                                                "Front - maximum", "Back - maximum"}));
    EXPECT_TRUE(items[0].sample.organizationLogoUrl.empty());  // a logo that fails to load: none
    EXPECT_EQ(cardSampleItems(run, testing::scanTestTemplate(false)).size(), 3U);

    // 85.6 + 12 + 85.6 = 183.2 mm: one pair a row of the 190 mm content width whatever the columns.
    CardPrintSettings settings = a4Settings();
    settings.media.columnsPerRow = 3;
    const QSizeF card = cardSizePt(cardTemplate);
    const auto pages = layOutCardSheet(settings.media, std::vector<double>(3, 183.2 * kMm), card.height() + 11);
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_NEAR(pages[0].cards[1].y - pages[0].cards[0].y, card.height() + 11 + 5 * kMm, 1e-9);

    const QByteArray pdf = buildCardSamplePdf(run, settings, cardTemplate);
    if (const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), pdf)) {
        for (const auto& label : labels) EXPECT_TRUE(text->contains(QString::fromStdString(label))) << label;
        // The cards' own text too, under each mode's label.
        for (const auto& item : items) {
            EXPECT_TRUE(text->contains(QString::fromStdString(item.sample.memberName))) << item.label;
        }
    }
    // The samples' names in Bengali (conjuncts) and Arabic read back as the cards show them.
    for (const AppLanguage language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
        CardSampleRun localized = run;
        localized.language = language;
        const auto text = testing::extractedPdfText(buildCardSamplePdf(localized, settings, cardTemplate));
        if (!text) break;
        for (const auto& item : cardSampleItems(localized, cardTemplate)) {
            const QString name = QString::fromStdString(item.sample.memberName);
            EXPECT_TRUE(text->contains(name)) << item.label << " " << name.toStdString() << "\n" << text->toStdString();
        }
    }
    if (const auto fonts = testing::popplerOutput(QStringLiteral("pdffonts"), pdf)) {
        EXPECT_TRUE(fonts->contains(QStringLiteral("InterPrint"))) << fonts->toStdString();
    }
    run.capture = [](PreviewSide, const PreviewSample&) { return QImage(); };
    EXPECT_THROW(
        {
            try {
                buildCardSamplePdf(run, settings, cardTemplate);
            } catch (const CardOutputError& error) {
                EXPECT_STREQ(error.what(), "Unable to rasterize library card Front - ideal for PDF output.");
                throw;
            }
        },
        CardOutputError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
