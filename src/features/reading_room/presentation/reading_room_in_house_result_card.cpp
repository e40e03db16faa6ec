#include "features/reading_room/presentation/reading_room_in_house_result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/reading_room_desk_texts.h"
#include "core/localization/reading_room_in_house_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_in_house_cover.h"

namespace shelvora {

using namespace reading_room_desk;
using Json = nlohmann::ordered_json;
namespace ihl = in_house_lending;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const ReadingRoomInHouseTexts& resultCardTexts() { return readingRoomInHouseTexts(LocalizationScope::current().language()); }

// A line of the card that lets taps through to the card and wraps long titles.
QLabel* cardLine(const QString& text, bool bold, qreal scale, QWidget* parent) {
    QLabel* label = bold ? deskBoldLabel(text, parent) : deskPlainLabel(text, parent);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (scale != 1.0) {
        QFont font = label->font();
        font = reading_room_desk::deskScaledFont(font, scale);
        label->setFont(font);
    }
    deskStartAlign(label);
    return label;
}

}  // namespace

QLabel* inHouseStatusChip(const Json& item, QWidget* parent) {
    const ReadingRoomInHouseTexts& t = resultCardTexts();
    const bool dark = AppTheme::isDarkActive();
    auto* chip = new QLabel(deskText(ihl::isAssigned(item) ? t.assigned : t.available), parent);
    chip->setObjectName(QStringLiteral("reading-room-in-house-result-status"));
    chip->setStyleSheet(ihl::isEligible(item)
                            ? QStringLiteral("QLabel { background: rgba(22,163,74,0.12); color: %1; border-radius: 10px; "
                                             "padding: 2px 10px; font-weight: 700; }")
                                  .arg(dark ? QStringLiteral("#4ADE80") : QStringLiteral("#15803D"))
                            : QStringLiteral("QLabel { background: rgba(220,38,38,0.12); color: %1; border-radius: 10px; "
                                             "padding: 2px 10px; font-weight: 700; }")
                                  .arg(dark ? QStringLiteral("#F87171") : QStringLiteral("#B91C1C")));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

InHouseResultCard::InHouseResultCard(const Json& item, bool showCover, QWidget* parent) : QPushButton(parent) {
    const ReadingRoomInHouseTexts& t = resultCardTexts();
    const bool dark = AppTheme::isDarkActive();
    const bool eligible = ihl::isEligible(item);
    setObjectName(QStringLiteral("reading-room-in-house-result-card"));
    setEnabled(eligible);
    setCursor(eligible ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QString title = q(ihl::displayValue(item.value("item_title", Json())));
    setAccessibleName(title + QStringLiteral(", ") + deskText(ihl::isAssigned(item) ? t.assigned : t.available));
    setStyleSheet(QStringLiteral("QPushButton#reading-room-in-house-result-card { text-align: left; border: 1px solid %1; "
                                 "border-radius: 12px; background: %2; padding: 0; }"
                                 "QPushButton#reading-room-in-house-result-card:hover { border-color: #14B8A6; }"
                                 "QPushButton#reading-room-in-house-result-card:focus { border: 2px solid #14B8A6; }")
                      .arg(dark ? QStringLiteral("#334155") : QStringLiteral("#E5E7EB"),
                           dark ? QStringLiteral("#111827") : QStringLiteral("#FFFFFF")));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* slot = new QWidget(this);
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    slot->setFixedWidth(48);
    auto* slotColumn = new QVBoxLayout(slot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotColumn->addWidget(new InHouseItemCover(item, showCover, 58, InHouseItemCover::Fit::Contain, slot), 0, Qt::AlignCenter);
    slotColumn->addStretch(1);
    row->addWidget(slot, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(cardLine(title, true, 1.0, this));
    if (const std::string byline = ihl::authorLine(item); !byline.empty()) lines->addWidget(cardLine(q(byline), false, 0.85, this));
    lines->addWidget(cardLine(q(ihl::displayValue(item.value("accession_number", Json()))) + QStringLiteral(" · ") +
                                  q(ihl::displayValue(Json(ihl::scanIdentifier(item)))),
                              false, 1.0, this));
    lines->addWidget(cardLine(deskText(t.issuedTo) + QStringLiteral(": ") + q(ihl::issuedTo(item)), false, 1.0, this));
    lines->addWidget(inHouseStatusChip(item, this), 0, Qt::AlignLeading);
    row->addLayout(lines, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize InHouseResultCard::sizeHint() const { return layout()->sizeHint(); }

QSize InHouseResultCard::minimumSizeHint() const { return layout()->minimumSize(); }

int InHouseResultCard::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

}  // namespace shelvora

#include "moc_reading_room_in_house_result_card.cpp"
