# Checks the batch cut of cmake/batch_cut.cmake: every file lands in exactly one batch, in order;
# batches keep between half and five quarters of the size; and a file added or removed changes
# only the batches around it, so a compiler cache keeps the rest.
#   cmake -DSHELVORA_SOURCE_DIR=<checkout> -P tests/cmake/batch_cut_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SHELVORA_SOURCE_DIR}/cmake/batch_cut.cmake)

# expect(<condition>... MESSAGE <text>): reports <text> as an error unless the condition holds.
function(expect)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "MESSAGE" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(SEND_ERROR "${arg_MESSAGE}")
  endif()
endfunction()

# Batches as strings ("a|b|c"), so that two cuts can be compared batch by batch.
function(cut_as_strings out size)
  shelvora_cut_batches(cut ${size} ${ARGN})
  set(result)
  math(EXPR last "${cut_count} - 1")
  foreach(index RANGE ${last})
    list(JOIN cut_${index} "|" joined)
    list(APPEND result "${joined}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Batches of `after` that are not batches of `before`: the batch files that change.
function(count_changed out before_name after_name)
  set(changed 0)
  foreach(batch IN LISTS ${after_name})
    if(NOT batch IN_LIST ${before_name})
      math(EXPR changed "${changed} + 1")
    endif()
  endforeach()
  set(${out} ${changed} PARENT_SCOPE)
endfunction()

# A checkout-like list: folders of very different sizes, sorted as the build sorts them.
set(files)
foreach(folder_and_count IN ITEMS api:7 database:180 database/modules:260 localization:95 services:140
    features/members:60 features/reports:3 features/zz_tools:1 utils:40)
  string(REPLACE ":" ";" pair "${folder_and_count}")
  list(GET pair 0 folder)
  list(GET pair 1 count)
  foreach(index RANGE 1 ${count})
    list(APPEND files src/${folder}/file_${index}.cpp)
  endforeach()
endforeach()
list(SORT files)
list(LENGTH files file_count)

foreach(size IN ITEMS 32 64)
  cut_as_strings(batches ${size} ${files})
  # Every file once, in order.
  list(JOIN batches "|" all)
  string(REPLACE "|" ";" all "${all}")
  expect(all STREQUAL files MESSAGE "size ${size}: the batches do not hold every file once, in order")
  # Sizes: the last batch may be short.
  math(EXPR fewest "(${size} + 1) / 2")
  math(EXPR most "${size} + (${size} + 3) / 4")
  list(LENGTH batches batch_count)
  math(EXPR last "${batch_count} - 1")
  foreach(index RANGE ${last})
    list(GET batches ${index} batch)
    string(REPLACE "|" ";" batch "${batch}")
    list(LENGTH batch length)
    if(index LESS last)
      expect(NOT length LESS fewest AND NOT length GREATER most MESSAGE
        "size ${size}: batch ${index} holds ${length} files (${fewest} to ${most} expected)")
    endif()
  endforeach()
  math(EXPR average "${file_count} / ${batch_count}")
  math(EXPR low "${size} * 3 / 4")
  expect(NOT average LESS low AND NOT average GREATER most MESSAGE
    "size ${size}: ${batch_count} batches of ${average} files on average")

  # One file added or removed at the front, in the middle, at the end of a folder and at the very
  # end: the batches before it stay as they are and at most three batch files change (a file at a
  # batch's end can move that end and the next). Cutting every `size` files changed every batch
  # after the edit.
  set(total_changed 0)
  set(edit_count 0)
  foreach(edit IN ITEMS +src/api/aaa.cpp +src/database/modules/file_1a.cpp +src/localization/zzz.cpp
      +src/zzz/last.cpp +src/features/members/file_5b.cpp
      -src/api/file_1.cpp -src/database/modules/file_130.cpp -src/services/file_99.cpp -src/utils/file_9.cpp)
    string(SUBSTRING "${edit}" 0 1 kind)
    string(SUBSTRING "${edit}" 1 -1 path)
    set(edited ${files})
    if(kind STREQUAL "+")
      list(APPEND edited ${path})
      list(SORT edited)
    else()
      list(REMOVE_ITEM edited ${path})
    endif()
    cut_as_strings(edited_batches ${size} ${edited})
    count_changed(changed batches edited_batches)
    expect(changed GREATER 0 AND NOT changed GREATER 3 MESSAGE "size ${size}, ${edit}: ${changed} batches changed")
    # The batches whose files all sort before the edited file are as they were (but the last batch,
    # which ends with the list).
    set(index 0)
    foreach(batch IN LISTS batches)
      string(REGEX REPLACE "^.*\\|" "" batch_last "${batch}")
      if(NOT batch_last STRLESS path OR index EQUAL last)
        break()
      endif()
      list(GET edited_batches ${index} edited_batch)
      expect(edited_batch STREQUAL batch MESSAGE "size ${size}, ${edit}: batch ${index}, before the edited file, changed")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR total_changed "${total_changed} + ${changed}")
    math(EXPR edit_count "${edit_count} + 1")
  endforeach()
  math(EXPR limit "2 * ${edit_count}")
  expect(NOT total_changed GREATER limit MESSAGE
    "size ${size}: ${total_changed} batches changed over ${edit_count} edits (${limit} at most)")
endforeach()

# Size 1: every file is a batch of its own.
cut_as_strings(singles 1 ${files})
list(LENGTH singles single_count)
expect(single_count EQUAL file_count MESSAGE "size 1: ${single_count} batches for ${file_count} files")
