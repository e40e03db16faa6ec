# Fails when a source file under src/ includes <regex> or names std::regex: libstdc++'s matcher
# recurses once per character and a long value (a pasted cell, a data address) crashes it.
#   cmake -DSHELVORA_SOURCE_DIR=<checkout> -P tests/cmake/no_std_regex_test.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources LIST_DIRECTORIES false
  ${SHELVORA_SOURCE_DIR}/src/*.h ${SHELVORA_SOURCE_DIR}/src/*.hpp
  ${SHELVORA_SOURCE_DIR}/src/*.cpp ${SHELVORA_SOURCE_DIR}/src/*.cc)
set(found)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "#[ \t]*include[ \t]*<regex>|std::(w?regex|regex_[a-z_]+|w?smatch|w?cmatch)")
  if(lines)
    file(RELATIVE_PATH shown ${SHELVORA_SOURCE_DIR} ${source})
    list(APPEND found "${shown}")
  endif()
endforeach()
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "No sources found under ${SHELVORA_SOURCE_DIR}/src.")
endif()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "std::regex is used in:\n  ${listed}\nUse a plain scanner (core/utils/text_shape.h) or RE2.")
endif()
