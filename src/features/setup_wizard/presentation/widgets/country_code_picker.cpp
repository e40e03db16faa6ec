#include "features/setup_wizard/presentation/widgets/country_code_picker.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_assets.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/text_box_height.h"
#include "features/setup_wizard/domain/country_search.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QPixmap countryFlagPicture(const Country& country) {
    const std::string code = toLowerAscii(trim(country.code));
    if (code.size() != 2) return {};
    return QPixmap(AppAssets::path(QStringLiteral("flags/") + QString::fromStdString(code) + QStringLiteral(".png")));
}

}  // namespace

CountryFlagIcon::CountryFlagIcon(const Country& country, int width, int height, int radius, QWidget* parent)
    : QWidget(parent), _radius(radius) {
    setFixedSize(width, height);
    setCountry(country);
}

void CountryFlagIcon::setCountry(const Country& country) {
    _flag = countryFlagPicture(country);
    setObjectName(_flag.isNull() ? QStringLiteral("missing_flag_placeholder") : QStringLiteral("country_flag"));
    update();
}

void CountryFlagIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    const bool dark = AppTheme::isDarkActive();
    const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
    if (!_flag.isNull()) {
        painter.setClipPath(clip);
        const QSize scaled = _flag.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, _flag);
        return;
    }
    // The outlined-flag placeholder: a pole and a pennant.
    painter.fillPath(clip, QColor::fromRgba(colours.raisedSurface));
    QColor border = QColor::fromRgba(colours.border);
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.drawPath(clip);
    const int iconSize = std::clamp(static_cast<int>(height() * 0.72), 12, 18);
    const QRectF box((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize);
    painter.setPen(QPen(QColor::fromRgba(colours.mutedText), 1.4));
    painter.drawLine(QPointF(box.left() + iconSize * 0.2, box.top()), QPointF(box.left() + iconSize * 0.2, box.bottom()));
    painter.drawRect(QRectF(box.left() + iconSize * 0.2, box.top() + iconSize * 0.05, iconSize * 0.65, iconSize * 0.45));
}

// --- Picker --------------------------------------------------------------------------------------

CountryCodePicker::CountryCodePicker(const Country& country, std::function<void(const Country&)> onChanged,
                                     QWidget* parent)
    : QFrame(parent), _country(country), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("country_code_picker"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    _flag = new CountryFlagIcon(country, 24, 18, 3, this);
    _code = new QLabel(this);
    _code->setFont(AppTheme::textFont(14, QFont::Bold));
    auto* arrow = new QLabel(QStringLiteral("▾"), this);
    row->addWidget(_flag);
    row->addWidget(_code, 1);
    row->addWidget(arrow);
    setCountry(country);
}

void CountryCodePicker::placeInsideTextBox() {
    _insideTextBox = true;
    setStyleSheet(QStringLiteral("shelvora--CountryCodePicker { border: none; background: transparent; }"));
    updateGeometry();
}

QSize CountryCodePicker::sizeHint() const {
    QSize hint = QFrame::sizeHint();
    if (_insideTextBox) return hint;
    if (_boxHeight == 0) _boxHeight = textBoxHeight(this);
    hint.setHeight(std::max(hint.height(), _boxHeight));
    return hint;
}

QSize CountryCodePicker::minimumSizeHint() const {
    QSize hint = QFrame::minimumSizeHint();
    if (_insideTextBox) return hint;
    if (_boxHeight == 0) _boxHeight = textBoxHeight(this);
    hint.setHeight(std::max(hint.height(), _boxHeight));
    return hint;
}

void CountryCodePicker::changeEvent(QEvent* event) {
    // A new font or style sheet changes the text boxes' height; measure it again when next asked.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _boxHeight = 0;
        updateGeometry();
    }
    QFrame::changeEvent(event);
}

void CountryCodePicker::setCountry(const Country& country) {
    _country = country;
    _flag->setCountry(country);
    _code->setText(QString::fromStdString(country.dialingCode));
    setToolTip(QString::fromStdString(country.name));
}

void CountryCodePicker::openPicker() {
    CountryPickerSheet sheet(_country, window());
    if (sheet.exec() == QDialog::Accepted && _onChanged) _onChanged(sheet.picked());
}

void CountryCodePicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openPicker();
    QFrame::mouseReleaseEvent(event);
}

void CountryCodePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openPicker();
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- Sheet ---------------------------------------------------------------------------------------

CountryPickerSheet::CountryPickerSheet(const Country& selected, QWidget* parent)
    : QDialog(parent), _selected(selected), _picked(selected) {
    setObjectName(QStringLiteral("country_picker_sheet"));
    setModal(true);
    const int windowHeight = parent ? parent->height() : 700;
    resize(std::min(520, parent ? parent->width() : 520), std::max(240, windowHeight * 9 / 16));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    _search = new QLineEdit(this);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("country_search_field"));
    _search->setPlaceholderText(LocalizationScope::text(LocalizationScope::current().setupWizard().searchCountries));
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("country_list"));
    _empty = new QLabel(LocalizationScope::text(LocalizationScope::current().setupWizard().noCountries), this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(AppTheme::textFont(14, QFont::Bold));
    column->addWidget(_search);
    column->addWidget(_list, 1);
    column->addWidget(_empty, 1);
    connect(_search, &QLineEdit::textChanged, this, &CountryPickerSheet::filter);
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = item->data(Qt::UserRole).toInt();
        _picked = CountryService::countries()[static_cast<size_t>(row)];
        accept();
    });
    connect(_list, &QListWidget::itemClicked, _list, &QListWidget::itemActivated);
    filter(QString());
    _search->setFocus();
}

void CountryPickerSheet::filter(const QString& query) {
    _list->clear();
    const std::vector<Country>& table = CountryService::countries();
    const std::vector<Country> rows = filterCountries(query.toStdString());
    for (const Country& country : rows) {
        // Rows keep their table position so a pick answers the table's own row.
        const auto at = std::find(table.begin(), table.end(), country);
        auto* item = new QListWidgetItem(
            QStringLiteral("%1   %2   (%3)")
                .arg(QString::fromStdString(country.dialingCode), QString::fromStdString(country.name),
                     QString::fromStdString(country.code)),
            _list);
        item->setData(Qt::UserRole, static_cast<int>(at - table.begin()));
        item->setIcon(QIcon(AppAssets::path(QStringLiteral("flags/") + QString::fromStdString(country.isoCode()) +
                                            QStringLiteral(".png"))));
        // The selected row is marked by its ISO code only, never by a shared dialing code.
        if (country.code == _selected.code) {
            item->setBackground(AppColors::withOpacity(AppColors::brandTeal, 0.08));
            item->setForeground(QColor::fromRgba(AppColors::brandTeal));
            _list->setCurrentItem(item);
        }
    }
    _list->setVisible(!rows.empty());
    _empty->setVisible(rows.empty());
}

}  // namespace shelvora

#include "moc_country_code_picker.cpp"
