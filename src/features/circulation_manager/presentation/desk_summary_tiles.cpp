#include "features/circulation_manager/presentation/desk_summary_tiles.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_member_rules.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

struct SummaryTileSpec {
    std::string_view CirculationDeskTexts::*label;
    const char* key;
    QRgb tone;
    bool money;
};

const SummaryTileSpec kSummaryTiles[] = {
    {&CirculationDeskTexts::itemsIssuedToday, "issuedToday", 0x1E88E5, false},
    {&CirculationDeskTexts::itemsReturnedToday, "returnedToday", 0x43A047, false},
    {&CirculationDeskTexts::activeLoans, "activeLoans", 0x5E35B1, false},
    {&CirculationDeskTexts::overdueItems, "overdue", 0xE53935, false},
    {&CirculationDeskTexts::reservationsPending, "reservations", 0xFB8C00, false},
    {&CirculationDeskTexts::referenceIssued, "referenceIssued", 0xFFB300, false},
    {&CirculationDeskTexts::finesCollectedToday, "finesCollectedToday", 0x14B8A6, true},
    {&CirculationDeskTexts::lostItems, "lostItems", 0xFF1744, false},
    {&CirculationDeskTexts::damagedItems, "damagedItems", 0xFF6D00, false},
};

}  // namespace

DeskSummaryTiles::DeskSummaryTiles(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desk-summary-tiles"));
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(10);
    for (const SummaryTileSpec& spec : kSummaryTiles) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("desk-summary-%1").arg(QString::fromLatin1(spec.key)));
        frame->setMinimumHeight(102);
        frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                                 .arg(frame->objectName(),
                                      desk_widgets::withAlpha(spec.tone, 7).name(QColor::HexArgb),
                                      desk_widgets::withAlpha(spec.tone, 18).name(QColor::HexArgb)));
        auto* column = new QVBoxLayout(frame);
        auto* label = new QLabel;
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 700; }").arg(QColor::fromRgb(spec.tone).name()));
        auto* value = new QLabel(QStringLiteral("0"));
        value->setStyleSheet(QStringLiteral("QLabel { font-size: 24px; font-weight: 800; }"));
        column->addWidget(label);
        column->addWidget(value);
        _tiles.push_back({spec.key, spec.money, frame, label, value});
    }
    retranslate();
    arrange(7);
}

void DeskSummaryTiles::retranslate() {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    for (std::size_t i = 0; i < _tiles.size(); ++i) _tiles[i].label->setText(LocalizationScope::text(texts.*kSummaryTiles[i].label));
}

void DeskSummaryTiles::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void DeskSummaryTiles::setSummary(const nlohmann::ordered_json& summary, const std::string& currencySymbol) {
    for (Tile& tile : _tiles) {
        const nlohmann::ordered_json value =
            summary.is_object() && summary.contains(tile.key) ? summary[tile.key] : nlohmann::ordered_json();
        tile.value->setText(QString::fromStdString(desk_member::summaryFigure(value, tile.money, currencySymbol)));
    }
}

QString DeskSummaryTiles::valueOf(const std::string& key) const {
    for (const Tile& tile : _tiles) {
        if (tile.key == key) return tile.value->text();
    }
    return {};
}

void DeskSummaryTiles::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    arrange(width >= 1200 ? 7 : width >= 760 ? 4 : width >= 480 ? 2 : 1);
}

void DeskSummaryTiles::arrange(int perLine) {
    if (perLine == _perLine) return;
    _perLine = perLine;
    for (const Tile& tile : _tiles) _grid->removeWidget(tile.frame);
    for (int i = 0; i < static_cast<int>(_tiles.size()); ++i) {
        _grid->addWidget(_tiles[static_cast<std::size_t>(i)].frame, i / perLine, i % perLine);
    }
    for (int c = 0; c < 7; ++c) _grid->setColumnStretch(c, c < perLine ? 1 : 0);
}

}  // namespace shelvora

#include "moc_desk_summary_tiles.cpp"
