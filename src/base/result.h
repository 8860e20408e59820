// Errors as values: an operation returns its value or an error, which the interface puts into
// words in its language (error_text.h). Both are [[nodiscard]], so no error goes unseen.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velkor {

// What went wrong; `Error::detail` completes some kinds.
enum class ErrorKind {
    System, // detail: the operating system's text
    NotWav,
    WavWithoutData,
    InvalidWav,
    UnsupportedWav, // detail: format tag and bits, e.g. "3, 64"
    NoInputDevice,
    NoOutputDevice,
    UnsupportedAudioFormat, // detail: the format's name
    InputDevice,            // detail: the audio library's text
    OutputDevice,           // detail: the audio library's text
    InputConfigurationUnavailable,
    OutputConfigurationUnavailable,
    InputWithoutSampleFormat,
    OutputWithoutSampleFormat,
    DialogEndedWithoutAnswer, // detail: the dialog program's name
    DialogEndedWithStatus,    // detail: the program's name and exit status, e.g. "zenity, 5"
    InvalidSettings,          // a settings file whose content is not valid
    RigNoReply,               // the radio's daemon did not answer in time
    RigClosed,                // the radio's daemon closed the connection
    RigRefused,               // detail: the daemon's error code, e.g. "-11"
    RigUnreadableReply,       // detail: the line that is no answer
    IqWavNotStereo,           // detail: the file's channel count
    SdrDevice,                // detail: the SDR library's text
    SdrStalled,               // detail: the seconds the device delivered nothing
};

struct Error {
    ErrorKind kind = ErrorKind::System;
    std::string detail;
    bool operator==(const Error&) const = default;
};

// An error carrying the operating system's own text.
inline Error system_failure(std::string text) {
    return Error{ErrorKind::System, std::move(text)};
}

template <class T> struct [[nodiscard]] Result {
    std::optional<T> value;
    Error error; // meaningful exactly when value is empty

    static Result success(T v) { return Result{std::move(v), {}}; }
    static Result failure(Error e) { return Result{std::nullopt, std::move(e)}; }
    static Result failure(ErrorKind kind, std::string detail = {}) {
        return failure(Error{kind, std::move(detail)});
    }
    bool ok() const { return value.has_value(); }
};

// For operations without a value: empty means success. A class rather than an alias, so
// that the compiler reports every caller that drops it.
struct [[nodiscard]] ErrorText : std::optional<Error> {
    using std::optional<Error>::optional;
    ErrorText(std::optional<Error> error) : std::optional<Error>(std::move(error)) {}
    friend bool operator==(const ErrorText& a, const ErrorText& b) {
        return static_cast<const std::optional<Error>&>(a) ==
               static_cast<const std::optional<Error>&>(b);
    }
};

} // namespace velkor
