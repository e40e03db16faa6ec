# Refuses a range-for over a subscript, .at() or .items() of a call's result, such as
#   for (const auto& item : page(...)["items"])
# C++20 keeps alive only what the last call returns (the reference operator[] gives), not the
# call's own answer, so the loop reads freed memory whenever that call returns by value. Hold the
# answer in a named value first.
#   cmake -DSHELVORA_SOURCE_DIR=<checkout> [-DSHELVORA_CHECK_FILES=a.cpp;b.cpp] -P tests/cmake/range_for_temporary_test.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED SHELVORA_CHECK_FILES)
  set(files ${SHELVORA_CHECK_FILES})
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false
    "${SHELVORA_SOURCE_DIR}/src/*.cpp" "${SHELVORA_SOURCE_DIR}/src/*.h"
    "${SHELVORA_SOURCE_DIR}/tests/*.cpp" "${SHELVORA_SOURCE_DIR}/tests/*.h"
    "${SHELVORA_SOURCE_DIR}/bench/*.cpp" "${SHELVORA_SOURCE_DIR}/bench/*.h")
endif()

# A loop's head with up to three levels of parentheses inside it.
set(flat "[^()]*")
set(level1 "${flat}(\\(${flat}\\)${flat})*")
set(level2 "${flat}(\\(${level1}\\)${flat})*")
set(level3 "${flat}(\\(${level2}\\)${flat})*")
set(head "for[ \t]*\\(${level3}\\)")
# In the loop's range with every parenthesised part folded to <args>: a call (a name, or a
# template's '>', before <args>) whose result is subscripted, or whose .at( or .items( is taken.
set(space "[ \t\r\n]*")
set(temporary_use "([A-Za-z0-9_>]+)${space}<args>${space}(<open>|\\.${space}at${space}<args>|\\.${space}items${space}<args>)")
# Accessors that answer a reference into the object they are called on; a chain of them from a
# named value stays alive.
set(reference_accessors "at|front|back")

set(found "")
foreach(file IN LISTS files)
  file(READ "${file}" text)
  if(NOT text MATCHES "for[ \t]*\\(")
    continue()
  endif()
  # CMake lists split on ';': a head with one is a counted loop, never a range-for.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REGEX MATCHALL "${head}" heads "${text}")
  foreach(loop IN LISTS heads)
    if(loop MATCHES "<semicolon>")
      continue()
    endif()
    string(REPLACE "::" "" plain "${loop}")
    string(FIND "${plain}" ":" colon)
    if(colon LESS 0)
      continue()
    endif()
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${plain}" ${start} -1 range)
    # Drop the loop's own closing parenthesis, then fold the parentheses from the inside out.
    string(REGEX REPLACE "\\)${space}$" "" range "${range}")
    while(range MATCHES "\\([^()]*\\)")
      string(REGEX REPLACE "\\([^()]*\\)" "<args>" range "${range}")
    endwhile()
    set(temporary FALSE)
    set(rest "${range}")
    while(rest MATCHES "${temporary_use}")
      set(callee "${CMAKE_MATCH_1}")
      string(FIND "${rest}" "${CMAKE_MATCH_0}" at)
      string(LENGTH "${callee}" skipped)
      set(before_callee "")
      if(at GREATER 0)
        math(EXPR previous "${at} - 1")
        string(SUBSTRING "${rest}" ${previous} 1 before_callee)
      endif()
      if(NOT (callee MATCHES "^(${reference_accessors})$" AND before_callee MATCHES "[.>]"))
        set(temporary TRUE)
        break()
      endif()
      # Go on after the accessor's name: what it answers may itself be a call's result.
      math(EXPR after "${at} + ${skipped}")
      string(SUBSTRING "${rest}" ${after} -1 rest)
    endwhile()
    if(temporary)
      string(REPLACE "<open>" "[" shown "${loop}")
      string(REPLACE "<close>" "]" shown "${shown}")
      string(REGEX REPLACE "[ \t\r\n]+" " " shown "${shown}")
      # The line: count the newlines before the loop's head.
      string(FIND "${text}" "${loop}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines line)
      math(EXPR line "${line} + 1")
      file(RELATIVE_PATH name "${SHELVORA_SOURCE_DIR}" "${file}")
      string(APPEND found "\n  ${name}:${line}: ${shown}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Range-for loops over a part of a call's result, which C++20 frees before "
    "the loop runs when the call returns by value; hold the answer in a named value first:${found}")
endif()
