#include "features/dashboard/presentation/library_profile_wizard_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/after_restyle.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/presentation/shell_header_icons.h"

namespace shelvora {

namespace {

const DashboardShellTexts& profileWizardTexts() { return LocalizationScope::current().dashboardShell(); }
QString profileWizardText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

LibraryProfileWizardDialog::LibraryProfileWizardDialog(const LibraryDnaProfile& profile, SaveAction save,
                                                       QWidget* parent)
    : QDialog(parent), _state(profile), _save(std::move(save)) {
    setObjectName(QStringLiteral("libraryProfileWizard"));
    setModal(true);
    setMaximumWidth(680);
    build();
    refresh();
}

void LibraryProfileWizardDialog::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* sparkle = new QLabel(this);
    sparkle->setPixmap(ShellHeaderIcons::sparkle(26, QColor::fromRgba(AppColors::brandTeal)));
    top->addWidget(sparkle, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("wizard-title"));
    AppTheme::setTextRole(_title, TextRole::HeadlineSmall);
    _intro = new QLabel(this);
    _intro->setWordWrap(true);
    heading->addWidget(_title);
    heading->addWidget(_intro);
    top->addLayout(heading, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("wizard-skip-close"));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &LibraryProfileWizardDialog::pressSkip);
    top->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(top);

    _progress = new QProgressBar(this);
    _progress->setRange(0, LibraryProfileWizardState::kStepCount);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(6);
    column->addWidget(_progress);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 4);
    _stepLine = new QLabel(body);
    _stepLine->setObjectName(QStringLiteral("wizard-step-line"));
    _stepLine->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(QColor::fromRgba(AppColors::brandTeal).name()));
    _question = new QLabel(body);
    _question->setObjectName(QStringLiteral("wizard-question"));
    _question->setWordWrap(true);
    AppTheme::setTextRole(_question, TextRole::TitleLarge);
    _choices = new QWidget(body);
    new QGridLayout(_choices);
    bodyLayout->addWidget(_stepLine);
    bodyLayout->addWidget(_question);
    bodyLayout->addSpacing(8);
    bodyLayout->addWidget(_choices);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    _footer = new QFrame(this);
    _footer->setObjectName(QStringLiteral("wizard-footer"));
    column->addWidget(_footer);
    _back = new QPushButton(_footer);
    _back->setObjectName(QStringLiteral("wizard-back"));
    AppTheme::setButtonVariant(_back, ButtonVariant::Secondary);
    connect(_back, &QPushButton::clicked, this, &LibraryProfileWizardDialog::pressBack);
    _skip = new QPushButton(_footer);
    _skip->setObjectName(QStringLiteral("dna-desktop-skip"));
    AppTheme::setButtonVariant(_skip, ButtonVariant::Text);
    connect(_skip, &QPushButton::clicked, this, &LibraryProfileWizardDialog::pressSkip);
    _main = new QPushButton(_footer);
    _main->setObjectName(QStringLiteral("wizard-continue"));
    _main->setDefault(true);
    connect(_main, &QPushButton::clicked, this, &LibraryProfileWizardDialog::pressContinue);
    auto* footerLayout = new QGridLayout(_footer);
    footerLayout->setContentsMargins(0, 12, 0, 0);
    footerLayout->setHorizontalSpacing(10);
    resize(680, 560);
}

QString LibraryProfileWizardDialog::choiceLabel(const std::string& key) const {
    const auto& t = profileWizardTexts();
    switch (_state.question()) {
        case LibraryProfileQuestion::LibraryType: {
            const std::pair<const char*, std::string_view> labels[] = {
                {"public", t.typePublic},       {"school", t.typeSchool},   {"college_university", t.typeCollege},
                {"corporate_institutional", t.typeCorporate}, {"private_community", t.typePrivate},
                {"research_special", t.typeResearch},         {"other", t.typeOther}};
            for (const auto& [k, label] : labels) {
                if (key == k) return profileWizardText(label);
            }
            break;
        }
        case LibraryProfileQuestion::Lending: return profileWizardText(key == "true" ? t.lendingYes : t.lendingNo);
        case LibraryProfileQuestion::Materials: {
            const std::pair<const char*, std::string_view> labels[] = {
                {"books", t.materialBooks}, {"ebooks", t.materialEbooks}, {"journals_magazines", t.materialJournals},
                {"newspapers", t.materialNewspapers}, {"audio", t.materialAudio}, {"video", t.materialVideo},
                {"other_digital", t.materialOtherDigital}};
            for (const auto& [k, label] : labels) {
                if (key == k) return profileWizardText(label);
            }
            break;
        }
        default: return profileWizardText(key == "true" ? t.yes : t.no);
    }
    return QString::fromStdString(key);
}

void LibraryProfileWizardDialog::rebuildChoices() {
    auto* grid = static_cast<QGridLayout*>(_choices->layout());
    while (grid->count() > 0) {
        auto* item = grid->takeAt(0);
        delete item->widget();
        delete item;
    }
    grid->setSpacing(12);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto& keys = LibraryProfileWizardState::choiceKeys(_state.question());
    int index = 0;
    for (const auto& key : keys) {
        auto* tile = new QPushButton(_choices);
        tile->setObjectName(QStringLiteral("wizard-choice-") + QString::fromStdString(key));
        tile->setCheckable(true);
        tile->setFixedWidth(280);
        tile->setMinimumHeight(48);
        tile->setProperty("choiceKey", QString::fromStdString(key));
        connect(tile, &QPushButton::clicked, this, [this, key] { chooseAnswer(key); });
        grid->addWidget(tile, index / 2, index % 2);
        ++index;
    }
    _builtStep = _state.step();
}

QPushButton* LibraryProfileWizardDialog::choiceTile(const std::string& key) const {
    return _choices->findChild<QPushButton*>(QStringLiteral("wizard-choice-") + QString::fromStdString(key));
}

void LibraryProfileWizardDialog::refresh() {
    const auto& t = profileWizardTexts();
    setWindowTitle(profileWizardText(t.wizardTitle));
    _title->setText(profileWizardText(t.wizardTitle));
    _intro->setText(profileWizardText(t.wizardIntro));
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    _close->setIcon(QIcon(ControlIcons::close(20, QColor::fromRgba(colours.mutedText))));
    _close->setToolTip(profileWizardText(t.skipSetup));
    _close->setAccessibleName(profileWizardText(t.skipSetup));
    _progress->setValue(_state.step() + 1);
    _stepLine->setText(LocalizationScope::text(t.stepOf).arg(_state.step() + 1).arg(LibraryProfileWizardState::kStepCount));
    const std::string_view questions[] = {t.questionLibraryType, t.questionLending, t.questionMaterials,
                                          t.questionReadingRoom, t.questionVisitors};
    _question->setText(profileWizardText(questions[_state.step()]));
    if (_builtStep != _state.step()) rebuildChoices();
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    for (auto* tile : _choices->findChildren<QPushButton*>()) {
        const std::string key = tile->property("choiceKey").toString().toStdString();
        const bool selected = _state.isSelected(key);
        tile->setChecked(selected);
        tile->setText((selected ? QStringLiteral("☑  ") : QStringLiteral("☐  ")) + choiceLabel(key));
        tile->setAccessibleName(choiceLabel(key));
        tile->setEnabled(!_state.isSaving());
        tile->setStyleSheet(
            selected ? QStringLiteral("QPushButton{text-align:left;padding:10px 14px;font-weight:600;border:2px solid %1;"
                                      "border-radius:12px;background:%2;color:%3;}")
                           .arg(teal, AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb),
                                QColor::fromRgba(colours.text).name())
                     : QStringLiteral("QPushButton{text-align:left;padding:11px 15px;font-weight:600;border:1px solid %1;"
                                      "border-radius:12px;background:transparent;color:%2;}")
                           .arg(QColor::fromRgba(colours.border).name(), QColor::fromRgba(colours.text).name()));
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _back->setText(profileWizardText(t.wizardBack));
    _back->setIcon(QIcon(ShellHeaderIcons::back(16, QColor::fromRgba(colours.text), rtl)));
    _back->setEnabled(_state.canGoBack());
    _skip->setText(profileWizardText(t.skipAndConfigure));
    _skip->setEnabled(_state.canSkip());
    _close->setEnabled(_state.canSkip());
    const bool last = _state.step() == LibraryProfileWizardState::kStepCount - 1;
    _main->setText(_state.isSaving() ? profileWizardText(t.saving)
                                     : (last ? profileWizardText(t.finishSetup) : profileWizardText(t.continueLabel) + (rtl ? QStringLiteral("  ←") : QStringLiteral("  →"))));
    _main->setEnabled(_state.canContinue());

    // At least 520 wide: Back, skip in the middle, the main button; narrower: skip on its own line.
    auto* footer = static_cast<QGridLayout*>(_footer->layout());
    const bool wide = _footer->width() >= 520 || !_footer->isVisible();
    if (wide != _wideFooter || footer->count() == 0) {
        _wideFooter = wide;
        while (footer->count() > 0) delete footer->takeAt(0);
        if (wide) {
            footer->addWidget(_back, 0, 0, Qt::AlignLeading);
            footer->addWidget(_skip, 0, 1, Qt::AlignCenter);
            footer->addWidget(_main, 0, 2, Qt::AlignTrailing);
            _back->setMinimumHeight(0);
            _main->setMinimumHeight(0);
        } else {
            footer->addWidget(_skip, 0, 0, 1, 2, Qt::AlignCenter);
            footer->addWidget(_back, 1, 0);
            footer->addWidget(_main, 1, 1);
            _back->setMinimumHeight(48);
            _main->setMinimumHeight(48);
        }
    }
}

void LibraryProfileWizardDialog::chooseAnswer(const std::string& key) {
    _state.choose(key);
    refresh();
}

void LibraryProfileWizardDialog::pressBack() {
    _state.goBack();
    refresh();
}

void LibraryProfileWizardDialog::pressContinue() { run(_state.beginContinue()); }

void LibraryProfileWizardDialog::pressSkip() { run(_state.beginSkip()); }

void LibraryProfileWizardDialog::run(std::optional<LibraryProfileWizardState::Save> save) {
    if (!save) return;
    const int shownStep = _state.step();
    SupportLogger::action("LibraryDnaWizard", save->logOperation(), "step=" + std::to_string(shownStep));
    refresh();
    QPointer<LibraryProfileWizardDialog> self(this);
    _save(*save, _state.answers(), [self, save = *save, shownStep](std::optional<std::string> failure) {
        if (!self) return;
        if (failure) {
            SupportLogger::error("LibraryDnaWizard", "save", *failure,
                                 "step=" + std::to_string(shownStep) + " status=" + save.status);
            self->_state.saveFailed();
            SnackBar::showMessage(self, profileWizardText(profileWizardTexts().saveFailed));
            self->refresh();
            return;
        }
        if (self->_state.saveSucceeded(save)) {
            self->accept();
            return;
        }
        self->refresh();
    });
}

void LibraryProfileWizardDialog::reject() {
    // Only a saved finish or skip closes the questions.
}

void LibraryProfileWizardDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // The step is rebuilt after the restyle walk that sent the change.
        runAfterRestyle(this, "step", [this] {
            _builtStep = -1;
            refresh();
        });
    }
}

void LibraryProfileWizardDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    refresh();
}

}  // namespace shelvora

#include "moc_library_profile_wizard_dialog.cpp"
