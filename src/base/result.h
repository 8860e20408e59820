// Errors as values: an operation returns its value or the text to show the user.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velkor {

template <class T> struct Result {
    std::optional<T> value;
    std::string error; // set exactly when value is empty

    static Result success(T v) { return Result{std::move(v), {}}; }
    static Result failure(std::string text) { return Result{std::nullopt, std::move(text)}; }
    bool ok() const { return value.has_value(); }
};

// For operations without a value: nullopt means success.
using ErrorText = std::optional<std::string>;

} // namespace velkor
