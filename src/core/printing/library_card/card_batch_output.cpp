#include "core/printing/library_card/card_batch_output.h"

#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <ctime>
#include <map>

#include "core/printing/background_print.h"
#include "core/printing/library_card/card_pdf_document.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/library_card/card_side_raster.h"

namespace shelvora::card_printing {

using library_cards::PreviewSample;
using library_cards::PreviewSide;

namespace {

std::string_view cardSideName(PreviewSide side) { return side == PreviewSide::Back ? "back" : "front"; }

// The sides of a run in order: members of the groups in order, front then back.
struct RunSide {
    std::size_t group = 0;
    std::size_t member = 0;
    PreviewSide side = PreviewSide::Front;
};

std::vector<RunSide> runSides(const CardRun& run, bool hasBack) {
    std::vector<RunSide> sides;
    for (std::size_t g = 0; g < run.groups.size(); ++g) {
        for (std::size_t m = 0; m < run.groups[g].members.size(); ++m) {
            sides.push_back({g, m, PreviewSide::Front});
            if (hasBack) sides.push_back({g, m, PreviewSide::Back});
        }
    }
    return sides;
}

void reportRun(const CardRun& run, CardRunProgress progress) {
    if (run.report) run.report(progress);
}

std::string finalListName(const CardRun& run) { return run.groups.size() == 1 ? run.groups.front().listName : "-"; }

int memberCount(const CardRun& run) {
    int count = 0;
    for (const auto& group : run.groups) count += static_cast<int>(group.members.size());
    return count;
}

}  // namespace

bool paintCardBatch(const CardRun& run, const library_cards::CardPrintSettings& settings,
                    const library_cards::CardTemplate& cardTemplate, CardPdfDocument& document) {
    const QSizeF card = cardSizePt(cardTemplate);
    const std::vector<RunSide> sides = runSides(run, cardTemplate.hasBack);
    // The whole flow from counts first: every card has one size, so no picture is needed for it.
    const std::vector<CardSheetPage> pages =
        layOutCardSheet(settings.media, std::vector<double>(sides.size(), card.width()), card.height());
    const int perMember = cardTemplate.hasBack ? 2 : 1;
    int sidesDone = 0;
    const bool finished = [&] {
        // Sides in flow order, drawn as each is rasterised: one picture in memory at a time.
        PreviewSample sample;
        std::size_t sampleOf = static_cast<std::size_t>(-1);
        for (const CardSheetPage& page : pages) {
            document.beginPage(page.widthPt, page.heightPt);
            // Slots of a page are not in flow order when the flow starts at the right or bottom.
            std::vector<CardSheetSlot> cards = page.cards;
            std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.unit < b.unit; });
            for (const CardSheetSlot& slot : cards) {
                if (run.stop.stop_requested()) return false;
                const RunSide& side = sides[slot.unit];
                const auto& group = run.groups[side.group];
                const std::size_t memberKey = slot.unit / static_cast<std::size_t>(perMember);
                if (memberKey != sampleOf) {
                    sample = PreviewSample::fromMember(group.members[side.member], run.organization);
                    sampleOf = memberKey;
                }
                const CardSidePicture picture = run.capture ? run.capture(side.side, sample) : CardSidePicture();
                if (picture.image.isNull()) {
                    throw CardOutputError("Unable to rasterize library card " + std::string(cardSideName(side.side)) +
                                          ".");
                }
                drawPlacedCard(document, picture, QRectF(slot.x, slot.y, card.width(), card.height()),
                               settings.calibration, side.side == PreviewSide::Back, 0);
                ++sidesDone;
                reportRun(run, {group.listName, sample.memberName.empty() ? sample.memberId : sample.memberName,
                                sidesDone, static_cast<int>(memberKey)});
            }
        }
        return true;
    }();
    if (!finished) return false;
    reportRun(run, {finalListName(run), "-", std::max(run.reservedSteps / 2, 1) + sidesDone, memberCount(run)});
    return true;
}

bool printCardBatch(CardRun run, const library_cards::CardPrintSettings& settings,
                    const library_cards::CardTemplate& cardTemplate, QPagedPaintDevice& device, PrintSteps& steps) {
    run.reservedSteps = 0;
    run.report = [&steps](const CardRunProgress& progress) {
        while (steps.done() < std::min(progress.stepDone, steps.total())) steps.advance();
    };
    CardPdfDocument document(device);
    const bool painted = paintCardBatch(run, settings, cardTemplate, document);
    // The job is dropped while the painter is still open.
    if (!painted) steps.stopped();
    document.finish();
    return painted && !steps.aborted();
}

bool buildCardBatchPdf(const CardRun& run, const library_cards::CardPrintSettings& settings,
                       const library_cards::CardTemplate& cardTemplate, const std::filesystem::path& target) {
    bool painted = false;
    const bool written = writeCardPdfFile(target, [&](CardPdfDocument& document) {
        painted = paintCardBatch(run, settings, cardTemplate, document);
        return painted;
    });
    return written && painted;
}

bool exportCardPngs(const CardRun& run, const library_cards::CardTemplate& cardTemplate,
                    const std::filesystem::path& folder, std::string_view timestamp) {
    std::map<std::string, int> folderUses;
    int written = 0;
    int membersDone = 0;
    for (const CardGenerationGroup& group : run.groups) {
        std::string part = safeCardFilePart(group.listName);
        if (part.empty()) part = "member-list";
        const int uses = folderUses[part]++;
        std::string name = part + "-" + std::string(timestamp);
        if (uses > 0) name += "-" + std::to_string(uses + 1);
        const std::filesystem::path groupFolder = folder / name;
        std::error_code error;
        std::filesystem::create_directories(groupFolder, error);
        if (error) throw CardOutputError("Unable to create " + groupFolder.string() + ": " + error.message());

        std::map<std::string, int> stemUses;
        for (const Json& member : group.members) {
            const PreviewSample sample = PreviewSample::fromMember(member, run.organization);
            std::string stem = safeCardFilePart(!sample.memberId.empty() ? sample.memberId : sample.memberName);
            if (stem.empty()) stem = "member";
            const int stemCount = stemUses[stem]++;
            const std::string fileStem = stemCount > 0 ? stem + "-" + std::to_string(stemCount + 1) : stem;
            for (PreviewSide side : {PreviewSide::Front, PreviewSide::Back}) {
                if (side == PreviewSide::Back && !cardTemplate.hasBack) break;
                if (run.stop.stop_requested()) return false;
                const QByteArray png = encodeCardPng(run.capture ? run.capture(side, sample).image : QImage());
                if (png.isEmpty()) {
                    throw CardOutputError("Unable to render " + std::string(cardSideName(side)) + " PNG for " + stem +
                                          ".");
                }
                const std::filesystem::path file = groupFolder / (fileStem + "_" + std::string(cardSideName(side)) + ".png");
                QSaveFile out(QString::fromStdString(file.string()));
                if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
                    throw CardOutputError("Unable to write " + file.string() + ": " + out.errorString().toStdString());
                }
                ++written;
                reportRun(run, {group.listName, sample.memberName.empty() ? stem : sample.memberName, written,
                                membersDone});
            }
            ++membersDone;
        }
    }
    reportRun(run, {finalListName(run), "-", std::max(run.reservedSteps - 1, 1) + written, membersDone});
    return true;
}

std::string safeCardFilePart(std::string_view text) {
    std::string out;
    bool pendingDash = false;
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    for (const char c : text.substr(first, last - first + 1)) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unsafe = byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        const bool blank = c == ' ' || c == '\t' || c == '\v' || c == '\f';
        if (unsafe || blank || c == '-') {
            pendingDash = true;
            continue;
        }
        if (pendingDash && !out.empty()) out += '-';
        pendingDash = false;
        out += c;
    }
    return out;
}

std::string cardExportTimestamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string cardExportBaseName(std::string_view templateName, std::string_view timestamp) {
    std::string part = safeCardFilePart(templateName);
    if (part.empty()) part = "library-cards";
    return part + "-" + std::string(timestamp);
}

}  // namespace shelvora::card_printing
