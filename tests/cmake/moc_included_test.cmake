# Checks that every class the Qt code generator handles has its generated code included by its own
# .cpp: AUTOMOC compiles whatever is left over in one unit of its own (mocs_compilation.cpp), which
# then runs alone at the end of a 2-core build instead of joining a batch.
#   cmake -DSHELVORA_MOCS_COMPILATION=<build>/src/shelvora_ui_autogen/mocs_compilation.cpp -P tests/cmake/moc_included_test.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${SHELVORA_MOCS_COMPILATION}" left_over REGEX "^#include ")
if(left_over)
  list(TRANSFORM left_over REPLACE "^#include \"[^/]*/(moc_[^\"]*)\\.cpp\"$" "\\1")
  list(TRANSFORM left_over REPLACE "^moc_" "")
  list(JOIN left_over ", " names)
  message(FATAL_ERROR "Classes whose generated code is compiled apart: ${names}. End each one's .cpp "
    "with #include \"moc_<file name>.cpp\" (docs/architecture.md, Build time).")
endif()
