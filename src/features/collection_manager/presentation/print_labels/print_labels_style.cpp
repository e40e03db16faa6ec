#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"

namespace shelvora::print_labels_style {
namespace {

QString labelStyleRgba(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

bool labelStyleDark() { return AppTheme::isDarkActive(); }

}  // namespace

QString rgbaText(const QColor& colour) { return labelStyleRgba(colour); }

QColor softBorderColor() { return AppColors::withOpacity(labelStyleDark() ? 0xFF2E394D : 0xFFE2E8F0, 0.72); }

void decorateCard(QFrame* frame) {
    const QColor fill = QColor::fromRgb(AppColors::forTheme(labelStyleDark()).surface);
    if (frame->objectName().isEmpty()) frame->setObjectName(QStringLiteral("printLabelCard"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 22px; }")
                             .arg(frame->objectName(), fill.name(), labelStyleRgba(softBorderColor())));
    frame->setGraphicsEffect(AppDesignTokens::createShadowEffect({QPointF(0, 8), 18, QColor(0, 0, 0, 10)}, frame));
}

void styleTabButton(QPushButton* button, bool selected) {
    const QColor accent = QColor::fromRgb(kAccent);
    const QColor text = selected ? QColor(Qt::white) : QColor::fromRgb(AppColors::forTheme(labelStyleDark()).text);
    const QColor fill = selected ? accent : AppColors::withOpacity(kAccent, 0.10);
    button->setProperty("selected", selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 8px 14px; font-weight: 700; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(labelStyleRgba(fill), text.name(), labelStyleRgba(selected ? accent.darker(110) : AppColors::withOpacity(kAccent, 0.18))));
}

void styleFilledButton(QPushButton* button, QColor colour) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                         " padding: 8px 16px; font-weight: 700; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: rgba(255,255,255,0.8); }")
                              .arg(colour.name(), colour.darker(110).name(), labelStyleRgba(QColor(colour.red(), colour.green(),
                                                                                           colour.blue(), 110))));
}

void styleOutlinedButton(QPushButton* button) {
    const auto& colours = AppColors::forTheme(labelStyleDark());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 12px; padding: 7px 14px; font-weight: 700; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { color: %4; }")
                              .arg(QColor::fromRgb(colours.text).name(), labelStyleRgba(softBorderColor()),
                                   labelStyleRgba(AppColors::withOpacity(kAccent, 0.08)), QColor::fromRgb(colours.mutedText).name()));
}

QWidget* metricChip(const QString& label, const QString& value, QWidget* parent) {
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("printLabelMetricChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#printLabelMetricChip { background: %1; border-radius: 12px; }")
                            .arg(labelStyleRgba(AppColors::withOpacity(kAccent, 0.08))));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    auto* name = new QLabel(label, chip);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 12px;")
                            .arg(QColor::fromRgb(AppColors::forTheme(labelStyleDark()).mutedText).name()));
    auto* figure = new QLabel(value, chip);
    figure->setObjectName(QStringLiteral("metricValue"));
    figure->setStyleSheet(QStringLiteral("color: %1; font-weight: 800; font-size: 12px;").arg(QColor::fromRgb(kAccent).name()));
    figure->setTextFormat(Qt::PlainText);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    row->addWidget(figure, 1);
    chip->setAccessibleName(label + QStringLiteral(": ") + value);
    return chip;
}

QLabel* iconTile(const QString& glyph, QColor colour, QWidget* parent) {
    auto* tile = new QLabel(glyph, parent);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    QColor fill = colour;
    fill.setAlphaF(0.12);
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; font-size: 18px; font-weight: 800;")
                            .arg(labelStyleRgba(fill), colour.name()));
    return tile;
}

QLabel* titleLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::textFont(pixelSize, QFont::Bold));
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppColors::forTheme(labelStyleDark()).mutedText).name()));
    return label;
}

QFrame* outlinedCard(QWidget* parent, const QString& objectName) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 18px; }")
                            .arg(objectName, labelStyleRgba(softBorderColor())));
    return card;
}

std::vector<AppSelectItem<std::string>> labelPaperItems() {
    std::vector<AppSelectItem<std::string>> items;
    for (const char* paper : {"A4", "Letter", "Roll 50mm", "Roll 60mm", "Roll 80mm"}) items.push_back({paper, QString::fromUtf8(paper)});
    return items;
}

QWidget* captioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, host);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; border: none;"));
    label->setBuddy(control);
    column->addWidget(label);
    column->addWidget(control);
    return host;
}

}  // namespace shelvora::print_labels_style
