#include "features/acquisition_manager/presentation/acquisition_page_parts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <utility>

#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_icons.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"

namespace shelvora {
namespace {

QString acqPartText(AppLanguage language, std::string_view key) {
    return LocalizationScope::text(acquisitionText(language, key));
}

}  // namespace

QFrame* acquisitionCard(QWidget* parent, const QString& objectName) {
    const bool dark = AppTheme::isDarkActive();
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 24px; }")
                            .arg(objectName, dark ? QStringLiteral("#111827") : QStringLiteral("#FFFFFF"),
                                 dark ? QStringLiteral("#334155") : QStringLiteral("#E2E8F0")));
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowM(dark), card));
    // A card keeps its own height: when the page is taller than its rows need, the room is not
    // shared out to the cards (each would also draw and blur its shadow at that height).
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return card;
}

QLabel* acquisitionIconTile(QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(ControlIcons::openBook(26, QColor(0x0F, 0x76, 0x6E)));
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.14); border-radius: 14px; }"));
    return tile;
}

QLabel* acquisitionCountPill(QWidget* parent) {
    auto* pill = new QLabel(QStringLiteral("0"), parent);
    pill->setObjectName(QStringLiteral("acquisition-header-count"));
    pill->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(20,184,166,0.14); color: #0F766E; border-radius: 10px; padding: 2px 10px; "
        "font-weight: bold; }"));
    return pill;
}

QIcon acquisitionActionIcon(const std::string& action) {
    // Every row's menu shows the same few icons: each is drawn once per reading direction (the
    // forward arrow turns with it), not once per row.
    const std::string kind = action == "delete" || action == "cancel" || action == "print" ? action : std::string("forward");
    static std::map<std::pair<std::string, bool>, QIcon> drawn;
    const auto key = std::make_pair(kind, QGuiApplication::isRightToLeft());
    if (const auto found = drawn.find(key); found != drawn.end()) return found->second;
    const QColor colour = kind == "delete" ? QColor(0xDC, 0x26, 0x26) : QColor(0x47, 0x55, 0x69);
    const QIcon icon = kind == "delete"   ? QIcon(TableIcons::deleteBin(18, colour))
                       : kind == "cancel" ? QIcon(ControlIcons::close(18, colour))
                       : kind == "print"  ? QIcon(ControlIcons::download(18, colour))
                                          : QIcon(TableIcons::chevronEnd(18, colour));
    drawn.emplace(key, icon);
    return icon;
}

QWidget* acquisitionTable(const std::vector<QString>& labels, const std::vector<std::vector<QString>>& rows,
                          const std::vector<QWidget*>& menus, const QString& emptyText,
                          const std::vector<std::string>& contactIds, QWidget* parent) {
    const int count = static_cast<int>(rows.size());
    auto* model = new QStandardItemModel(count, 4);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The cell's label draws the text; the item keeps it for screen readers only, so it
            // is not painted a second time under the label.
            auto* item = new QStandardItem;
            item->setData(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)], Qt::AccessibleTextRole);
            item->setEditable(false);
            model->setItem(row, column, item);
        }
        model->setItem(row, 3, new QStandardItem);
    }
    SmallDataTableOptions options;
    options.columns = {{labels[0], 340}, {labels[1], 170}, {labels[2], 190},
                       {labels[3], 96, Qt::AlignCenter, true}};
    options.rowHeight = 64;
    options.minTableWidth = 796;
    // A page of 100 rows scrolls inside a body of its own: the page keeps the window's height, its
    // paginator stays in view, and only the rows in view are drawn.
    options.virtualized = true;
    options.maxBodyHeight = 384;
    auto* empty = new QLabel(emptyText);
    empty->setObjectName(QStringLiteral("acquisition-empty"));
    empty->setAlignment(Qt::AlignCenter);
    auto* table = new SmallDataTable(model, options, empty, {}, nullptr, parent);
    model->setParent(table);
    for (int row = 0; row < count; ++row) {
        const auto& texts = rows[static_cast<std::size_t>(row)];
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QLabel(texts[static_cast<std::size_t>(column)]);
            cell->setWordWrap(true);
            cell->setContentsMargins(12, 4, 12, 4);
            // Numbers, names and amounts are often Latin: they still start at the reading edge.
            cell->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (table->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
            if (column == 1 && row < static_cast<int>(contactIds.size())) {
                cell->setObjectName(QStringLiteral("acquisition-vendor-contact-") +
                                    QString::fromStdString(contactIds[static_cast<std::size_t>(row)]));
            }
            if (column == 0) {
                QFont strong = cell->font();
                strong.setWeight(QFont::DemiBold);
                cell->setFont(strong);
            }
            table->scrollingView()->setIndexWidget(model->index(row, column), cell);
        }
        OperationalTableView* actions = table->stickyView() ? table->stickyView() : table->scrollingView();
        actions->setIndexWidget(model->index(row, 3), menus[static_cast<std::size_t>(row)]);
    }
    return table;
}

QWidget* acquisitionSettingsCard(AppLanguage language, const std::optional<AcquisitionItem>& settings, bool loading,
                                 std::function<void()> edit, QWidget* parent) {
    auto* card = acquisitionCard(parent, QStringLiteral("acquisition-settings-card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    if (!settings) {
        auto* note = new QLabel(acqPartText(language, loading ? "prompts_loading" : "prompts_empty"), card);
        note->setObjectName(QStringLiteral("acquisition-settings-empty"));
        column->addWidget(note);
        return card;
    }
    const auto& values = settings->values();
    auto* help = new QLabel(acqPartText(language, "settings_help"), card);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #64748B;"));
    column->addWidget(help);
    auto* heading = new QLabel(acqPartText(language, "settings_budgetPolicy"), card);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    const auto policy = values.find("budget_policy");
    const std::string word = policy != values.end() && policy->is_string() ? policy->get<std::string>() : std::string();
    auto* policyText = new QLabel(acqPartText(language, "settings_" + word), card);
    policyText->setObjectName(QStringLiteral("acquisition-settings-policy"));
    column->addWidget(policyText);
    auto* self = new QCheckBox(acqPartText(language, "settings_allowSelf"), card);
    self->setObjectName(QStringLiteral("acquisition-settings-self-approval"));
    const auto allow = values.find("allow_self_approval");
    self->setChecked(allow != values.end() && allow->is_boolean() && allow->get<bool>());
    self->setAttribute(Qt::WA_TransparentForMouseEvents);
    self->setFocusPolicy(Qt::NoFocus);
    column->addWidget(self);
    if (edit) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* button = new QPushButton(acqPartText(language, "actions_edit"), card);
        button->setObjectName(QStringLiteral("acquisition-settings-edit"));
        QObject::connect(button, &QPushButton::clicked, card, [edit = std::move(edit)] { edit(); });
        row->addWidget(button);
        column->addLayout(row);
    }
    return card;
}

}  // namespace shelvora
