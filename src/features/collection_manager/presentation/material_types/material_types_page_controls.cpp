#include "features/collection_manager/presentation/material_types/material_types_page_controls.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/status_icons.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_types_page_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

namespace shelvora {
namespace {

constexpr double kLockedOpacity = 0.55;
constexpr int kNoticeLifetimeMs = 10000;

QColor teal() { return QColor::fromRgba(AppColors::brandTeal); }
const AppColors::ThemeColors& themeColors() { return AppColors::forTheme(AppTheme::isDarkActive()); }

void dimWhenLocked(QWidget* widget, bool locked) {
    if (!locked) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(kLockedOpacity);
    widget->setGraphicsEffect(effect);
}

QString pillRule(const QString& name, const QString& fill, const QString& border, const QString& text, bool bold) {
    return QStringLiteral("QLabel#%1{background:%2;border:1px solid %3;color:%4;border-radius:11px;padding:2px 10px;"
                          "font-size:12px;font-weight:%5;}")
        .arg(name, fill, border, text, bold ? QStringLiteral("700") : QStringLiteral("600"));
}


}  // namespace

MaterialVisibilityToggle::MaterialVisibilityToggle(bool on, bool locked, std::function<void()> onToggle,
                                                   QWidget* parent)
    : QWidget(parent), _on(on), _locked(locked), _onToggle(std::move(onToggle)) {
    const auto& texts = materialTypesPageTexts(LocalizationScope::current());
    _word = LocalizationScope::text(on ? texts.visible : texts.hidden);
    setObjectName(QStringLiteral("material-visibility-toggle"));
    setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(_word);
    dimWhenLocked(this, locked);
}

QSize MaterialVisibilityToggle::sizeHint() const { return {52 + fontMetrics().horizontalAdvance(_word), 30}; }

void MaterialVisibilityToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int trackWidth = 38;
    const QRectF track(rtl ? width() - trackWidth : 0, (height() - 20) / 2.0, trackWidth, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_on ? teal() : QColor::fromRgba(themeColors().border));
    painter.drawRoundedRect(track, 10, 10);
    painter.setBrush(Qt::white);
    const double knobX = _on ? track.right() - 18 : track.left() + 2;
    painter.drawEllipse(QRectF(knobX, track.top() + 2, 16, 16));
    painter.setPen(QColor::fromRgba(themeColors().text));
    const QRect textRect = rtl ? QRect(0, 0, width() - trackWidth - 8, height())
                               : QRect(trackWidth + 8, 0, width() - trackWidth - 8, height());
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _word);
    if (hasFocus()) {
        painter.setPen(QPen(teal(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), 12, 12);
    }
}

void MaterialVisibilityToggle::activate() {
    if (!_locked && _onToggle) _onToggle();
}

void MaterialVisibilityToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

void MaterialVisibilityToggle::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

MaterialDefaultRadio::MaterialDefaultRadio(bool selected, bool locked, std::function<void()> onSelect,
                                           QWidget* parent)
    : QAbstractButton(parent), _locked(locked) {
    setObjectName(QStringLiteral("material-default-radio"));
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(LocalizationScope::text(materialTypesPageTexts(LocalizationScope::current()).defaultWord));
    setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    setFixedSize(30, 30);
    dimWhenLocked(this, locked);
    // The marker shows the page's value: a click asks for it and leaves the check as it was.
    connect(this, &QAbstractButton::clicked, this, [this, selected, onSelect = std::move(onSelect)] {
        setChecked(selected);
        if (_locked || !onSelect) return;
        onSelect();
    });
}

void MaterialDefaultRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const bool selected = isChecked();
    painter.setPen(QPen(selected ? teal() : QColor::fromRgba(themeColors().border), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 10, 10);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(teal());
        painter.drawEllipse(centre, 5, 5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(teal(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 13.5, 13.5);
    }
}

QWidget* materialCellContent(QWidget* widget) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(widget, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return cell;
}

QLabel* makeMaterialIconTile(const std::string& iconKey, QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("material-icon-tile"));
    tile->setFixedSize(42, 42);
    tile->setAlignment(Qt::AlignCenter);
    // Many rows share a few icons: each is drawn once.
    static QHash<QString, QPixmap> drawn;
    const QString cacheKey = QString::fromStdString(iconKey);
    auto found = drawn.find(cacheKey);
    if (found == drawn.end()) found = drawn.insert(cacheKey, materialTypeIcon(iconKey, 20, teal()).pixmap(20, 20));
    tile->setPixmap(*found);
    return tile;
}

QWidget* makeMaterialIdentity(const CollectionMaterialTypePreset& type) {
    auto* identity = new QWidget;
    identity->setObjectName(QStringLiteral("material-identity"));
    auto* row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(makeMaterialIconTile(material_config::iconKeyForMaterialType(&type), identity));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(QString::fromStdString(materialTypeNameLabel(LocalizationScope::current(), type)), identity);
    name->setObjectName(QStringLiteral("material-identity-name"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* key = new QLabel(QString::fromStdString(toUpperAscii(type.key)), identity);
    key->setObjectName(QStringLiteral("material-identity-key"));
    QFont small = key->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    key->setFont(small);

    texts->addWidget(name);
    texts->addWidget(key);
    row->addLayout(texts, 1);
    return identity;
}

QWidget* makeMaterialTypePill(const QString& label) {
    auto* pill = new QLabel(label);
    pill->setObjectName(QStringLiteral("material-type-pill"));
    return materialCellContent(pill);
}

QWidget* makeMaterialStatusPill(const QString& label, bool highlighted) {
    auto* pill = new QLabel(label);
    pill->setObjectName(highlighted ? QStringLiteral("material-status-pill-on") : QStringLiteral("material-status-pill"));
    return materialCellContent(pill);
}

QString materialTypesPageStyleSheet() {
    const QString border = QColor::fromRgba(themeColors().border).name();
    const QString muted = QColor::fromRgba(themeColors().mutedText).name();
    const QString tealText = AppTheme::isDarkActive() ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e");
    return pillRule(QStringLiteral("material-type-pill"), QStringLiteral("transparent"), border,
                    QColor::fromRgba(themeColors().text).name(), true) +
           pillRule(QStringLiteral("material-status-pill"), QStringLiteral("transparent"), border, muted, false) +
           pillRule(QStringLiteral("material-status-pill-on"), QStringLiteral("rgba(20,184,166,0.14)"), teal().name(),
                    tealText, true) +
           QStringLiteral("QLabel#material-icon-tile{background:rgba(20,184,166,0.14);border-radius:16px;}"
                          "QLabel#material-identity-key{color:%1;}")
               .arg(muted);
}

QWidget* makeMaterialBehaviorBadges(const std::vector<std::string>& tags) {
    auto* badges = new QWidget;
    badges->setObjectName(QStringLiteral("material-behavior-badges"));
    auto* flow = new FlowLayout(badges, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& tag : tags) flow->addWidget(makeMaterialTypePill(QString::fromStdString(tag)));
    return badges;
}

MaterialTypeInlineNotice::MaterialTypeInlineNotice(const QString& closeTooltip, std::function<void()> onDismiss,
                                                   QWidget* parent)
    : QFrame(parent), _onDismiss(std::move(onDismiss)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    _icon = new QLabel(this);
    _icon->setFixedSize(20, 20);
    _text = new QLabel(this);
    _text->setWordWrap(true);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("material-types-dismiss-notice"));
    _close->setToolTip(closeTooltip);
    _close->setAccessibleName(closeTooltip);
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
    row->addWidget(_close, 0, Qt::AlignTop);
    connect(_close, &QToolButton::clicked, this, [this] { dismiss(); });
    hide();
}

void MaterialTypeInlineNotice::present(const QString& message, bool error) {
    const bool changed = !_shown || message != _message || error != _error;
    _message = message;
    _error = error;
    if (!changed) return;
    _shown = true;
    restyle();
    show();
    scheduleDismiss();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

void MaterialTypeInlineNotice::withdraw() {
    _timer.cancel();
    _shown = false;
    hide();
}

void MaterialTypeInlineNotice::scheduleDismiss() {
    _timer.start(kNoticeLifetimeMs, [this] {
        if (_onDismiss) _onDismiss();
    });
}

void MaterialTypeInlineNotice::dismiss() {
    _timer.cancel();
    if (_onDismiss) _onDismiss();
}

void MaterialTypeInlineNotice::restyle() {
    setObjectName(_error ? QStringLiteral("material-types-error-notice") : QStringLiteral("material-types-success-notice"));
    const QColor colour = _error ? QColor::fromRgba(AppColors::error) : teal();
    _icon->setPixmap(_error ? StatusIcons::errorCircle(20, colour) : StatusIcons::checkCircle(20, colour));
    _text->setText(_message);
    _text->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:700;font-size:13px;background:transparent;border:none;}")
                             .arg(colour.name()));
    _close->setIcon(QIcon(ControlIcons::close(14, colour)));
    setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                      .arg(objectName(), QColor(colour.red(), colour.green(), colour.blue(), 28).name(QColor::HexArgb),
                           colour.name()));
    setAccessibleName(_message);
}

}  // namespace shelvora

#include "moc_material_types_page_controls.cpp"
