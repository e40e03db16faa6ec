#include "features/staff_accounts/presentation/staff_accounts_page_cells.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/staff_accounts/domain/staff_account_list_rules.h"

namespace shelvora {

QPixmap staffClippedPicture(const QPixmap& picture, int size, int radius) {
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}

namespace {

// Fonts and palette instead of style sheets: a style sheet on every cell re-polishes it, which a
// long list pays per row.
void staffStyleLabel(QLabel* label, int pixelSize, QFont::Weight weight, std::optional<QColor> colour = std::nullopt) {
    QFont font = label->font();
    if (pixelSize > 0) font.setPixelSize(pixelSize);  // 0 keeps the size
    font.setWeight(weight);
    label->setFont(font);
    // The theme's style sheet sets the labels' colour, so a colour of its own comes as rich text.
    if (colour) {
        const QString text = label->text();
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour->name(), text.toHtmlEscaped()));
    }
}

// A rounded tile with text, drawn once per text, colours and size and kept.
QPixmap staffTextTile(const QString& text, const QColor& colour, const QColor& fill, const QColor& border, QSize size,
                      int radius, int pixelSize, qreal ratio) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5x%6|%7|%8|%9")
                            .arg(text, colour.name(QColor::HexArgb), fill.name(QColor::HexArgb), border.name(QColor::HexArgb))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(pixelSize)
                            .arg(ratio);
    if (const auto found = cache.constFind(key); found != cache.cend()) return *found;
    QPixmap tile(size * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0.5, 0.5, size.width() - 1, size.height() - 1);
    painter.setPen(border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.end();
    cache.insert(key, tile);
    return tile;
}

QWidget* staffCopyableLine(const QString& text, bool secondary) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(text, line);
    label->setObjectName(secondary ? QStringLiteral("staff-contact-phone") : QStringLiteral("staff-contact-email"));
    label->setAlignment(readingSideAlignment());
    label->setToolTip(text);
    if (secondary) staffStyleLabel(label, 12, QFont::Normal, QColor(0x64, 0x74, 0x8b));
    row->addWidget(label, 0);
    CopyIconButtonOptions options;
    options.tooltip = staffText(&StaffAccountTexts::copy);
    options.copiedTooltip = staffText(&StaffAccountTexts::copied);
    row->addWidget(new CopyIconButton(text, options, line));
    row->addStretch(1);
    return line;
}

}  // namespace

const StaffAccountTexts& staffTexts() { return staffAccountTexts(LocalizationScope::current().language()); }

QString staffText(std::string_view StaffAccountTexts::*text) { return LocalizationScope::text(staffTexts().*text); }

QPixmap staffLocalPicture(const std::string& path) {
    if (path.empty()) return {};
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) return {};
    return QPixmap(file);
}

QWidget* makeStaffIdentity(const StaffAccount& account, QWidget* owner, QHash<QString, QPixmap>* cache) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    auto* avatar = new QLabel;
    avatar->setObjectName(QStringLiteral("staff-avatar"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    const bool dark = AppTheme::isDarkActive();
    avatar->setPixmap(staffTextTile(QString::fromStdString(staff_accounts::staffAvatarInitial(account.name)),
                                    dark ? QColor(0x5e, 0xea, 0xd4) : QColor(0x0f, 0x76, 0x6e), QColor(20, 184, 166, 41),
                                    Qt::transparent, {40, 40}, 10, 16, avatar->devicePixelRatioF()));
    const std::string image = account.profileImage.value_or("");
    QWidget* shown = avatar;
    if (image.starts_with("http://") || image.starts_with("https://")) {
        loadCataloguePhoto(owner, avatar, QString::fromStdString(image), 40, false, cache);
    } else if (const QPixmap picture = staffLocalPicture(image); !picture.isNull()) {
        avatar->setPixmap(staffClippedPicture(picture, 40, 10));
        auto* preview = new HoverImagePreview(picture, avatar, {.previewSize = 190, .cornerRadius = 16});
        preview->setFixedSize(40, 40);
        shown = preview;
    }
    row->addWidget(shown, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addStretch(1);
    auto* name = new QLabel(QString::fromStdString(account.name), cell);
    name->setObjectName(QStringLiteral("staff-name"));
    name->setAlignment(readingSideAlignment());
    staffStyleLabel(name, 0, QFont::Bold);
    lines->addWidget(name);
    if (const std::string designation = staff_accounts::staffUpperLine(account.designation); !designation.empty()) {
        auto* line = new QLabel(QString::fromStdString(designation), cell);
        line->setObjectName(QStringLiteral("staff-designation"));
        line->setAlignment(readingSideAlignment());
        staffStyleLabel(line, 11, QFont::DemiBold, QColor(0x64, 0x74, 0x8b));
        lines->addWidget(line);
    }
    if (const std::string employee = staff_accounts::staffUpperLine(account.employeeId); !employee.empty()) {
        auto* line = new QLabel(QString::fromStdString(employee), cell);
        line->setObjectName(QStringLiteral("staff-employee-id"));
        line->setAlignment(readingSideAlignment());
        staffStyleLabel(line, 11, QFont::Bold, QColor(0x14, 0xb8, 0xa6));
        lines->addWidget(line);
    }
    lines->addStretch(1);
    row->addLayout(lines, 1);
    return cell;
}

QWidget* makeStaffContact(const StaffAccount& account) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    column->addStretch(1);
    column->addWidget(staffCopyableLine(QString::fromStdString(account.email), false));
    if (const std::string phone = staff_accounts::staffPhoneLine(account); !phone.empty()) {
        column->addWidget(staffCopyableLine(QString::fromStdString(phone), true));
    }
    column->addStretch(1);
    return cell;
}

QWidget* makeStaffStatusPill(const std::string& status) {
    QString text;
    QString colour;
    switch (staff_accounts::staffStatusTone(status)) {
        case staff_accounts::StaffStatusTone::Blocked:
            text = staffText(&StaffAccountTexts::blocked);
            colour = QStringLiteral("#EF4444");
            break;
        case staff_accounts::StaffStatusTone::Restricted:
            text = staffText(&StaffAccountTexts::restricted);
            colour = QStringLiteral("#F59E0B");
            break;
        case staff_accounts::StaffStatusTone::Active:
            text = staffText(&StaffAccountTexts::active);
            colour = QStringLiteral("#14B8A6");
            break;
    }
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    auto* pill = new QLabel(cell);
    pill->setObjectName(QStringLiteral("staff-status-pill"));
    pill->setAccessibleName(text);
    pill->setToolTip(text);
    pill->setProperty("pillText", text);
    const QColor c(colour);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    const QSize size(QFontMetrics(font).horizontalAdvance(text) + 26, 24);
    pill->setPixmap(staffTextTile(text, c, QColor(c.red(), c.green(), c.blue(), 36), QColor(c.red(), c.green(), c.blue(), 90),
                                  size, 11, 12, pill->devicePixelRatioF()));
    pill->setFixedSize(size);
    line->addStretch(1);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return cell;
}

QWidget* makeStaffMetricPill(const QString& text) {
    auto* pill = new QLabel;
    pill->setObjectName(QStringLiteral("staff-metric-pill"));
    pill->setMaximumWidth(240);
    pill->setToolTip(text);
    pill->setText(pill->fontMetrics().elidedText(text, Qt::ElideRight, 240 - 24));
    pill->setStyleSheet(QStringLiteral("QLabel{background:rgba(100,116,139,0.14);border-radius:11px;padding:3px 10px;"
                                       "font-weight:600;}"));
    return pill;
}

QWidget* makeStaffSkeleton(QWidget* parent) {
    auto* skeleton = new QWidget(parent);
    skeleton->setObjectName(QStringLiteral("staff-accounts-skeleton"));
    auto* column = new QVBoxLayout(skeleton);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    for (const int height : {110, 70, 280}) {
        auto* block = new QFrame(skeleton);
        block->setFixedHeight(height);
        block->setStyleSheet(QStringLiteral("QFrame{background:rgba(148,163,184,0.18);border-radius:18px;}"));
        column->addWidget(block);
    }
    column->addStretch(1);
    return skeleton;
}

StaffStatusCard::StaffStatusCard(std::function<void()> onClose, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("staff-accounts-status-card"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(10);
    _icon = new QLabel(this);
    row->addWidget(_icon, 0, Qt::AlignTop);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("staff-accounts-status-text"));
    _text->setWordWrap(true);
    _text->setAlignment(readingSideAlignment());
    row->addWidget(_text, 1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("staff-accounts-status-close"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(16, QColor(0x64, 0x74, 0x8b))));
    close->setToolTip(staffText(&StaffAccountTexts::close));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    row->addWidget(close, 0, Qt::AlignTop);
    hide();
}

void StaffStatusCard::showMessages(const QString& notice, const QString& error) {
    _error = !error.isEmpty();
    const QString& shown = _error ? error : notice;
    _text->setText(shown);
    const QColor colour = _error ? QColor(0xdc, 0x26, 0x26) : QColor(0x0f, 0x76, 0x6e);
    _icon->setPixmap(_error ? ControlIcons::errorCircleOutline(20, colour) : ControlIcons::checkCircleOutline(20, colour));
    _text->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(colour.name()));
    setStyleSheet(QStringLiteral("#staff-accounts-status-card{background:rgba(%1,%2,%3,0.10);border:1px solid rgba(%1,%2,%3,0.35);"
                                 "border-radius:14px;}")
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue()));
    setVisible(!shown.isEmpty());
}

QString StaffStatusCard::text() const { return isVisibleTo(parentWidget()) ? _text->text() : QString(); }

StaffFooterMessage::StaffFooterMessage(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("staff-form-message"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    _icon = new QLabel(this);
    row->addWidget(_icon, 0, Qt::AlignTop);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("staff-form-message-text"));
    _text->setWordWrap(true);
    _text->setAlignment(readingSideAlignment());
    _text->setMaximumHeight(_text->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(_text, 1);
    hide();
}

void StaffFooterMessage::showMessage(const QString& text, bool error) {
    _error = error;
    _text->setText(text);
    _text->setToolTip(text);
    const QColor colour = error ? QColor(0xdc, 0x26, 0x26) : QColor(0x0f, 0x76, 0x6e);
    _icon->setPixmap(error ? ControlIcons::errorCircleOutline(18, colour) : ControlIcons::checkCircleOutline(18, colour));
    _text->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(colour.name()));
    setStyleSheet(QStringLiteral("#staff-form-message{background:rgba(%1,%2,%3,0.10);border-radius:12px;}")
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue()));
    setVisible(!text.isEmpty());
}

QString StaffFooterMessage::text() const { return isHidden() ? QString() : _text->text(); }

bool askStaffConfirmation(QWidget* parent, const QString& title, const QString& message, const QString& confirm) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("staff-confirm-dialog"));
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new QLabel(title, &dialog);
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    column->addWidget(heading);
    auto* text = new QLabel(message, &dialog);
    text->setObjectName(QStringLiteral("staff-confirm-message"));
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(staffText(&StaffAccountTexts::cancel), &dialog);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    auto* yes = new QPushButton(confirm, &dialog);
    yes->setObjectName(QStringLiteral("staff-confirm-yes"));
    yes->setStyleSheet(QStringLiteral("QPushButton{background:#dc2626;color:white;border-radius:10px;padding:8px 18px;"
                                      "font-weight:700;}"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace shelvora

#include "moc_staff_accounts_page_cells.cpp"
