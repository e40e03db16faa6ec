#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/settings/domain/organization_calendar_rules.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace shelvora {

// Adds or updates many holidays from a CSV or XLSX file: templates in the organization's date
// format, the file read and previewed off the UI thread, metrics and a table of what each row
// will do, an error report, and the import once no row is invalid.
class HolidayImportDialog : public QDialog {
    Q_OBJECT
public:
    using Map = organization_calendar::Map;
    using RowsAction = std::function<Map(const std::vector<Map>& rows)>;
    struct Setup {
        std::string dateFormat = "d/m/Y";
        RowsAction preview;
        RowsAction apply;
        // Platform seams; unset: the system dialogs.
        std::function<QString(QWidget* parent, const QString& filter)> chooseFile;
        std::function<QString(QWidget* parent, const QString& title, const QString& suggested,
                              const QString& filter)>
            chooseSavePath;
    };
    explicit HolidayImportDialog(Setup setup, QWidget* parent = nullptr);

    void chooseFile();
    void apply();
    void downloadTemplate();
    void downloadExcelTemplate();
    void downloadErrors();

    const std::optional<QString>& message() const { return _message; }
    bool isBusy() const { return _busy; }
    const std::optional<Map>& preview() const { return _preview; }
    QString errorText() const;
    QPushButton* importButton() const { return _import; }
    QPushButton* errorReportButton() const { return _errorReport; }
    QTableWidget* table() const { return _table; }

private:
    void refresh();
    void writeFile(const QString& title, const QString& suggested, const QString& filter, const std::string& bytes);

    Setup _setup;
    bool _busy = false;
    QString _fileName;
    std::vector<Map> _rows;
    std::optional<Map> _preview;
    QString _error;
    std::optional<QString> _message;
    QPushButton* _csvTemplate = nullptr;
    QPushButton* _excelTemplate = nullptr;
    QPushButton* _dropZone = nullptr;
    QLabel* _errorLabel = nullptr;
    QWidget* _metrics = nullptr;
    std::vector<QLabel*> _metricValues;
    QTableWidget* _table = nullptr;
    QPushButton* _errorReport = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _import = nullptr;
};

}  // namespace shelvora
