#include "features/collection_manager/presentation/print_labels/label_designer_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/status_icons.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

constexpr QRgb kDesignerWarning = 0xFFF57C00;

QColor designerAccent() { return QColor::fromRgb(print_labels_style::kAccent); }

void designerArrow(QPainter& p, double y, bool up) {
    p.drawLine(QPointF(12, up ? y + 7 : y), QPointF(12, up ? y : y + 7));
    const double tip = up ? y : y + 7;
    const double back = up ? y + 3.5 : y + 3.5;
    p.drawPolyline(QPolygonF({QPointF(8.5, back), QPointF(12, tip), QPointF(15.5, back)}));
}

}  // namespace

QPixmap designerIconPixmap(DesignerIcon icon, int size, const QColor& colour) {
    if (icon == DesignerIcon::Warning) return ControlIcons::warningTriangle(size, colour);
    if (icon == DesignerIcon::Close) return ControlIcons::close(size, colour);
    if (icon == DesignerIcon::Save) return ControlIcons::check(size, colour);
    return StatusIcons::drawOnGrid(size, [&](QPainter& p) {
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        switch (icon) {
            case DesignerIcon::Label:
            case DesignerIcon::Size:
                p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
                p.drawLine(QPointF(7, 10), QPointF(17, 10));
                p.drawLine(QPointF(7, 14), QPointF(13, 14));
                break;
            case DesignerIcon::Settings:
            case DesignerIcon::Basic:
                p.drawEllipse(QPointF(12, 12), 3, 3);
                for (int i = 0; i < 8; ++i) {
                    p.save();
                    p.translate(12, 12);
                    p.rotate(45.0 * i);
                    p.drawLine(QPointF(0, -6.5), QPointF(0, -9));
                    p.restore();
                }
                p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
                break;
            case DesignerIcon::Design:
                p.drawLine(QPointF(5, 19), QPointF(16, 8));
                p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(18, 10)}));
                p.drawLine(QPointF(16, 8), QPointF(19, 5));
                p.drawLine(QPointF(5, 19), QPointF(4, 20));
                break;
            case DesignerIcon::Text:
                p.drawLine(QPointF(5, 6), QPointF(19, 6));
                p.drawLine(QPointF(12, 6), QPointF(12, 19));
                break;
            case DesignerIcon::DataField:
            case DesignerIcon::Properties:
                p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
                p.drawLine(QPointF(7, 10), QPointF(17, 10));
                p.drawLine(QPointF(7, 14), QPointF(12, 14));
                break;
            case DesignerIcon::Qr:
                p.drawRect(QRectF(4, 4, 6, 6));
                p.drawRect(QRectF(14, 4, 6, 6));
                p.drawRect(QRectF(4, 14, 6, 6));
                p.drawPoint(QPointF(15, 15));
                p.drawPoint(QPointF(19, 19));
                p.drawPoint(QPointF(19, 15));
                break;
            case DesignerIcon::Barcode:
                for (double x : {4.0, 7.0, 11.0, 13.5, 17.0, 20.0}) p.drawLine(QPointF(x, 5), QPointF(x, 19));
                break;
            case DesignerIcon::Shape:
            case DesignerIcon::Layout:
                p.drawRect(QRectF(4, 4, 10, 10));
                p.drawEllipse(QPointF(15, 15), 5, 5);
                break;
            case DesignerIcon::Image:
                p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
                p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13), QPointF(19, 17)}));
                p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
                break;
            case DesignerIcon::Logo:
                p.drawEllipse(QPointF(12, 12), 8, 8);
                p.drawPolyline(QPolygonF({QPointF(8, 14), QPointF(12, 7), QPointF(16, 14), QPointF(8, 14)}));
                break;
            case DesignerIcon::Tools:
                p.drawLine(QPointF(5, 19), QPointF(13, 11));
                p.drawEllipse(QPointF(16, 8), 4, 4);
                break;
            case DesignerIcon::Inspector:
                p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
                p.drawLine(QPointF(15, 15), QPointF(20, 20));
                break;
            case DesignerIcon::ZoomIn:
            case DesignerIcon::ZoomOut:
                p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
                p.drawLine(QPointF(15.5, 15.5), QPointF(20, 20));
                p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
                if (icon == DesignerIcon::ZoomIn) p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
                break;
            case DesignerIcon::Duplicate:
                p.drawRoundedRect(QRectF(8, 8, 12, 12), 2, 2);
                p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(4, 16), QPointF(4, 4), QPointF(16, 4), QPointF(16, 5)}));
                break;
            case DesignerIcon::ToFront:
                p.drawLine(QPointF(6, 4), QPointF(18, 4));
                designerArrow(p, 8, true);
                p.drawLine(QPointF(12, 15), QPointF(12, 20));
                break;
            case DesignerIcon::Forward: designerArrow(p, 6, true); p.drawLine(QPointF(12, 13), QPointF(12, 18)); break;
            case DesignerIcon::Backward: designerArrow(p, 11, false); p.drawLine(QPointF(12, 6), QPointF(12, 11)); break;
            case DesignerIcon::ToBack:
                p.drawLine(QPointF(6, 20), QPointF(18, 20));
                designerArrow(p, 9, false);
                p.drawLine(QPointF(12, 4), QPointF(12, 9));
                break;
            case DesignerIcon::Delete:
                p.drawLine(QPointF(4, 7), QPointF(20, 7));
                p.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(7, 20), QPointF(17, 20), QPointF(18, 7)}));
                p.drawLine(QPointF(9, 7), QPointF(10, 4));
                p.drawLine(QPointF(10, 4), QPointF(14, 4));
                p.drawLine(QPointF(14, 4), QPointF(15, 7));
                break;
            case DesignerIcon::Safety:
                p.drawPolyline(QPolygonF({QPointF(12, 3), QPointF(19, 6), QPointF(19, 12), QPointF(12, 21), QPointF(5, 12),
                                          QPointF(5, 6), QPointF(12, 3)}));
                break;
            default: break;
        }
    });
}

DesignerIcon designerIconForType(std::string_view type) {
    if (type == "barcode") return DesignerIcon::Barcode;
    if (type == "qr") return DesignerIcon::Qr;
    if (type == "shape") return DesignerIcon::Shape;
    if (type == "static_image") return DesignerIcon::Image;
    return DesignerIcon::Text;
}

QLabel* designerIconBox(DesignerIcon icon, QWidget* parent, int side) {
    auto* box = new QLabel(parent);
    box->setFixedSize(side, side);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(designerIconPixmap(icon, side / 2, designerAccent()));
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                           .arg(print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.12))));
    return box;
}

QLabel* designerChip(const QString& text, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 4px 10px; font-weight: 700;"
                                       " font-size: 12px;")
                            .arg(print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.12)),
                                 designerAccent().name()));
    return chip;
}

QPushButton* designerToggleChip(const QString& text, QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    chip->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                       " border-radius: 10px; padding: 6px 12px; min-height: 20px; font-weight: 700; font-size: 13px; }"
                                       "QPushButton:checked { background: %3; color: %4; border-color: %4; }")
                            .arg(QColor::fromRgb(colours.text).name(), print_labels_style::rgbaText(print_labels_style::softBorderColor()),
                                 print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.14)),
                                 designerAccent().name()));
    return chip;
}

QPushButton* designerIconButton(DesignerIcon icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(36, 36);
    button->setIcon(ControlIcons::icon(designerIconPixmap(icon, 18, designerAccent())));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 10px;"
                                         " padding: 0; min-height: 0; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.5)),
                                   print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.08))));
    return button;
}

QPushButton* designerToolChip(DesignerIcon icon, const QString& text, QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setFixedHeight(40);
    chip->setIconSize(QSize(18, 18));
    chip->setProperty("designerIcon", static_cast<int>(icon));
    chip->setCursor(Qt::PointingHandCursor);
    styleDesignerToolChip(chip, false);
    return chip;
}

void styleDesignerToolChip(QPushButton* chip, bool active) {
    const auto icon = static_cast<DesignerIcon>(chip->property("designerIcon").toInt());
    chip->setProperty("active", active);
    chip->setAccessibleDescription(active ? QStringLiteral("selected") : QString());
    chip->setIcon(ControlIcons::icon(designerIconPixmap(icon, 18, active ? QColor(Qt::white) : designerAccent())));
    chip->setStyleSheet(active ? QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1;"
                                                " border-radius: 12px; padding: 0 12px; min-height: 38px; max-height: 38px; font-weight: 700;"
                                                " text-align: left; }")
                                     .arg(designerAccent().name())
                               : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                                " border-radius: 12px; padding: 0 12px; min-height: 38px; max-height: 38px; font-weight: 700;"
                                                " text-align: left; }"
                                                "QPushButton:hover { background: %3; }")
                                     .arg(designerAccent().name(), print_labels_style::rgbaText(print_labels_style::softBorderColor()),
                                          print_labels_style::rgbaText(AppColors::withOpacity(print_labels_style::kAccent, 0.08))));
}

QLabel* designerSectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::textFont(12, QFont::Black));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    return title;
}

QScrollArea* designerScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    if (content) scroll->setWidget(content);
    return scroll;
}

QWidget* designerWarningRow(const QString& message, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("labelDesignerWarning"));
    row->setStyleSheet(QStringLiteral("QFrame#labelDesignerWarning { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(print_labels_style::rgbaText(AppColors::withOpacity(kDesignerWarning, 0.08)),
                                print_labels_style::rgbaText(AppColors::withOpacity(kDesignerWarning, 0.24))));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(designerIconPixmap(DesignerIcon::Warning, 18, QColor::fromRgb(kDesignerWarning)));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(message, row);
    text->setObjectName(QStringLiteral("labelDesignerWarningText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; background: transparent; border: none;")
                            .arg(QColor::fromRgb(kDesignerWarning).name()));
    line->addWidget(icon);
    line->addWidget(text, 1);
    row->setAccessibleName(message);
    return row;
}

}  // namespace shelvora
