#include "core/widgets/library_selection_menu_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/reading_elision.h"
#include "core/widgets/reading_side.h"

namespace shelvora {

namespace {

// `text` laid out in `width`, cut after `maxLines` lines with an ellipsis on the last.
QString elideLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength());
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more) return text;
    const QString rest = text.mid(lastStart).simplified();
    lines.last() = elidedInReadingOrder(QFontMetrics(font), rest, width);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

LibrarySelectionMenuItem::LibrarySelectionMenuItem(const QString& libraryId, const QString& name, bool selected,
                                                   QWidget* badge, QWidget* parent)
    : QWidget(parent), _libraryId(libraryId), _name(name), _selected(selected) {
    setObjectName(QStringLiteral("library-menu-item-") + libraryId);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    if (badge) {
        badge->setParent(this);
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("libraryMenuItemName"));
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setFont(AppTheme::textFont(14, QFont::Bold));
    const QColor colour = selected ? QColor::fromRgba(AppColors::brandTeal)
                                   : QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text);
    _label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _label->setMinimumWidth(120);
    keepOnReadingSide(_label);
    row->addWidget(_label, 1);

    _fade = new QVariantAnimation(this);
    _fade->setDuration(120);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _background = value.value<QColor>();
        update();
    });
    _background = targetBackground();
    refreshName();
}

QString LibrarySelectionMenuItem::shownName() const { return _label->text(); }

QColor LibrarySelectionMenuItem::targetBackground() const {
    const bool dark = AppTheme::isDarkActive();
    if (_selected) return AppColors::withOpacity(AppColors::brandTeal, dark ? 0.20 : 0.12);
    if (_hovered) return AppColors::withOpacity(AppColors::brandTeal, dark ? 0.10 : 0.06);
    return AppColors::withOpacity(AppColors::brandTeal, 0.0);
}

void LibrarySelectionMenuItem::animateBackground() {
    _fade->stop();
    _fade->setStartValue(_background);
    _fade->setEndValue(targetBackground());
    _fade->start();
}

void LibrarySelectionMenuItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovered = true;
    animateBackground();
}

void LibrarySelectionMenuItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovered = false;
    animateBackground();
}

void LibrarySelectionMenuItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

void LibrarySelectionMenuItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshName();
}

void LibrarySelectionMenuItem::refreshName() {
    const int width = _label->width() > 0 ? _label->width() : 220;
    _label->setText(elideLines(_name, _label->font(), width, kMaxLines));
}

}  // namespace shelvora

#include "moc_library_selection_menu_item.cpp"
