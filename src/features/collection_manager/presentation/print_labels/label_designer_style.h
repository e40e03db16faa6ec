#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <string_view>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_designer_texts.h"
#include "core/domain/print_labels/label_template_texts.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// The texts, icons and small controls shared by the label designer's panels.
namespace shelvora {

inline const print_labels::LabelDesignerTexts& designerTexts() {
    return print_labels::labelDesignerTexts(LocalizationScope::current().language());
}
inline const print_labels::LabelTemplateTexts& designerTypeTexts() {
    return print_labels::labelTemplateTexts(LocalizationScope::current().language());
}
inline QString designerText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

enum class DesignerIcon {
    Label, Settings, Design, Save, Close, Text, DataField, Qr, Barcode, Shape, Image, Logo, Tools, Inspector,
    ZoomIn, ZoomOut, Duplicate, ToFront, Forward, Backward, ToBack, Delete, Properties, Warning, Basic, Size,
    Layout, Safety,
};

// The icon drawn in code at `size` logical pixels.
QPixmap designerIconPixmap(DesignerIcon icon, int size, const QColor& colour);
// The icon of an element type (text for any type not otherwise known).
DesignerIcon designerIconForType(std::string_view type);

// The icon in a 36 x 36 accent-tinted rounded box.
QLabel* designerIconBox(DesignerIcon icon, QWidget* parent, int side = 36);
// A fixed chip that does nothing ("Front Only").
QLabel* designerChip(const QString& text, QWidget* parent);
// A checkable chip of the aid bar; checked: the accent look.
QPushButton* designerToggleChip(const QString& text, QWidget* parent);
// A 36 x 36 outlined icon button in the accent colour; `tooltip` is also its accessible name.
QPushButton* designerIconButton(DesignerIcon icon, const QString& tooltip, QWidget* parent);
// The 40 px tool chip: icon and label aligned to the start; active: accent fill and white text.
QPushButton* designerToolChip(DesignerIcon icon, const QString& text, QWidget* parent);
void styleDesignerToolChip(QPushButton* chip, bool active);
// A small heading: 12 px, heaviest weight, muted.
QLabel* designerSectionTitle(const QString& text, QWidget* parent);
// A frameless vertical scroll area over the panel's own background, showing `content`.
QScrollArea* designerScrollArea(QWidget* content, QWidget* parent);
// One scan-safety warning: an icon and the message in bold orange on its 8 % tint.
QWidget* designerWarningRow(const QString& message, QWidget* parent);

}  // namespace shelvora
