#include "core/widgets/app_select_field.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/required_field_label.h"

namespace shelvora {

namespace {

constexpr int kSelectFieldIconSize = 17;

QColor textColour(bool dark, double opacity) {
    QColor colour = QColor::fromRgba(AppColors::forTheme(dark).text);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

}  // namespace

AppSelectFieldBase::AppSelectFieldBase(AppSelectFieldOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("appSelectField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const bool labelInside = !_options.labelAbove && !_options.hideLabel;
    if (_options.labelAbove && !_options.hideLabel) {
        _aboveLabel = new RequiredFieldLabel(_options.label, _options.required, this);
        column->addWidget(_aboveLabel);
    }

    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("appSelectBox"));
    _box->setFocusPolicy(Qt::TabFocus);
    _box->setCursor(Qt::PointingHandCursor);
    _box->setAccessibleName(_options.label);
    _box->installEventFilter(this);
    const int height = _options.height.value_or(_options.dense ? 44 : (labelInside ? 56 : 48));
    _box->setFixedHeight(height);
    column->addWidget(_box);

    auto* row = new QHBoxLayout(_box);
    _row = row;
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(8);
    if (!_options.prefixIcon.isNull()) {
        _prefix = new QLabel(_box);
        _prefix->setPixmap(_options.prefixIcon.pixmap(18, 18));
        row->addWidget(_prefix);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    if (labelInside) {
        _insideLabel = new RequiredFieldLabel(_options.label, _options.required, _box);
        _insideLabel->setFont(AppTheme::textFont(12, QFont::DemiBold));
        // It takes the whole line: with nothing chosen it is the only thing the field shows.
        _insideLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        texts->addWidget(_insideLabel);
    }
    auto* valueRow = new QHBoxLayout;
    _valueRow = valueRow;
    valueRow->setSpacing(6);
    _text = new RequiredFieldLabel(QString(), false, _box);
    _text->setObjectName(QStringLiteral("appSelectText"));
    valueRow->addWidget(_text, 1);
    texts->addLayout(valueRow);
    row->addLayout(texts, 1);

    _chevron = new QLabel(_box);
    _chevron->setFixedSize(18, 18);
    row->addWidget(_chevron);
    refreshLook();
}

void AppSelectFieldBase::setLabel(const QString& label) {
    _options.label = label;
    if (_aboveLabel) _aboveLabel->setText(label);
    if (_insideLabel) _insideLabel->setText(label);
    _box->setAccessibleName(label);
}

AppSelectFieldBase::~AppSelectFieldBase() { delete _menu.data(); }

void AppSelectFieldBase::setRows(std::vector<SelectMenuRow> rows, int firstSelected) {
    _hasSelection = firstSelected >= 0 && !rows[firstSelected].label.isEmpty();
    _shownText = _hasSelection ? rows[firstSelected].label : _options.hint;
    _shownIcon = firstSelected >= 0 ? rows[firstSelected].icon : QIcon();
    _rows = std::move(rows);
    if (_menu) _menu->setRows(_rows);
    refreshLook();
}

void AppSelectFieldBase::refreshLook() {
    const bool dark = AppTheme::isDarkActive();
    _styledDark = dark;
    const bool enabled = isEnabled();
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    const QColor inputBorder = dark ? AppColors::withOpacity(AppColors::dark.border, 1.0) : QColor::fromRgba(AppColors::light.border);
    const QString sheet =
        QStringLiteral("QFrame#appSelectBox { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QFrame#appSelectBox:focus { border: 2px solid %3; }"
                       "QFrame#appSelectBox:disabled { background-color: %4; border-color: transparent; }")
            .arg(dark ? AppColors::withOpacity(AppColors::dark.raisedSurface, 0.5).name(QColor::HexArgb)
                      : QStringLiteral("#FFFFFF"),
                 inputBorder.name(), teal.name(), textColour(dark, 0.12).name(QColor::HexArgb));
    // A new style sheet polishes the box again, which a page of many fields feels on every change.
    if (_box->styleSheet() != sheet) _box->setStyleSheet(sheet);

    _text->setText(_shownText);
    _text->setFont(AppTheme::textFont(14, _hasSelection ? QFont::ExtraBold : _options.hintWeight));
    _text->setColour(textColour(dark, !enabled ? 0.45 : (_hasSelection ? 1.0 : 0.60)));
    _text->setVisible(!_shownText.isEmpty() || !_insideLabel);
    if (_insideLabel) {
        // With nothing to show, the label rests inside the field like a placeholder.
        const bool resting = _shownText.isEmpty();
        _insideLabel->setFont(AppTheme::textFont(resting ? 14 : 12, QFont::DemiBold));
        _insideLabel->setColour(textColour(dark, enabled ? (resting ? 0.60 : 0.70) : 0.45));
    }
    if (!_shownIcon.isNull() && !_icon) {
        _icon = new QLabel(_box);
        _icon->setFixedSize(kSelectFieldIconSize, kSelectFieldIconSize);
        _valueRow->insertWidget(0, _icon);
    }
    if (_icon) _icon->setVisible(!_shownIcon.isNull());
    if (!_shownIcon.isNull()) {
        // The chosen item's icon in the primary colour.
        QPixmap glyph = _shownIcon.pixmap(QSize(kSelectFieldIconSize, kSelectFieldIconSize), devicePixelRatioF());
        QPainter recolour(&glyph);
        recolour.setCompositionMode(QPainter::CompositionMode_SourceIn);
        recolour.fillRect(glyph.rect(), enabled ? teal : textColour(dark, 0.45));
        recolour.end();
        _icon->setPixmap(glyph);
    }
    _chevron->setPixmap(ControlIcons::chevronDown(18, textColour(dark, enabled ? 0.70 : 0.45)));
    _chevron->setVisible(!_busy);
    if (_busy && !_spinner) {
        _spinner = new BusySpinner(16, QColor::fromRgba(AppColors::brandTeal), _box);
        _row->addWidget(_spinner);
    }
    if (_spinner) _spinner->setVisible(_busy);
    // Screen readers hear the label, what is chosen and whether the field can be used.
    _box->setAccessibleDescription(_shownText);
}

void AppSelectFieldBase::setBusy(bool busy) {
    _busy = busy;
    refreshLook();
}

void AppSelectFieldBase::toggle() {
    if (!isEnabled() || _busy) return;
    if (hasCustomPicker()) {
        runCustomPicker();
        return;
    }
    if (_menu) {
        closeMenu();
    } else {
        openMenu();
    }
}

void AppSelectFieldBase::openMenu() {
    if (!_box->isVisible() || !window()) return;
    _menu = new SelectMenuPanel(_box, _options.searchable, _options.searchHint);
    _menu->setLayoutDirection(layoutDirection());
    _menu->setRows(_rows);
    connect(_menu, &SelectMenuPanel::chosen, this, [this](int row) { choose(row); });
    connect(_menu, &SelectMenuPanel::dismissRequested, this, &AppSelectFieldBase::closeMenu, Qt::QueuedConnection);
    _menu->open();
}

void AppSelectFieldBase::closeMenu() {
    if (!_menu) return;
    const bool hadFocus = _menu->isAncestorOf(QApplication::focusWidget());
    _menu->hide();
    _menu->deleteLater();
    _menu = nullptr;
    if (hadFocus && _box->isVisible()) _box->setFocus(Qt::PopupFocusReason);
}

bool AppSelectFieldBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _box) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && _box->rect().contains(mouse->position().toPoint())) toggle();
            return isEnabled();
        }
        if (event->type() == QEvent::KeyPress && isEnabled()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
                toggle();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppSelectFieldBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const bool themeChanged = event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive();
    if (event->type() == QEvent::EnabledChange || themeChanged) {
        if (!isEnabled()) closeMenu();
        refreshLook();
    }
}

void AppSelectFieldBase::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    closeMenu();
}

}  // namespace shelvora

#include "moc_app_select_field.cpp"
