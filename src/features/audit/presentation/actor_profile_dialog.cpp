#include "features/audit/presentation/actor_profile_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

#include "core/api/remote_image_bytes.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_icons.h"
#include "features/audit/domain/audit_actor_image.h"
#include "features/audit/domain/audit_actor_text.h"
#include "features/audit/presentation/audit_dialog_parts.h"
#include "core/utils/guarded_files.h"

namespace shelvora {

namespace {

constexpr int kActorAvatarRadius = 34;

QString actorText(std::string_view text) { return LocalizationScope::text(text); }

QPixmap actorAvatar(const QString& initials, const QPixmap& picture) {
    const int size = 2 * kActorAvatarRadius;
    QPixmap avatar(size * 2, size * 2);
    avatar.setDevicePixelRatio(2);
    avatar.fill(Qt::transparent);
    QPainter p(&avatar);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    p.fillPath(circle, QColor::fromRgba(AppColors::brandTeal));
    if (!picture.isNull()) {
        p.setClipPath(circle);
        p.drawPixmap(QRect(0, 0, size, size), picture.scaled(size * 2, size * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        p.setPen(Qt::white);
        p.setFont(AppTheme::textFont(22, QFont::Black));
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initials);
    }
    return avatar;
}

// Reads an https picture with a size cap; an empty answer on any failure.

}  // namespace

ActorProfileDialog::ActorProfileDialog(const AuditActor& actor, const std::vector<std::filesystem::path>& pictureFolders,
                                       bool narrow, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("actorProfileDialog"));
    const auto& texts = LocalizationScope::current();
    setMaximumWidth(440);
    const QString name = actor.name && !isBlank(*actor.name) ? QString::fromStdString(*actor.name)
                                                             : actorText(texts.audit_unknownUser());
    setWindowTitle(name);
    _initials = QString::fromStdString(auditActorInitials(name.toStdString()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    _avatar = new QLabel(this);
    _avatar->setObjectName(QStringLiteral("actorAvatar"));
    _avatar->setPixmap(actorAvatar(_initials, {}));
    top->addWidget(_avatar);
    auto* heading = new QVBoxLayout;
    auto* caption = new QLabel(actorText(texts.audit_userDetails()).toUpper(), this);
    caption->setFont(AppTheme::textFont(11, auditWeight(narrow, 600, 900), 1.5));
    caption->setStyleSheet(QStringLiteral("color: #14B8A6;"));
    auto* title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("actorName"));
    title->setWordWrap(true);
    title->setFont(AppTheme::textFont(20, auditWeight(narrow, 700, 900)));
    heading->addWidget(caption);
    heading->addWidget(title);
    top->addLayout(heading, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("actorProfileClose"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text))));
    close->setToolTip(actorText(texts.controls_close()));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    const auto role = formatActorRole(actor.role);
    struct Detail {
        QPixmap icon;
        std::string_view label;
        std::optional<std::string> value;
    };
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    const Detail details[] = {
        {TableIcons::badge(18, teal), texts.audit_userId(), actor.userId},
        {TableIcons::mail(18, teal), texts.audit_email(), actor.email},
        {TableIcons::person(18, teal), texts.audit_role(),
         role && *role == "Admin" ? std::optional<std::string>(std::string(texts.audit_admin())) : role},
        {TableIcons::badge(18, teal), texts.audit_designation(), actor.designation},
    };
    for (const Detail& detail : details) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* tile = new QLabel(this);
        tile->setPixmap(detail.icon);
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                .arg(AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb)));
        auto* texts2 = new QVBoxLayout;
        texts2->setSpacing(2);
        auto* label = new QLabel(actorText(detail.label).toUpper(), this);
        label->setFont(AppTheme::textFont(11, auditWeight(narrow, 600, 900), 1.0));
        label->setStyleSheet(QStringLiteral("color: #64748B;"));
        const bool present = detail.value && !isBlank(*detail.value);
        auto* value = new QLabel(present ? QString::fromStdString(*detail.value) : actorText(texts.audit_notAvailable()), this);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setFont(AppTheme::textFont(14, auditWeight(narrow, 500, 900)));
        texts2->addWidget(label);
        texts2->addWidget(value);
        row->addWidget(tile, 0, Qt::AlignTop);
        row->addLayout(texts2, 1);
        column->addLayout(row);
        _values.push_back(value);
    }

    const ActorImageSource source = resolveActorImage(actor.profileImage, pictureFolders);
    if (source.kind == ActorImageSource::Kind::File) {
        // A regular file only, read up to the picture cap (a FIFO or device would block or never end).
        const auto bytes = guarded_files::readRegularFile(source.location, RemoteImageBytes::kMaxBytes).bytes;
        QPixmap picture;
        if (bytes && picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()))) {
            setPicture(picture);
        }
    } else if (source.kind == ActorImageSource::Kind::Web) {
        runInBackground(
            this, [url = source.location] { return RemoteImageBytes::shared().fetch(url).value_or(std::string()); },
            [this](const std::string& bytes) {
                QPixmap picture;
                if (!bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                                           static_cast<uint>(bytes.size()))) {
                    setPicture(picture);
                }
            });
    }
}

QString ActorProfileDialog::detailValue(int row) const {
    return row >= 0 && row < static_cast<int>(_values.size()) ? _values[row]->text() : QString();
}

void ActorProfileDialog::setPicture(const QPixmap& picture) {
    if (picture.isNull()) return;
    _picture = picture;
    auto* top = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    auto* thumb = new QLabel;
    thumb->setPixmap(actorAvatar(_initials, picture));
    auto* preview = new HoverImagePreview(picture, thumb, {.previewSize = 220, .cornerRadius = 24}, this);
    preview->setObjectName(QStringLiteral("actorAvatarPreview"));
    delete top->replaceWidget(_avatar, preview);
    _avatar->deleteLater();
    _avatar = thumb;
}

ActorProfileDialog* showActorProfileDialog(QWidget* parent, const AuditActor& actor,
                                           const std::vector<std::filesystem::path>& pictureFolders, bool narrow) {
    auto* dialog = new ActorProfileDialog(actor, pictureFolders, narrow, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLayoutDirection(parent ? parent->layoutDirection() : Qt::LeftToRight);
    dialog->open();
    return dialog;
}

}  // namespace shelvora

#include "moc_actor_profile_dialog.cpp"
