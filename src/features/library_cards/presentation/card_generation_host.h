#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/domain/print_labels/print_labels_state.h"

class QWidget;

namespace shelvora {

// One progress line of a generation run.
struct CardGenerationProgress {
    std::string currentList = "-";
    std::string currentMember = "-";
    int stepDone = 0;
    int stepTotal = 0;
    int successCount = 0;
    int failedCount = 0;
};

// What the Generate Cards dialog asks of the page that opens it: the lists and printer chosen
// there, the pickers, and the run itself. The page is the host; the dialog knows only this.
class CardGenerationHost {
public:
    virtual ~CardGenerationHost() = default;

    virtual const std::vector<std::string>& selectedListIds() const = 0;
    virtual bool isLoadingPrinters() const = 0;
    virtual const std::optional<print_labels::SystemPrinter>& selectedPrinter() const = 0;
    // The folder picker; none when cancelled.
    virtual std::optional<std::filesystem::path> chooseOutputFolder(QWidget* parent, const QString& title) = 0;
    // Lets the user choose the printer; `done` gets the choice, the former one after a dismissed
    // picker, or none after a failure.
    virtual void pickSystemPrinter(std::function<void(std::optional<print_labels::SystemPrinter>)> done) = 0;
    // The run: `done` gets none on success, else the failure's text.
    virtual void runGeneration(const std::string& outputType, const std::string& outputFolder,
                               std::function<void(const CardGenerationProgress&)> onProgress,
                               std::function<void(std::optional<std::string> error)> done) = 0;
    // Whether a printed run is painting onto the printer now; cancelPrinting stops it between two
    // sides and drops the job.
    virtual bool isPrinting() const = 0;
    virtual void cancelPrinting() = 0;
};

}  // namespace shelvora
