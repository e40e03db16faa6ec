#include "features/member_types/presentation/member_catalogue_ui.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/services/backend/backend_manager.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/reading_side.h"

namespace shelvora {

MemberCatalogueServices MemberCatalogueServices::withDefaults(AppConfig& config) const {
    MemberCatalogueServices out = *this;
    AppConfig* owner = &config;
    const auto manager = [owner] { return dynamic_cast<ServiceBackendManager*>(&owner->backendManager()); };
    if (!out.library) {
        out.library = [manager]() -> std::shared_ptr<LibraryService> {
            auto* backend = manager();
            return backend ? backend->library() : nullptr;
        };
    }
    if (!out.memberTypes) {
        out.memberTypes = [manager]() -> std::shared_ptr<MemberTypeService> {
            auto* backend = manager();
            return backend ? backend->memberTypes() : nullptr;
        };
    }
    if (!out.membershipPlans) {
        out.membershipPlans = [manager]() -> std::shared_ptr<MembershipPlanService> {
            auto* backend = manager();
            return backend ? backend->membershipPlans() : nullptr;
        };
    }
    return out;
}

QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback) {
    QString text = QString::fromStdString(describeFailure(failure));
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    text = text.trimmed();
    const QString lower = text.toLower();
    if (text.isEmpty() || lower.contains(QStringLiteral("sqlite")) || lower.contains(QStringLiteral("sqflite")) ||
        lower.contains(QStringLiteral("databaseexception"))) {
        return LocalizationScope::text(fallback);
    }
    return text;
}

void showCatalogueMessage(QLabel* label, const QString& success, const QString& error) {
    const QString& shown = error.isEmpty() ? success : error;
    label->setVisible(!shown.isEmpty());
    label->setText(shown);
    label->setStyleSheet(error.isEmpty() ? QStringLiteral("color:#0f766e;") : QStringLiteral("color:#b91c1c;"));
}

QWidget* makeCatalogueIdentity(const QString& name, const QString& code) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(12, 6, 8, 6);
    column->setSpacing(2);
    column->addStretch(1);
    auto* title = new QLabel(name, cell);
    title->setObjectName(QStringLiteral("catalogue-name"));
    title->setWordWrap(true);
    title->setAlignment(readingSideAlignment());
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(title);
    if (!code.isEmpty()) {
        auto* line = new QLabel(code, cell);
        line->setObjectName(QStringLiteral("catalogue-code"));
        line->setAlignment(readingSideAlignment());
        line->setStyleSheet(QStringLiteral("color:#14b8a6;font-size:12px;font-weight:600;"));
        column->addWidget(line);
    }
    column->addStretch(1);
    return cell;
}

QTableWidgetItem* makeCatalogueCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(readingSideAlignment());
    return item;
}

QWidget* makeCataloguePill(const QString& text, CataloguePillTone tone) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    auto* pill = new QLabel(text, cell);
    pill->setObjectName(QStringLiteral("catalogue-status-pill"));
    pill->setAlignment(Qt::AlignCenter);
    const bool dark = AppTheme::isDarkActive();
    QString colour;
    QString fill;
    switch (tone) {
        case CataloguePillTone::Teal:
            colour = dark ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e");
            fill = QStringLiteral("rgba(20,184,166,0.14)");
            break;
        case CataloguePillTone::Amber:
            colour = dark ? QStringLiteral("#fbbf24") : QStringLiteral("#b45309");
            fill = QStringLiteral("rgba(245,158,11,0.16)");
            break;
        case CataloguePillTone::Slate:
            colour = dark ? QStringLiteral("#cbd5e1") : QStringLiteral("#475569");
            fill = QStringLiteral("rgba(100,116,139,0.16)");
            break;
    }
    pill->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:11px;padding:3px 12px;font-weight:700;}")
                            .arg(colour, fill));
    line->addWidget(pill, 0, Qt::AlignLeading | Qt::AlignVCenter);
    line->addStretch(1);
    return cell;
}

QWidget* makeCatalogueStatusPill(bool active) {
    // Teal for active, amber for anything else.
    QWidget* cell = makeCataloguePill(
        catalogueText(active ? &MemberCatalogueTexts::active : &MemberCatalogueTexts::inactive),
        active ? CataloguePillTone::Teal : CataloguePillTone::Amber);
    cell->findChild<QLabel*>()->setProperty("active", active);
    return cell;
}

AppSelectField<std::string>* makeCatalogueStatusFilter(QWidget* parent) {
    AppSelectFieldOptions options;
    options.label = catalogueText(&MemberCatalogueTexts::status);
    std::vector<AppSelectItem<std::string>> items{
        {"all", catalogueText(&MemberCatalogueTexts::allStatuses)},
        {"active", catalogueText(&MemberCatalogueTexts::active)},
        {"inactive", catalogueText(&MemberCatalogueTexts::inactive)}};
    auto* filter = new AppSelectField<std::string>(options, std::move(items), std::string("all"), {}, parent);
    // Choosing sets the value; clearing gives "all".
    filter->setOnChanged([filter](std::optional<std::string> value) { filter->setValue(value.value_or("all")); });
    return filter;
}

QPushButton* addCatalogueDialogHeader(QDialog* dialog, QBoxLayout* column, const QString& title, QWidget* extra,
                                      int extraWidth) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("catalogue-dialog-title"));
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    grid->addWidget(heading, 0, 0);
    grid->setColumnStretch(0, 1);
    auto* close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("catalogue-dialog-close"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor(0x64, 0x74, 0x8b))));
    close->setToolTip(catalogueText(&MemberCatalogueTexts::close));
    close->setAutoDefault(false);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    grid->addWidget(close, 0, 2, Qt::AlignTop);
    column->addLayout(grid);
    if (!extra) return close;
    extra->setParent(dialog);
    grid->addWidget(extra, 0, 1);
    QPointer<QWidget> held(extra);
    WidthWatch::follow(dialog, [grid, held, extraWidth](int width) {
        if (!held) return;
        const bool narrow = width < 640;
        grid->removeWidget(held);
        if (narrow) {
            held->setMinimumWidth(0);
            held->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(held, 1, 0, 1, 3);
        } else {
            held->setFixedWidth(extraWidth);
            grid->addWidget(held, 0, 1);
        }
    });
    return close;
}

QWidget* makeCatalogueActionMenu(TableActionItems items, const QString& rowTitle) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    TableActionMenuOptions options;
    options.label = catalogueText(&MemberCatalogueTexts::actions) + QStringLiteral(": ") + rowTitle;
    line->addWidget(new TableActionMenu(std::move(items), options, cell), 0, Qt::AlignCenter);
    return cell;
}

QToolButton* makeCatalogueActionButton(QMenu** menu) {
    auto* button = new QToolButton;
    button->setText(catalogueText(&MemberCatalogueTexts::actions));
    button->setPopupMode(QToolButton::InstantPopup);
    *menu = new QMenu(button);
    button->setMenu(*menu);
    return button;
}

}  // namespace shelvora
