#pragma once

// The string and JSON code nearly every test file uses, compiled once (shared_template_code.cpp)
// rather than again in every batch of test files. C++20 leaves each file to compile the std::string
// members it uses (the standard library ships compiled copies for C++17 only), and nlohmann's value,
// parser and serializer are templates; in unoptimised test code each batch compiled its own copy of
// all of them, about a tenth of a test batch's compile time.
//
// An explicit instantiation declaration applies to the whole translation unit, so one file of a
// batch including this header is enough; the shared test headers that every batch includes
// (test_environment.h, ui_test_support.h) include it. Optimised builds (benchmarks) keep their own
// inlined copies.

#include <string>

#include <nlohmann/json.hpp>

// KIND is `extern` for the declarations below and empty for the definitions.
#define SHELVORA_SHARED_TEMPLATE_CODE(KIND)                                                                      \
    KIND template class std::basic_string<char>;                                                                 \
    KIND template class nlohmann::basic_json<nlohmann::ordered_map>;                                             \
    KIND template class nlohmann::basic_json<>;                                                                  \
    KIND template class nlohmann::detail::serializer<nlohmann::ordered_json>;                                    \
    KIND template class nlohmann::detail::serializer<nlohmann::json>;                                            \
    KIND template class nlohmann::detail::lexer<nlohmann::ordered_json, shelvora::testing::JsonTextInput>;       \
    KIND template class nlohmann::detail::lexer<nlohmann::json, shelvora::testing::JsonTextInput>;               \
    KIND template class nlohmann::detail::lexer<nlohmann::ordered_json, shelvora::testing::JsonCharactersInput>; \
    KIND template class nlohmann::detail::lexer<nlohmann::json, shelvora::testing::JsonCharactersInput>;         \
    KIND template class nlohmann::detail::parser<nlohmann::ordered_json, shelvora::testing::JsonTextInput>;      \
    KIND template class nlohmann::detail::parser<nlohmann::json, shelvora::testing::JsonTextInput>;              \
    KIND template class nlohmann::detail::parser<nlohmann::ordered_json, shelvora::testing::JsonCharactersInput>; \
    KIND template class nlohmann::detail::parser<nlohmann::json, shelvora::testing::JsonCharactersInput>;        \
    KIND template class nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json>;                           \
    KIND template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;                                   \
    KIND template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::ordered_json>;                  \
    KIND template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;

namespace shelvora::testing {

// What parse() reads from: a std::string, or a pointer to characters (string literals).
using JsonTextInput = nlohmann::detail::iterator_input_adapter<std::string::const_iterator>;
using JsonCharactersInput = nlohmann::detail::iterator_input_adapter<const char*>;

}  // namespace shelvora::testing

#ifndef __OPTIMIZE__
SHELVORA_SHARED_TEMPLATE_CODE(extern)
#endif
