// Every error kind in both languages: the Italian texts the program has always shown, and
// their English forms.
#include "app/error_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace velkor {
namespace {

// One row of the table: an error as it is raised, and the whole sentence expected for it in each
// language.
struct Wording {
    ErrorKind kind;
    // The text the error carries. It goes into both sentences untranslated: "3, 64" becomes "(3,
    // 64 bit)" in Italian and in English alike. For System it is the entire sentence, and it is
    // empty where the wording is fixed.
    const char* detail;
    const char* italian;
    const char* english;
};

TEST(ErrorText, EveryKindInBothLanguages) {
    // Each row is compared as a complete sentence, so the punctuation and spacing around an
    // inserted detail are pinned along with the words.
    const Wording cases[] = {
        {ErrorKind::System, "No such file or directory", "No such file or directory",
         "No such file or directory"},
        {ErrorKind::NotWav, "", "Non è un file WAV", "Not a WAV file"},
        {ErrorKind::WavWithoutData, "", "File WAV senza dati", "WAV file without data"},
        {ErrorKind::InvalidWav, "", "Formato WAV non valido", "Invalid WAV format"},
        {ErrorKind::UnsupportedWav, "3, 64", "Formato WAV non supportato (3, 64 bit)",
         "Unsupported WAV format (3, 64 bit)"},
        {ErrorKind::NoInputDevice, "", "Nessuna scheda audio di ingresso", "No audio input device"},
        {ErrorKind::NoOutputDevice, "", "Nessuna uscita audio", "No audio output"},
        {ErrorKind::UnsupportedAudioFormat, "S8", "Formato audio non supportato: S8",
         "Unsupported audio format: S8"},
        {ErrorKind::InputDevice, "Device busy", "Ingresso: Device busy", "Input: Device busy"},
        {ErrorKind::OutputDevice, "Device busy", "Uscita: Device busy", "Output: Device busy"},
        {ErrorKind::InputConfigurationUnavailable, "",
         "Ingresso: configurazione del dispositivo non disponibile",
         "Input: device configuration unavailable"},
        {ErrorKind::OutputConfigurationUnavailable, "",
         "Uscita: configurazione del dispositivo non disponibile",
         "Output: device configuration unavailable"},
        {ErrorKind::InputWithoutSampleFormat, "",
         "Ingresso: il dispositivo non indica alcun formato",
         "Input: the device reports no sample format"},
        {ErrorKind::OutputWithoutSampleFormat, "",
         "Uscita: il dispositivo non indica alcun formato",
         "Output: the device reports no sample format"},
        {ErrorKind::DialogEndedWithoutAnswer, "zenity",
         "Finestra di dialogo terminata senza risposta: zenity",
         "File dialog ended without an answer: zenity"},
        {ErrorKind::DialogEndedWithStatus, "zenity, 5",
         "Finestra di dialogo terminata con un errore (zenity, 5)",
         "File dialog ended with an error (zenity, 5)"},
        {ErrorKind::InvalidSettings, "", "contenuto non valido", "invalid content"},
        {ErrorKind::RigNoReply, "", "nessuna risposta", "no answer"},
        {ErrorKind::RigClosed, "", "connessione chiusa", "connection closed"},
        {ErrorKind::RigRefused, "-11", "errore della radio -11", "radio error -11"},
        {ErrorKind::RigUnreadableReply, "SSH-2.0", "risposta incomprensibile: SSH-2.0",
         "unreadable answer: SSH-2.0"},
    };
    // A set, so a kind that appears in two rows counts once and cannot make up for one that is
    // absent.
    std::set<ErrorKind> covered;
    for (const Wording& c : cases) {
        // All rows go through the same two comparisons below, so the Italian text is what tells
        // which row failed.
        SCOPED_TRACE(c.italian);
        const Error error{c.kind, c.detail};
        // The second argument selects English; false gives Italian. The same Error serves both
        // calls, so the language is chosen when the text is made, not when the error is raised.
        EXPECT_EQ(error_text(error, false), c.italian);
        EXPECT_EQ(error_text(error, true), c.english);
        covered.insert(c.kind);
    }
    // A kind added later must be worded here too.
    EXPECT_EQ(covered.size(), static_cast<size_t>(ErrorKind::RigUnreadableReply) + 1);
}

} // namespace
} // namespace velkor
