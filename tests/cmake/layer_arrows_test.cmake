# Refuses an include that runs back up a layer: only src/main.cpp includes the application folder
# (src/app), and nothing under src/core includes a feature folder (src/features). Code that both a
# store and a feature use belongs under src/core. Also refuses a circle inside a screen's folder: a
# view or dialog that includes the header of the page that builds it (it takes what it needs
# through its constructor or a small interface instead).
#   cmake -DSHELVORA_SOURCE_DIR=<checkout> [-DSHELVORA_CHECK_FILES=a.cpp;b.cpp or a folder] -P tests/cmake/layer_arrows_test.cmake
# A checked file's layer is read from its path after the last "src/", so planted files can stand
# in for any folder.
cmake_minimum_required(VERSION 3.25)
if(DEFINED SHELVORA_CHECK_FILES AND IS_DIRECTORY "${SHELVORA_CHECK_FILES}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${SHELVORA_CHECK_FILES}/*")
elseif(DEFINED SHELVORA_CHECK_FILES)
  set(files ${SHELVORA_CHECK_FILES})
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${SHELVORA_SOURCE_DIR}/src/*.cpp" "${SHELVORA_SOURCE_DIR}/src/*.h")
endif()
# Store and printing files that still include a feature's Qt-free types; their move down under
# src/core empties this list, and no file may join it.
set(still_to_move
  "src/core/database/sqlite/modules/acquisitions/acquisition_commands.cpp"
  "src/core/database/sqlite/modules/acquisitions/acquisition_values.cpp"
  "src/core/database/sqlite/modules/collection_item_module.cpp"
  "src/core/database/sqlite/modules/collection_items/bulk_import_rows.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_copy_lookup.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_desk_lists.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_hand_on.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_lookup_sql.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_member_lookup.cpp"
  "src/core/database/sqlite/modules/collection_items/circulation_records.cpp"
  "src/core/database/sqlite/modules/collection_items/collection_import_preview.cpp"
  "src/core/database/sqlite/modules/collection_items/collection_import_processing.cpp"
  "src/core/database/sqlite/modules/collection_items/local_cover_storage.cpp"
  "src/core/database/sqlite/modules/collection_items/periodical_issue_count.cpp"
  "src/core/database/sqlite/modules/data_quality/quality_findings.cpp"
  "src/core/database/sqlite/modules/data_quality_module.cpp"
  "src/core/database/sqlite/modules/material_types/material_type_rows.cpp"
  "src/core/database/sqlite/modules/material_types/material_type_settings.cpp"
  "src/core/database/sqlite/modules/migration_remap/remap_analysis.cpp"
  "src/core/database/sqlite/modules/migration_remap/remap_apply.cpp"
  "src/core/database/sqlite/modules/migration_remap/remap_history.cpp"
  "src/core/database/sqlite/modules/migration_remap/remap_validation.cpp"
  "src/core/database/sqlite/modules/notification_event_reads.cpp"
  "src/core/database/sqlite/modules/scheduled_reporting/scheduled_lists.cpp"
  "src/core/database/sqlite/modules/scheduled_reporting/scheduled_runs.cpp"
  "src/core/database/sqlite/modules/scheduled_reporting/scheduled_schedules.cpp"
  "src/core/database/sqlite/modules/scheduled_reporting/scheduled_store_call.h"
  "src/core/printing/labels/label_alignment_test_pdf.cpp"
  "src/core/printing/labels/label_alignment_test_pdf.h"
  "src/core/printing/labels/label_element_drawing.cpp"
  "src/core/printing/labels/label_element_drawing.h"
  "src/core/printing/labels/label_sheet_pdf.cpp"
  "src/core/printing/labels/label_sheet_pdf.h"
  "src/core/printing/library_card/card_batch_output.h"
  "src/core/printing/library_card/card_image_cache.cpp"
  "src/core/printing/library_card/card_pdf_document.h"
  "src/core/printing/library_card/card_sheet_layout.cpp"
  "src/core/printing/library_card/card_sheet_layout.h"
  "src/core/printing/library_card/card_side_painter.cpp"
  "src/core/printing/library_card/card_side_painter.h"
  "src/core/printing/library_card/card_side_raster.h"
)

set(found "")
foreach(file IN LISTS files)
  string(REGEX MATCH "(^|/)src/(.*)$" matched "${file}")
  set(name "src/${CMAKE_MATCH_2}")
  if(name STREQUAL "src/main.cpp")
    continue()
  endif()
  set(refused "")
  if(NOT name MATCHES "^src/app/")
    list(APPEND refused "app/")
  endif()
  if(name MATCHES "^src/core/" AND NOT name IN_LIST still_to_move)
    list(APPEND refused "features/")
  endif()
  if(NOT refused)
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    foreach(folder IN LISTS refused)
      if(line MATCHES "#[ \t]*include[ \t]*\"${folder}")
        string(STRIP "${line}" shown)
        string(APPEND found "\n  ${name}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()
# Circles: a *_view or *_dialog file including "<folder>/<page>_page.h" while a file of that page
# (<page>_page.cpp/.h or <page>_page_*.cpp) includes the view's or dialog's header.
# A feature file's folder ("src/features/..."; empty for any other file), its name without a
# planted ".txt", and the include prefix of its folder.
macro(feature_file_parts file)
  string(REGEX MATCH "(^|/)(src/features/.*)/([^/]+)$" matched "${file}")
  set(folder "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\\.txt$" "" leaf "${CMAKE_MATCH_3}")
  string(REPLACE "src/" "" included_from "${folder}")
endmacro()
set(page_includes "")
foreach(file IN LISTS files)
  feature_file_parts("${file}")
  if(NOT folder OR NOT leaf MATCHES "_page(_[a-z0-9_]+)?\\.(cpp|h)$")
    continue()
  endif()
  string(REGEX REPLACE "(_page)(_[a-z0-9_]+)?\\.(cpp|h)$" "\\1" page "${leaf}")
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${included_from}/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"${included_from}/([^\"]+)\\.h\"" header "${line}")
    list(APPEND page_includes "${folder}/${page}>${CMAKE_MATCH_1}")
  endforeach()
endforeach()
foreach(file IN LISTS files)
  feature_file_parts("${file}")
  if(NOT folder OR NOT leaf MATCHES "_(view|dialog)\\.(cpp|h)$")
    continue()
  endif()
  string(REGEX REPLACE "\\.(cpp|h)$" "" stem "${leaf}")
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${included_from}/[^\"/]+_page\\.h\"")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "/([^\"/]+_page)\\.h\"" page "${line}")
    if("${folder}/${CMAKE_MATCH_1}>${stem}" IN_LIST page_includes)
      string(STRIP "${line}" shown)
      string(APPEND found "\n  ${folder}/${leaf}: ${shown} (the page includes ${stem}.h)")
    endif()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "Includes that run back up a layer (src/app is included by src/main.cpp "
    "alone; src/core includes no feature folder: move what both use under src/core; a view or dialog "
    "reaches its page through its constructor or an interface):${found}")
endif()
