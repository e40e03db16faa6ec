#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "features/acquisition_manager/domain/acquisition_item.h"

class QFrame;
class QLabel;
class QWidget;

// The pieces of the acquisition manager page: its cards, the count pill, the four-column table
// and the settings card.
namespace shelvora {

// A card with the page's shared decoration (radius 24, thin border, plain fill, medium shadow).
QFrame* acquisitionCard(QWidget* parent, const QString& objectName);
QLabel* acquisitionIconTile(QWidget* parent);
QLabel* acquisitionCountPill(QWidget* parent);
// The row action's icon: a bin for "delete", a cancel sign for "cancel", a document arrow for "print",
// else a forward arrow.
QIcon acquisitionActionIcon(const std::string& action);

// The table: three text columns and the actions column; `menus` holds one widget per row;
// `contactIds` names the vendor of each row whose second column is the contact cell.
QWidget* acquisitionTable(const std::vector<QString>& labels, const std::vector<std::vector<QString>>& rows,
                          const std::vector<QWidget*>& menus, const QString& emptyText,
                          const std::vector<std::string>& contactIds, QWidget* parent);

// The settings card; `edit` is none when the user may not edit now.
QWidget* acquisitionSettingsCard(AppLanguage language, const std::optional<AcquisitionItem>& settings, bool loading,
                                 std::function<void()> edit, QWidget* parent);

}  // namespace shelvora
