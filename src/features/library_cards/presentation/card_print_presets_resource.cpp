#include "features/library_cards/presentation/card_print_presets_resource.h"

#include <QFile>

#include "features/library_cards/domain/card_print_presets.h"

// Outside any namespace, as Q_INIT_RESOURCE requires. The catalogue lives in a static library, so
// the linker keeps it only when asked for.
static void initLibraryCardResources() { Q_INIT_RESOURCE(library_card_assets); }

namespace shelvora::library_cards {

std::optional<std::string> readCardPrintPresetCatalog() {
    static const bool initialised = (initLibraryCardResources(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/") + QString::fromUtf8(kCardPrintPresetsAsset.data(),
                                                       static_cast<qsizetype>(kCardPrintPresetsAsset.size())));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace shelvora::library_cards
