#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the Library Cards page: its header and tabs, the card lists, the preview panel,
// the Generate Cards dialog and the printer picker. One constant table per language.
struct LibraryCardPageTexts {
    std::string_view pageTitle;
    std::string_view refresh;
    std::string_view tabGenerate;
    std::string_view tabTemplates;
    std::string_view tabPageLayout;
    std::string_view tabPrinterSettings;
    std::string_view guide;
    std::string_view createMemberList;
    std::string_view searchHint;
    std::string_view loadingMembers;
    std::string_view selectedLists;
    std::string_view generate;
    std::string_view listsFound;
    std::string_view cardTemplate;
    std::string_view totalMembers;
    std::string_view noLists;
    std::string_view columnListName;
    std::string_view columnCreatedBy;
    std::string_view columnLastModified;
    std::string_view columnActions;
    std::string_view deleteAction;
    std::string_view deleteTitle;
    std::string_view deleteMessage;
    std::string_view cancel;
    std::string_view listDeleted;
    std::string_view listDeleteFailed;
    std::string_view loadFailed;
    std::string_view preview;
    std::string_view front;
    std::string_view back;
    std::string_view sampleLength;
    std::string_view sampleHelpTitle;
    std::string_view sampleHelpText;
    std::string_view modeIdeal;
    std::string_view modeMin;
    std::string_view modeMax;
    std::string_view fetchMemberData;
    std::string_view zoom;
    std::string_view close;
    std::string_view selectListFirst;
    std::string_view selectTemplateFirst;
    std::string_view outputPdf;
    std::string_view outputPng;
    std::string_view outputPrint;
    std::string_view output;
    std::string_view progress;
    std::string_view chooseFolder;
    std::string_view currentList;
    std::string_view currentMember;
    std::string_view success;
    std::string_view failed;
    std::string_view estimatedRemaining;
    std::string_view calculating;
    std::string_view noMembers;
    std::string_view generationReady;
    std::string_view selectPrinter;
    std::string_view printerSettingsFailed;
    std::string_view defaultPrinter;
};

const LibraryCardPageTexts& libraryCardPageTextsEnglish();
const LibraryCardPageTexts& libraryCardPageTextsBengali();
const LibraryCardPageTexts& libraryCardPageTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const LibraryCardPageTexts& libraryCardPageTexts(AppLanguage language);

}  // namespace shelvora
