#pragma once

#include <string>
#include <utility>

namespace shelvora::testing {

// The message of the Error that fn throws, or "<no error>" when it returns; other errors pass.
template <typename Error, typename Fn>
std::string messageOf(Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

}  // namespace shelvora::testing
