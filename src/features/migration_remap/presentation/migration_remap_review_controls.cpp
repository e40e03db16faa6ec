#include "features/migration_remap/presentation/migration_remap_review_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/migration_remap_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {


std::string remapRunStatus(const MigrationRemapState& state) {
    if (!state.run.is_object()) return {};
    const auto it = state.run.find("status");
    return it != state.run.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool migrationRemapCanApply(const MigrationRemapState& state) {
    if (state.busy() || state.selectedCount() <= 0) return false;
    const std::string status = remapRunStatus(state);
    return status == "ready" || status == "completed";
}

MigrationRemapReviewActionBar::MigrationRemapReviewActionBar(std::function<void()> preview, QWidget* parent)
    : QWidget(parent), _preview(std::move(preview)) {
    setObjectName(QStringLiteral("migration-remap-action-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(10);
    _mark = new QLabel(this);
    _mark->setObjectName(QStringLiteral("migration-remap-action-mark"));
    _mark->setFixedWidth(22);
    _mark->setAlignment(Qt::AlignCenter);
    row->addWidget(_mark);
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("migration-remap-action-status"));
    _status->setWordWrap(true);
    row->addWidget(_status, 1);
    _save = new QPushButton(this);
    _save->setObjectName(QStringLiteral("migration-remap-save-remap"));
    _save->setMinimumHeight(40);
    connect(_save, &QPushButton::clicked, this, [this] {
        if (_preview) _preview();
    });
    row->addWidget(_save);
}

void MigrationRemapReviewActionBar::setState(const MigrationRemapState& state) {
    const AppLanguage language = LocalizationScope::current().language();
    const auto& texts = migrationRemapTexts(language);
    QColor colour = palette().color(QPalette::Text);
    QString mark = QStringLiteral("•");
    if (state.applyCompleted) {
        _status->setText(LocalizationScope::text(texts.applied).arg(state.appliedCount).arg(state.alreadyAppliedCount));
        mark = QStringLiteral("✓");
        colour = QColor::fromRgba(AppColors::secondary);
    } else if (state.error) {
        _status->setText(LocalizationScope::text(remapErrorText(language, *state.error)));
        mark = QStringLiteral("⚠");
        colour = QColor::fromRgba(AppColors::error);
    } else {
        _status->setText(LocalizationScope::text(texts.reviewSelected).arg(state.selectedCount()) + QStringLiteral(" · ") +
                         LocalizationScope::text(texts.selectionHelp).arg(state.selectableTotal));
    }
    _mark->setText(mark);
    _mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
    _status->setStyleSheet(state.error && !state.applyCompleted ? QStringLiteral("color: %1;").arg(colour.name())
                                                                : QString());
    _save->setText(LocalizationScope::text(texts.saveRemap));
    _save->setEnabled(migrationRemapCanApply(state));
    if (state.busy() && !_spinner) {
        _spinner = new ButtonIconSpinner(_save, QColor::fromRgba(AppColors::white));
    } else if (!state.busy() && _spinner) {
        delete _spinner;
        _spinner = nullptr;
    }
}

MigrationRemapPagination::MigrationRemapPagination(std::function<void(long long)> goToPage,
                                                   std::function<void(long long)> resize, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataPaginationOptions options;
    options.pageSizeOptions = {10, 25, 50, 100};
    options.onPageChanged = [goToPage](int page) {
        if (goToPage) goToPage(static_cast<long long>(page) + 1);
    };
    options.onPerPageChanged = [resize](int perPage) {
        if (resize) resize(perPage);
    };
    _pager = new DataPagination({}, std::move(options), this);
    _pager->setObjectName(QStringLiteral("migration-remap-pagination"));
    layout->addWidget(_pager);
}

void MigrationRemapPagination::setState(const MigrationRemapState& state) {
    DataPaginationState pager;
    pager.page = static_cast<int>(std::max<long long>(0, state.page - 1));
    pager.lastPage = static_cast<int>(state.findingsPageCount());
    pager.perPage = static_cast<int>(state.perPage);
    pager.total = state.total;
    pager.loading = state.busy();
    _pager->setState(pager);
}

}  // namespace shelvora

#include "moc_migration_remap_review_controls.cpp"
