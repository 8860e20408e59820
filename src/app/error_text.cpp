// Errors are values with a kind and a detail; their words live in the one string table.
#include "app/error_text.h"

#include <optional>

#include "app/strings.h"

namespace velkor {

namespace {

// The two pieces stand around the error's detail. They are joined with nothing in between, so any
// space or punctuation at the seams has to come from the strings or the detail.
struct Wording {
    Text opening;
    std::optional<Text> closing; // after the detail, when the detail sits inside the sentence
};

// Picks the strings for a kind without choosing a language, which is left to error_text. No
// wording at all means that the detail is shown alone. The switch has no default, so compilers
// that warn about unhandled enumerators can point out a new kind that was not given words here.
std::optional<Wording> wording(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::System:
        return std::nullopt; // the operating system's own text is the whole message
    case ErrorKind::NotWav:
        return Wording{Text::ErrorNotWav, std::nullopt};
    case ErrorKind::WavWithoutData:
        return Wording{Text::ErrorWavWithoutData, std::nullopt};
    case ErrorKind::InvalidWav:
        return Wording{Text::ErrorInvalidWav, std::nullopt};
    // One of the kinds whose sentence continues after the detail: the opening, the detail and then
    // the closing make up the message.
    case ErrorKind::UnsupportedWav:
        return Wording{Text::ErrorUnsupportedWav, Text::ErrorUnsupportedWavClosing};
    case ErrorKind::NoInputDevice:
        return Wording{Text::ErrorNoInputDevice, std::nullopt};
    case ErrorKind::NoOutputDevice:
        return Wording{Text::ErrorNoOutputDevice, std::nullopt};
    case ErrorKind::UnsupportedAudioFormat:
        return Wording{Text::ErrorUnsupportedAudioFormat, std::nullopt};
    case ErrorKind::InputDevice:
        return Wording{Text::ErrorInputDevice, std::nullopt};
    case ErrorKind::OutputDevice:
        return Wording{Text::ErrorOutputDevice, std::nullopt};
    case ErrorKind::InputConfigurationUnavailable:
        return Wording{Text::ErrorInputConfigurationUnavailable, std::nullopt};
    case ErrorKind::OutputConfigurationUnavailable:
        return Wording{Text::ErrorOutputConfigurationUnavailable, std::nullopt};
    case ErrorKind::InputWithoutSampleFormat:
        return Wording{Text::ErrorInputWithoutSampleFormat, std::nullopt};
    case ErrorKind::OutputWithoutSampleFormat:
        return Wording{Text::ErrorOutputWithoutSampleFormat, std::nullopt};
    case ErrorKind::DialogEndedWithoutAnswer:
        return Wording{Text::ErrorDialogEndedWithoutAnswer, std::nullopt};
    case ErrorKind::DialogEndedWithStatus:
        return Wording{Text::ErrorDialogEndedWithStatus, Text::ErrorDialogEndedWithStatusClosing};
    case ErrorKind::InvalidSettings:
        return Wording{Text::ErrorInvalidSettings, std::nullopt};
    case ErrorKind::RigNoReply:
        return Wording{Text::ErrorRigNoReply, std::nullopt};
    case ErrorKind::RigClosed:
        return Wording{Text::ErrorRigClosed, std::nullopt};
    case ErrorKind::RigRefused:
        return Wording{Text::ErrorRigRefused, std::nullopt};
    case ErrorKind::RigUnreadableReply:
        return Wording{Text::ErrorRigUnreadableReply, std::nullopt};
    case ErrorKind::IqWavNotStereo:
        return Wording{Text::ErrorIqWavNotStereo, Text::ErrorIqWavNotStereoClosing};
    case ErrorKind::SdrDevice:
        return Wording{Text::ErrorSdrDevice, std::nullopt};
    case ErrorKind::SdrStalled:
        return Wording{Text::ErrorSdrStalled, Text::ErrorSdrStalledClosing};
    }
    // A kind that matches no case is treated like System: its detail becomes the message.
    return std::nullopt;
}

} // namespace

// Builds the message as opening, detail and optional closing. An empty detail still leaves the
// opening, but for a kind without wording it makes the whole message empty.
std::string error_text(const Error& error, bool english) {
    const std::optional<Wording> words = wording(error.kind);
    if (!words) return error.detail;
    std::string result = text(words->opening, english) + error.detail;
    // The closing is looked up with the same language flag as the opening, so one sentence never
    // mixes the two languages.
    if (words->closing) result += text(*words->closing, english);
    return result;
}

} // namespace velkor
