#pragma once

#include <QColor>
#include <QString>

#include <string>
#include <vector>

#include "core/widgets/app_select_field.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The look shared by the panels, chips and buttons of the label screens.
namespace shelvora::print_labels_style {

inline constexpr QRgb kAccent = 0xFF14B8A6;  // AppColors::brandTeal
inline constexpr QRgb kDanger = 0xFFEF4444;

// The panel frame: the theme's card fill, a 1 px soft border (72 % opacity), radius 22 and a
// faint shadow 8 px down.
void decorateCard(QFrame* frame);
QColor softBorderColor();
// The colour as a style sheet "rgba(r,g,b,a)".
QString rgbaText(const QColor& colour);
// A tonal button; selected: the accent fill and white text.
void styleTabButton(QPushButton* button, bool selected);
// A filled button in the accent (or danger) colour with white text.
void styleFilledButton(QPushButton* button, QColor colour = QColor::fromRgb(kAccent));
// An outlined button.
void styleOutlinedButton(QPushButton* button);
// The label and value chip on the accent at 8 %.
QWidget* metricChip(const QString& label, const QString& value, QWidget* parent = nullptr);
// A rounded square tile with a glyph in the accent colour.
QLabel* iconTile(const QString& glyph, QColor colour, QWidget* parent = nullptr);
// A bold title label.
QLabel* titleLabel(const QString& text, int pixelSize, QWidget* parent = nullptr);
QLabel* mutedLabel(const QString& text, QWidget* parent = nullptr);
// A frame with the soft border, radius 18 (the groups of the editors).
QFrame* outlinedCard(QWidget* parent, const QString& objectName);
// The five papers of layouts and printer profiles, each shown as its own name.
std::vector<AppSelectItem<std::string>> labelPaperItems();
// A form control with its caption in bold above it.
QWidget* captioned(const QString& caption, QWidget* control, QWidget* parent = nullptr);

}  // namespace shelvora::print_labels_style
