#pragma once

#include <string_view>
#include <utility>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the reports workspace, the visitor reports page and the operational analytics
// page. Report names and labels come from the catalogue through localizedReportName; "%1" marks
// where a value goes.
struct ReportWorkspaceTexts {
    std::string_view searchReports;
    std::string_view popular;
    std::string_view noReports;
    std::string_view chooseReport;
    std::string_view loadingReports;
    std::string_view period;
    std::string_view anyTime;
    std::string_view today;
    std::string_view thisMonth;
    std::string_view thisYear;
    std::string_view custom;
    std::string_view from;
    std::string_view to;
    std::string_view dateHint;  // %1: the date pattern
    std::string_view customNeedsDates;
    std::string_view comparePrevious;
    std::string_view all;
    std::string_view run;
    std::string_view running;
    std::string_view exportAction;
    std::string_view savedViews;
    std::string_view noSavedViews;
    std::string_view saveView;
    std::string_view viewName;
    std::string_view viewSaved;
    std::string_view deleteView;
    std::string_view deleteViewQuestion;  // %1: the view's name
    std::string_view deleteAction;
    std::string_view viewDeleted;
    std::string_view previousPeriod;  // %1: the figure of the previous period
    std::string_view noRows;
    std::string_view noDataSource;
    std::string_view noChart;
    std::string_view applied;  // %1: the applied filters
    std::string_view exportTitle;
    std::string_view format;
    std::string_view csv;
    std::string_view excel;
    std::string_view word;
    std::string_view pdf;
    std::string_view paper;
    std::string_view orientation;
    std::string_view portrait;
    std::string_view landscape;
    std::string_view includeFilters;
    std::string_view includeSummary;
    std::string_view includeChart;
    std::string_view includeTable;
    std::string_view includeGeneratedBy;
    std::string_view preview;
    std::string_view loadingPreview;
    std::string_view cancel;
    std::string_view saveFile;
    std::string_view exporting;
    std::string_view exported;  // %1: the file
    std::string_view cancelExport;
    std::string_view exportReading;
    std::string_view exportWriting;  // %1: the share of the file written, in percent
    std::string_view exportCancelled;
    std::string_view analyticsSubtitle;
    std::string_view openReports;
    std::string_view noModules;
    std::string_view visitorManager;
    std::string_view readingRoom;
    // The fixed texts of export files: key and text, as the export payload names them.
    std::pair<std::string_view, std::string_view> exportTexts[22];
};

const ReportWorkspaceTexts& reportWorkspaceTexts(AppLanguage language);

}  // namespace shelvora
