#include "features/settings/presentation/settings_page_parts.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"

namespace shelvora {

SettingsScrollingColumn makeSettingsScrollingColumn(QWidget* parent, int spacing) {
    SettingsScrollingColumn parts;
    parts.scroll = new QScrollArea(parent);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.content = new QWidget(parts.scroll);
    parts.column = new QVBoxLayout(parts.content);
    parts.column->setContentsMargins(24, 20, 24, 24);
    parts.column->setSpacing(spacing);
    parts.scroll->setWidget(parts.content);
    return parts;
}

QFrame* makeSettingsCard(QWidget* parent, const char* objectName) {
    auto* card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(objectName));
    AppTheme::setCard(card);
    return card;
}

QLabel* makeSettingsIconTile(QWidget* parent, const QString& glyph, int size) {
    auto* tile = new QLabel(glyph, parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(20,184,166,0.14); color: #14B8A6; border-radius: %1px;"
                                       "font-size: %2px;")
                            .arg(size / 4)
                            .arg(size / 2));
    return tile;
}

}  // namespace shelvora
