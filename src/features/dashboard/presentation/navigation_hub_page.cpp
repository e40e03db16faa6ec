#include "features/dashboard/presentation/navigation_hub_page.h"

#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/localization/navigation_hub_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {
namespace {

// Each card's icon tile: a soft fill and the icon's ink.
struct HubTileColours {
    QColor fill;
    QColor ink;
};

constexpr std::array<std::pair<QRgb, QRgb>, 8> kHubTiles{{
    {0xFFCCFBF1, 0xFF0F766E},
    {0xFFDBEAFE, 0xFF1D4ED8},
    {0xFFFEF3C7, 0xFFB45309},
    {0xFFEDE9FE, 0xFF6D28D9},
    {0xFFFCE7F3, 0xFFBE185D},
    {0xFFDCFCE7, 0xFF15803D},
    {0xFFFFEDD5, 0xFFC2410C},
    {0xFFE0F2FE, 0xFF0369A1},
}};

HubTileColours hubTile(int index) {
    const auto& [fill, ink] = kHubTiles[static_cast<std::size_t>(index) % kHubTiles.size()];
    return {QColor::fromRgba(fill), QColor::fromRgba(ink)};
}

QPixmap hubTilePixmap(const QString& iconKey, int index, int size) {
    const qreal ratio = 2.0;
    QPixmap tile(QSize(size, size) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto colours = hubTile(index);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 12, 12);
    const int iconSize = size / 2;
    painter.drawPixmap((size - iconSize) / 2, (size - iconSize) / 2, navigationIcon(iconKey, iconSize, colours.ink));
    return tile;
}

// The text cut to at most `lines` lines of `width`, the last ending in an ellipsis when cut.
QString hubElided(const QString& text, const QFont& font, int width, int lines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString shown;
    const QFontMetrics metrics(font);
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        if (n == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            shown += elidedInReadingOrder(metrics, text.mid(line.textStart()), width);
            break;
        }
        shown += part;
    }
    layout.endLayout();
    return shown.trimmed();
}

}  // namespace

NavigationHubCard::NavigationHubCard(NavigationHubItem item, int paletteIndex, QWidget* parent)
    : QAbstractButton(parent), _item(std::move(item)), _tile(hubTilePixmap(_item.icon.c_str(), paletteIndex, 44)) {
    setObjectName(QStringLiteral("navigation-hub-card"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(LocalizationScope::text(_item.title));
    setAccessibleName(text());
    setAccessibleDescription(LocalizationScope::text(_item.description));
}

QSize NavigationHubCard::sizeHint() const { return {280, NavigationHubPage::kCardHeight}; }

void NavigationHubCard::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationHubCard::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavigationHubCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const QPalette& colours = palette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor teal = hubTile(0).ink;
    painter.setPen(QPen(hasFocus() || _hovered ? teal : colours.color(QPalette::Mid), hasFocus() ? 2 : 1));
    painter.setBrush(colours.color(QPalette::Base));
    painter.drawRoundedRect(box, 14, 14);

    const int pad = 18;
    const QRect content = rect().adjusted(pad, pad, -pad, -pad);
    const int tileSize = 44;
    const QRect tileRect = QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignTop, {tileSize, tileSize}, content);
    painter.drawPixmap(tileRect.topLeft(), _tile);

    const auto title = AppTheme::textStyle(TextRole::TitleMedium, dark);
    const auto body = AppTheme::textStyle(TextRole::BodyMedium, dark);
    // Scripts drawn from fallback fonts (Bengali, Arabic) stand taller than the font's own metrics,
    // so lines get room and are never clipped.
    const int leading = int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextDontClip;
    QRect textArea = content.adjusted(0, tileSize + 12, 0, 0);
    painter.setFont(title.font);
    painter.setPen(title.color);
    const int titleHeight = QFontMetrics(title.font).height() * 4 / 3;
    painter.drawText(QRect(textArea.topLeft(), QSize(textArea.width(), titleHeight)), leading,
                     elidedInReadingOrder(QFontMetrics(title.font), text(), textArea.width()));
    textArea.setTop(textArea.top() + titleHeight + 4);

    const int linkHeight = QFontMetrics(body.font).height() * 4 / 3;
    painter.setFont(body.font);
    painter.setPen(body.color);
    const QRect descriptionRect = textArea.adjusted(0, 0, 0, -linkHeight - 4);
    painter.drawText(descriptionRect, leading | Qt::TextWordWrap,
                     hubElided(accessibleDescription(), body.font, descriptionRect.width(), 3));

    QFont link = body.font;
    link.setWeight(QFont::DemiBold);
    painter.setFont(link);
    painter.setPen(teal);
    const auto& texts = navigationHubTexts(LocalizationScope::current().language());
    painter.drawText(QRect(content.left(), content.bottom() - linkHeight, content.width(), linkHeight), leading,
                     LocalizationScope::text(texts.open) + (isRightToLeft() ? QStringLiteral(" ←") : QStringLiteral(" →")));
}

NavigationHubPage::NavigationHubPage(AppConfig& config, const std::string& mode,
                                     std::function<void(const NavigationTarget&, const QString& title)> open,
                                     std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), _mode(navigationHubModeOf(mode)) {
    setObjectName(QStringLiteral("navigation-hub"));
    const bool reports = _mode == NavigationHubMode::Reports;
    const auto& language = LocalizationScope::current();
    const auto& texts = navigationHubTexts(language.language());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainPageHeaderOptions headerOptions;
    headerOptions.onBack = std::move(onBack);
    layout->addWidget(new MainPageHeader(config, std::move(headerOptions), this));

    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(24, 20, 24, 8);
    panel->setSpacing(14);
    auto* tile = new QLabel;
    tile->setPixmap(hubTilePixmap(reports ? QStringLiteral("report") : QStringLiteral("search"), reports ? 3 : 0, 48));
    panel->addWidget(tile, 0, Qt::AlignTop);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    auto* title = new QLabel(LocalizationScope::text(reports ? language.navigationHub_reportsTitle()
                                                             : language.navigationHub_searchTitle()));
    title->setObjectName(QStringLiteral("navigation-hub-title"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    auto* subtitle = new QLabel(LocalizationScope::text(reports ? texts.reportsSubtitle : texts.searchSubtitle));
    subtitle->setObjectName(QStringLiteral("navigation-hub-subtitle"));
    subtitle->setWordWrap(true);
    AppTheme::setTextRole(subtitle, TextRole::BodyMedium);
    headings->addWidget(title);
    headings->addWidget(subtitle);
    panel->addLayout(headings, 1);
    layout->addLayout(panel);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(false);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _cardArea = new QWidget;
    _scroll->setWidget(_cardArea);
    _scroll->viewport()->installEventFilter(this);
    layout->addWidget(_scroll, 1);

    const auto permitted = [&config](std::string_view key) { return config.hasPermission(key); };
    int index = 0;
    for (auto& item : navigationHubItems(_mode, texts, permitted)) {
        auto* card = new NavigationHubCard(std::move(item), index++, _cardArea);
        connect(card, &QAbstractButton::clicked, this, [card, open] {
            SupportLogger::action("NavigationHubPage", "open:" + std::string(card->item().title));
            if (open) open(card->item().target, card->text());
        });
        _cards.push_back(card);
    }
    arrangeCards();
}

bool NavigationHubPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize) arrangeCards();
    return QWidget::eventFilter(watched, event);
}

void NavigationHubPage::arrangeCards() {
    const int margin = 24;
    const int available = std::max(1, _scroll->viewport()->width() - 2 * margin);
    const int cardWidth = navigationHubCardWidth(available);
    const int perRow = std::max(1, (available + kSpacing) / (cardWidth + kSpacing));
    const bool rtl = isRightToLeft();
    int bottom = margin;
    for (std::size_t i = 0; i < _cards.size(); ++i) {
        const int column = static_cast<int>(i) % perRow;
        const int row = static_cast<int>(i) / perRow;
        int x = margin + column * (cardWidth + kSpacing);
        if (rtl) x = margin + available - (x - margin) - cardWidth;
        const int y = margin + row * (kCardHeight + kSpacing);
        _cards[i]->setGeometry(x, y, cardWidth, kCardHeight);
        bottom = y + kCardHeight + margin;
    }
    _cardArea->resize(available + 2 * margin, bottom);
}

}  // namespace shelvora

#include "moc_navigation_hub_page.cpp"
