/*
 * Turns an error value into a message in Italian or English. The kind selects a set of fixed
 * phrases, and the message is the opening in the requested language, then the detail stored in the
 * error, then a closing common to both languages. No language is remembered between calls, so the
 * same stored error can be worded again after the user switches.
 */
#include "base/error_text.h"

namespace velkor {

namespace {

// The pointers refer to string literals, which live as long as the program, so returning this by
// value copies no text.
struct Wording {
    const char* italian;
    const char* english;
    const char* closing; // after the detail, when the detail sits inside the sentence
};

Wording wording(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::System:
        // The operating system's text is already a full message, so it stands alone and the
        // language choice has no effect on it.
        return {"", "", ""};
    case ErrorKind::NotWav:
        return {"Non è un file WAV", "Not a WAV file", ""};
    case ErrorKind::WavWithoutData:
        return {"File WAV senza dati", "WAV file without data", ""};
    case ErrorKind::InvalidWav:
        return {"Formato WAV non valido", "Invalid WAV format", ""};
    case ErrorKind::UnsupportedWav:
        // The detail sits inside the parentheses: "3, 64" becomes "Unsupported WAV format (3, 64
        // bit)".
        return {"Formato WAV non supportato (", "Unsupported WAV format (", " bit)"};
    case ErrorKind::NoInputDevice:
        return {"Nessuna scheda audio di ingresso", "No audio input device", ""};
    case ErrorKind::NoOutputDevice:
        return {"Nessuna uscita audio", "No audio output", ""};
    case ErrorKind::UnsupportedAudioFormat:
        return {"Formato audio non supportato: ", "Unsupported audio format: ", ""};
    case ErrorKind::InputDevice:
        // The detail is appended directly, so the separating space has to be part of the phrase.
        return {"Ingresso: ", "Input: ", ""};
    case ErrorKind::OutputDevice:
        return {"Uscita: ", "Output: ", ""};
    case ErrorKind::InputConfigurationUnavailable:
        return {"Ingresso: configurazione del dispositivo non disponibile",
                "Input: device configuration unavailable", ""};
    case ErrorKind::OutputConfigurationUnavailable:
        return {"Uscita: configurazione del dispositivo non disponibile",
                "Output: device configuration unavailable", ""};
    case ErrorKind::InputWithoutSampleFormat:
        return {"Ingresso: il dispositivo non indica alcun formato",
                "Input: the device reports no sample format", ""};
    case ErrorKind::OutputWithoutSampleFormat:
        return {"Uscita: il dispositivo non indica alcun formato",
                "Output: the device reports no sample format", ""};
    case ErrorKind::DialogEndedWithoutAnswer:
        return {"Finestra di dialogo terminata senza risposta: ",
                "File dialog ended without an answer: ", ""};
    case ErrorKind::DialogEndedWithStatus:
        return {"Finestra di dialogo terminata con un errore (",
                "File dialog ended with an error (", ")"};
    case ErrorKind::InvalidSettings:
        return {"contenuto non valido", "invalid content", ""};
    }
    return {"", "", ""};
}

} // namespace

std::string error_text(const Error& error, bool english) {
    const Wording words = wording(error.kind);
    // The first operand must be a std::string, since two plain char pointers cannot be added.
    return std::string(english ? words.english : words.italian) + error.detail + words.closing;
}

} // namespace velkor
