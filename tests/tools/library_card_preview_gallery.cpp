// The seven starter card templates in their framed previews, filled with a Bengali or an Arabic
// member, in the light or dark theme and any interface language (screenshots). The cards are never
// mirrored, also under the Arabic interface.
#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QTimer>

#include "core/localization/app_language.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/preview/template_preview_card.h"
#include "gallery_grab.h"

using namespace shelvora;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"member", "bn or ar: the member's name", "member", "bn"},
                       {"side", "front or back", "side", "front"},
                       {"grab", "Write a PNG and quit.", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    AppFonts::ensureRegistered();

    const bool bengali = parser.value("member") != QLatin1String("ar");
    const library_cards::Json member{
        {"name", bengali ? "রহিম উদ্দিন আহমেদ" : "رحيم الدين أحمد"},
        {"library_card_number", "LIB-2026-0042"},
        {"member_type", bengali ? "ছাত্র" : "طالب"},
        {"expiry_date", "2027-12-31"},
        {"address", bengali ? "কেন্দ্রীয় গ্রন্থাগার, ঢাকা" : "المكتبة المركزية، القاهرة"}};

    const std::shared_ptr<const BarcodeEncoder> encoder = makeZintBarcodeEncoder();
    auto pictures = std::make_shared<card_printing::CardImageCache>(card_printing::CardImageCache::Rules{});
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    int index = 0;
    for (const auto& starter : library_cards::starterCardTemplates()) {
        auto* card = new TemplatePreviewCard(encoder, pictures, &window);
        TemplatePreviewCard::Inputs inputs;
        inputs.cardTemplate = starter;
        inputs.side = parser.value("side") == QLatin1String("back") ? library_cards::PreviewSide::Back
                                                                    : library_cards::PreviewSide::Front;
        inputs.members = {member};
        inputs.language = LocalizationScope::current().language();
        inputs.printing = index == 1;
        card->setOnPrintSample([] {});
        card->setOnMagnify([] {});
        card->setFixedWidth(starter.isPortrait() ? 260 : 380);
        card->setInputs(inputs);
        grid->addWidget(card, index / 4, index % 4, Qt::AlignTop);
        ++index;
    }
    window.resize(1680, 900);
    window.show();
    if (parser.isSet("grab")) gallery::grabAndQuit(app, &window, parser.value("grab"), 600);
    return app.exec();
}
