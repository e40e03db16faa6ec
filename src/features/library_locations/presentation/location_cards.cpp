#include "core/localization/plural_forms.h"
#include "features/library_locations/presentation/location_cards.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/shelf_location_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_elision.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/table_action_menu.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/library_locations/presentation/location_picture.h"
#include "features/library_locations/presentation/shelf_items_dialog.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace shelf_locations;

QString cardQText(const std::string& text) { return QString::fromStdString(text); }

// One line of text cut with an ellipsis at the end of its reading order; the whole text is the
// tooltip.
class LocationCardElidedLabel : public QLabel {
public:
    LocationCardElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), _full(text) {
        setToolTip(text);
        setTextFormat(Qt::PlainText);
        setAlignment(readingSideAlignment());
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(elidedInReadingOrder(fontMetrics(), _full, width()));
    }

private:
    QString _full;
};

QLabel* makeCardCodeLabel(const Json& location, double pointScale, QWidget* parent) {
    auto* code = new QLabel(cardQText(memberText(location, "code")), parent);
    code->setObjectName(QStringLiteral("location-card-code"));
    code->setTextFormat(Qt::PlainText);
    code->setAlignment(readingSideAlignment());
    QFont heavy = code->font();
    heavy.setWeight(QFont::Black);
    if (pointScale > 0) heavy.setPointSizeF(pointScale);
    code->setFont(heavy);
    return code;
}

QColor locationCardMutedInk() { return AppTheme::isDarkActive() ? QColor(0x94, 0xA3, 0xB8) : QColor(0x64, 0x74, 0x8B); }

}  // namespace

LocationCard::LocationCard(const Json& location, LocationCardActions actions, bool bordered, QWidget* parent)
    : QFrame(parent), _location(location), _actions(std::move(actions)), _bordered(bordered) {
    _check = new QCheckBox(this);
    _check->setObjectName(QStringLiteral("location-card-select"));
    _check->setAccessibleName(cardQText(memberText(location, "code")));
    _check->hide();
    connect(_check, &QCheckBox::clicked, this, [this] {
        if (_actions.toggleSelected) _actions.toggleSelected();
    });
    _longPress = new QTimer(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, &LocationCard::hold);
}

void LocationCard::setSelection(bool selected, bool selectionActive, bool checkEnabled) {
    _selected = selected;
    _check->setVisible(selectionActive);
    _check->setChecked(selected);
    _check->setEnabled(checkEnabled);
    update();
}

void LocationCard::hold() {
    if (_actions.toggleSelected) _actions.toggleSelected();
}

void LocationCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressedAt = event->position().toPoint();
        _longPress->start();
    }
    QFrame::mousePressEvent(event);
}

void LocationCard::mouseReleaseEvent(QMouseEvent* event) {
    _longPress->stop();
    QFrame::mouseReleaseEvent(event);
}

void LocationCard::mouseMoveEvent(QMouseEvent* event) {
    // A drag (a scroll by touch) is no long press.
    if ((event->position().toPoint() - _pressedAt).manhattanLength() > 12) _longPress->stop();
    QFrame::mouseMoveEvent(event);
}

void LocationCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = _bordered ? 16 : 0;
    if (_bordered) {
        painter.setPen(QPen(_selected ? QColor(0x14, 0xB8, 0xA6) : (dark ? QColor(0x33, 0x41, 0x55) : QColor(0xE2, 0xE8, 0xF0)),
                            _selected ? 1.5 : 1));
        painter.setBrush(dark ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (_selected) {
        // The accent colour at 8 % over the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x14, 0xB8, 0xA6, 20));
        painter.drawRoundedRect(box, radius, radius);
    }
    QFrame::paintEvent(event);
}

LocationNarrowCard::LocationNarrowCard(const Json& location, LocationCardActions actions, QWidget* parent)
    : LocationCard(location, std::move(actions), false, parent) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    setObjectName(QStringLiteral("location-narrow-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(_check);
    _code = makeCardCodeLabel(location, 16, this);
    top->addWidget(_code, 1);
    TableActionItems items;
    items.push_back(TableActionItem{shelfScreenText(t.viewItems), QIcon(), _actions.viewItems});
    if (hasImage(location)) items.push_back(TableActionItem{shelfScreenText(t.viewImage), QIcon(), _actions.viewImage});
    items.push_back(TableActionItem{shelfScreenText(t.edit), QIcon(), _actions.edit});
    items.push_back(TableActionItem{shelfScreenText(t.deleteAction), QIcon(), _actions.remove, true, isDeletable(location)});
    TableActionMenuOptions menuOptions;
    menuOptions.tooltip = shelfScreenText(t.columnActions);
    _menu = new TableActionMenu(std::move(items), menuOptions, this);
    top->addWidget(_menu);
    column->addLayout(top);
    const std::string name = memberText(location, "name");
    if (!name.empty()) {
        auto* nameLabel = new QLabel(cardQText(name), this);
        nameLabel->setObjectName(QStringLiteral("location-card-name"));
        nameLabel->setTextFormat(Qt::PlainText);
        nameLabel->setAlignment(readingSideAlignment());
        nameLabel->setWordWrap(true);
        nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(locationCardMutedInk().name()));
        column->addWidget(nameLabel);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    const QString code = cardQText(memberText(location, "code"));
    auto* count = new ShelfItemsCountButton(referenceCount(location), shelfScreenText(t.viewItems) + QStringLiteral(": ") + code,
                                            _actions.viewItems, this);
    count->setObjectName(QStringLiteral("shelf-item-count"));
    bottom->addWidget(count);
    if (hasImage(location)) {
        _viewImage = new QPushButton(shelfScreenText(t.viewImage), this);
        _viewImage->setObjectName(QStringLiteral("location-card-view-image"));
        connect(_viewImage, &QPushButton::clicked, this, [this] {
            if (_actions.viewImage) _actions.viewImage();
        });
        bottom->addWidget(_viewImage);
    }
    bottom->addStretch(1);
    column->addLayout(bottom);
}

LocationGridCard::LocationGridCard(const Json& location, LocationCardActions actions, LocationPictureCache* pictures,
                                   QWidget* parent)
    : LocationCard(location, std::move(actions), true, parent) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    setObjectName(QStringLiteral("location-grid-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 10);
    column->setSpacing(8);
    const QString source = cardQText(memberText(location, "imageUrl"));
    if (hasImage(location)) {
        _picture = makeLocationThumbnail(source, pictures, 12, [this] {
            if (_actions.viewImage) _actions.viewImage();
        }, this);
    } else {
        // No picture: the placeholder alone, with no preview and no click.
        _picture = new LocationPictureView(QString(), LocationPictureView::Fit::Cover, nullptr, 12, this);
    }
    _picture->setMinimumHeight(60);
    column->addWidget(_picture, 1);

    // The lines under the picture take the same room on every card, so the pictures line up.
    auto* info = new QWidget(this);
    info->setFixedHeight(64);
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_check, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(makeCardCodeLabel(location, 0, this));
    const std::string name = memberText(location, "name");
    if (!name.empty()) {
        auto* nameLabel = new LocationCardElidedLabel(cardQText(name), this);
        nameLabel->setObjectName(QStringLiteral("location-card-name"));
        nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(locationCardMutedInk().name()));
        text->addWidget(nameLabel);
    }
    _count = new QLabel(shelfScreenText(pluralText(LocalizationScope::current().language(), t.itemsCount,
                                                   static_cast<long long>(referenceCount(location)))),
                        this);
    _count->setObjectName(QStringLiteral("location-card-count"));
    _count->setAlignment(readingSideAlignment());
    _count->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(locationCardMutedInk().name()));
    text->addWidget(_count);
    text->addStretch(1);
    row->addLayout(text, 1);
    TableActionItems items;
    if (hasImage(location)) items.push_back(TableActionItem{shelfScreenText(t.viewImage), QIcon(), _actions.viewImage});
    items.push_back(TableActionItem{shelfScreenText(t.edit), QIcon(), _actions.edit});
    items.push_back(TableActionItem{shelfScreenText(t.deleteAction), QIcon(), _actions.remove, true, isDeletable(location)});
    TableActionMenuOptions menuOptions;
    menuOptions.tooltip = shelfScreenText(t.actionsFor).arg(cardQText(memberText(location, "code")));
    _menu = new TableActionMenu(std::move(items), menuOptions, info);
    row->addWidget(_menu, 0, Qt::AlignTop);
    column->addWidget(info);
}

LocationGrid::LocationGrid(std::vector<LocationGridCard*> cards, QWidget* parent)
    : QWidget(parent), _cards(std::move(cards)) {
    setObjectName(QStringLiteral("shelf-locations-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (LocationGridCard* card : _cards) card->setParent(this);
}

int LocationGrid::heightForWidth(int width) const {
    if (_cards.empty()) return 0;
    const int columns = shelf_locations::locationGridColumns(width);
    const int cardWidth = std::max(0, (width - shelf_locations::kLocationGridGap * (columns - 1)) / columns);
    const int rows = (static_cast<int>(_cards.size()) + columns - 1) / columns;
    return rows * shelf_locations::locationGridCardHeight(cardWidth) + (rows - 1) * shelf_locations::kLocationGridGap;
}

QSize LocationGrid::sizeHint() const { return {600, heightForWidth(600)}; }

void LocationGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width());
}

void LocationGrid::place(int width) {
    using namespace shelf_locations;
    _columns = locationGridColumns(width);
    const int cardWidth = std::max(0, (width - kLocationGridGap * (_columns - 1)) / _columns);
    const int cardHeight = locationGridCardHeight(cardWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t index = 0; index < _cards.size(); ++index) {
        const int row = static_cast<int>(index) / _columns;
        const int column = static_cast<int>(index) % _columns;
        int x = column * (cardWidth + kLocationGridGap);
        // Right to left, the first card stands at the right.
        if (rtl) x = width - x - cardWidth;
        _cards[index]->setGeometry(x, row * (cardHeight + kLocationGridGap), cardWidth, cardHeight);
        _cards[index]->show();
    }
}

}  // namespace shelvora

#include "moc_location_cards.cpp"
