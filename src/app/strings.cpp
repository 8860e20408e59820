// The table of the interface's texts, one row per text in the order of the enumeration.
#include "app/strings.h"

#include <array>
#include <cstddef>

namespace velkor {

namespace {

// Gives the interface its wording: an identifier and a language flag go in, a pointer to a fixed
// text comes out. Each row pairs an identifier with its Italian and English wording, and the table
// is a compile-time constant, so nothing is loaded or set up before the first lookup. The lookup
// doesn't search: text() uses the numeric value of the identifier as the row's index. That works
// only while row i belongs to the identifier with value i, which a compile-time check proves for
// the whole table. A new text therefore needs an enumerator and a row at the same position.
struct TextRow {
    // Never read by text(), which trusts the position alone. It is there for
    // rows_follow_enumeration(), which compares it with the row's index, and it shows a reader
    // which text the row holds. The first row carries DemoGenerator, for example, so that
    // enumerator must have the value 0, PracticeSource 1, EndOfFile 2 and so on.
    Text id;
    // Chosen when the flag passed to text() is false. Some texts are printf-style formats, and
    // there both languages must keep the same conversions in the same order, because a caller may
    // pass one argument list whatever the language. SpotServerNotListening, for instance, has %s,
    // %u and %s in both columns. A translation that needs another word order must be rephrased
    // around that sequence, since the compile-time check looks at identifiers and not at the
    // wording.
    const char* italian;
    // Chosen when the flag is true. Several texts are fragments meant to be joined with a value,
    // so their edges matter and must match the Italian: "Save failed: " ends with its own space,
    // while "Saved:" has none and leaves the gap to whoever joins it. ErrorUnsupportedWav even
    // opens a parenthesis that ErrorUnsupportedWavClosing ends with " bit)". Trimming or adding a
    // space or bracket in one language changes the joined message in that language only.
    const char* english;
};

// The array takes its length from the rows, so there is no number to update when one is added;
// TextRow is spelled out because bare braces give the compiler no type to deduce. Equal wording
// may appear in several rows, only identifiers must differ: ClearList and Clear are both "Clear"
// in English but "Svuota" and "Pulisci" in Italian, so merging them would lose a distinction. Long
// texts are split into adjacent literals that the compiler joins, so the space between words must
// stay inside a piece, and the comma between the two languages is what separates them.
constexpr std::array kTexts = std::to_array<TextRow>({
    // Sources and the status line's messages
    {Text::DemoGenerator, "Generatore dimostrativo", "Demo generator"},
    {Text::PracticeSource, "Esercitazione", "Practice"},
    {Text::EndOfFile, "Fine del file", "End of file"},
    {Text::NoSource, "Nessuna sorgente", "No source"},
    {Text::LastMinuteSavedTo, "Ultimo minuto salvato in", "Last minute saved to"},
    // The history of the status line's messages
    {Text::StatusMessages, "Messaggi", "Messages"},
    {Text::StatusMessagesTooltip, "Gli ultimi 50 messaggi, con l'ora UTC",
     "The last 50 messages, with their UTC time"},
    {Text::NoStatusMessages, "Nessun messaggio", "No messages"},
    // File dialogs and what they report
    {Text::NoFileDialog, "Nessuna finestra di dialogo per i file: installare zenity o kdialog",
     "No file dialog available: install zenity or kdialog"},
    {Text::RecordingSaved, "Registrazione salvata:", "Recording saved:"},
    {Text::RecordReceivedAudio, "Registra l'audio ricevuto", "Record received audio"},
    {Text::CaptureFileClosed, "File di cattura chiuso", "Capture file closed"},
    {Text::TextCaptureFile, "File di cattura del testo", "Text capture file"},
    {Text::SaveReceivedText, "Salva il testo ricevuto", "Save received text"},
    {Text::Saved, "Salvato:", "Saved:"},
    {Text::Exported, "Esportato:", "Exported:"},
    {Text::ExportAdifTitle, "Esporta il registro in ADIF", "Export the log as ADIF"},
    {Text::ExportCsvTitle, "Esporta il registro in CSV", "Export the log as CSV"},
    {Text::DecodeWavTitle, "Decodifica da file WAV", "Decode from WAV file"},
    {Text::FileDialogAlreadyOpen, "Una finestra di dialogo per i file è già aperta",
     "A file dialog is already open"},
    // Names the save dialogs propose, without their extension
    {Text::ProposedLogName, "registro", "log"},
    {Text::ProposedReceivedName, "ricevuto", "received"},
    {Text::ProposedCaptureName, "cattura", "capture"},
    {Text::ProposedRecordingName, "registrazione", "recording"},
    // Log tab
    {Text::Callsign, "Nominativo", "Callsign"},
    {Text::RstSentReceived, "RST inv. / ric.", "RST sent / rcvd"},
    {Text::Name, "Nome", "Name"},
    {Text::Band, "Banda", "Band"},
    {Text::Notes, "Note", "Notes"},
    {Text::AddQso, "+ Aggiungi QSO", "+ Add QSO"},
    {Text::ClearForm, "Pulisci modulo", "Clear form"},
    {Text::ExportAdif, "Esporta ADIF…", "Export ADIF…"},
    {Text::ExportCsv, "Esporta CSV…", "Export CSV…"},
    {Text::ContestMode, "Modo contest: prendi da solo nominativo e rapporto",
     "Contest mode: catch callsign and report automatically"},
    {Text::CallsignHasSpaces, "Il nominativo non può contenere spazi",
     "A callsign cannot contain spaces"},
    // Menu bar
    {Text::DecodeWavFile, "Decodifica da file WAV…", "Decode from WAV file…"},
    {Text::CloseCaptureFile, "Chiudi file di cattura", "Close capture file"},
    {Text::OpenCaptureFile, "Apri file di cattura…", "Open capture file…"},
    {Text::TimeMarksInCapture, "Orari nel file di cattura (ogni minuto)",
     "Time marks in capture file (every minute)"},
    {Text::StopWavRecording, "Ferma registrazione WAV", "Stop WAV recording"},
    {Text::RecordWavAudio, "Registra audio WAV…", "Record WAV audio…"},
    {Text::SaveLastMinuteOfAudio, "Salva ultimo minuto di audio", "Save last minute of audio"},
    {Text::SaveText, "Salva testo…", "Save text…"},
    {Text::ClearText, "Pulisci testo", "Clear text"},
    {Text::OpenDataFolder, "Apri cartella dati", "Open data folder"},
    {Text::Exit, "Esci", "Exit"},
    {Text::SourceMenu, "Sorgente", "Source"},
    {Text::SoundCardOrMicrophone, "Scheda audio / microfono", "Sound card / microphone"},
    {Text::PracticeTypeAndListen, "Esercitazione (scrivi e ascolta)…",
     "Practice (type and listen)…"},
    {Text::FileSpeed, "Velocità del file", "File speed"},
    {Text::FiltersMenu, "Filtri", "Filters"},
    {Text::MainFilter, "Filtro principale", "Main filter"},
    {Text::BurstFilter, "Filtro impulsi (burst)", "Burst filter"},
    {Text::DecoderMenu, "Decodificatore", "Decoder"},
    {Text::ClassicDecoder, "Classico", "Classic"},
    {Text::AdaptiveDecoder, "Adattivo", "Adaptive"},
    {Text::SoundOutput, "Uscita audio", "Sound output"},
    {Text::SoundOff, "Spenta", "Off"},
    {Text::SoundWithoutFiltering, "Senza filtro", "Without filtering"},
    {Text::SoundFiltered, "Filtrata (filtro principale)", "Filtered (main filter)"},
    {Text::ViewMenu, "Vista", "View"},
    {Text::SidePanel, "Pannello laterale", "Side panel"},
    {Text::Oscillogram, "Oscillogramma", "Oscillogram"},
    {Text::WaterfallColours, "Colori della cascata", "Waterfall colours"},
    {Text::PaletteOcean, "Oceano", "Ocean"},
    {Text::PaletteFire, "Fuoco", "Fire"},
    {Text::PaletteGreen, "Verde", "Green"},
    {Text::PaletteGrey, "Grigio", "Grey"},
    {Text::AlwaysOnTop, "Sempre in primo piano", "Always on top"},
    {Text::HelpMenu, "Aiuto", "Help"},
    {Text::QuickGuideAndKeys, "Guida rapida e tasti", "Quick guide and keys"},
    {Text::About, "Informazioni", "About"},
    {Text::Settings, "Impostazioni", "Settings"},
    // Side panel
    {Text::Callsigns, "Nominativi", "Callsigns"},
    {Text::Log, "Registro", "Log"},
    {Text::SkimmerTitle, "Decodifica multipla (fino a 5 segnali)",
     "Multi-channel decoder (up to 5 signals)"},
    {Text::Sensitivity, "Sensibilità", "Sensitivity"},
    {Text::SkimmerHint, "Segnali entro ±800 Hz dalla frequenza RX. Clic per sintonizzare.",
     "Signals within ±800 Hz of the RX frequency. Click to tune."},
    {Text::NoSignalStrongEnough, "Nessun segnale abbastanza forte.", "No signal strong enough."},
    {Text::CallsignsHeard, "nominativi ascoltati", "callsigns heard"},
    {Text::ClearList, "Svuota", "Clear"},
    {Text::ClickToLogAndTune, "Clic: al registro e sintonizza", "Click: to log and tune"},
    // Indicators and status bar
    {Text::Frequency, "Frequenza", "Frequency"},
    {Text::Key, "Tasto", "Key"},
    {Text::Input, "Ingresso", "Input"},
    {Text::Threshold, "Soglia", "Threshold"},
    {Text::Capture, "Cattura:", "Capture:"},
    {Text::CaptureAppending, "Cattura: aggiunta a", "Capture: appending to"},
    {Text::AdaptiveDecoderOn, "Decoder: adattivo", "Decoder: adaptive"},
    // Toolbar
    {Text::CenterLockLimits, "Centra i limiti sulla velocità attuale",
     "Center the limits on the current speed"},
    {Text::Pause, "Pausa", "Pause"},
    {Text::Start, "Avvia", "Start"},
    {Text::AfcTooltip, "Correzione automatica di frequenza (Alt+A)",
     "Automatic frequency control (Alt+A)"},
    {Text::GoToStrongestTooltip, "Vai al segnale più forte (Alt+G)",
     "Go to the strongest signal (Alt+G)"},
    {Text::JumpAfterPause, "Dopo una pausa lunga salta al segnale più forte",
     "After a long pause jump to the strongest signal"},
    {Text::AutoThreshold, "Soglia auto", "Auto threshold"},
    {Text::AutoThresholdTooltip, "Soglia del rivelatore automatica (Alt+R)",
     "Automatic detector threshold (Alt+R)"},
    {Text::SquelchTooltip, "Decodifica solo sopra la linea gialla (Shift+trascina sullo spettro)",
     "Decode only above the yellow line (Shift+drag on the spectrum)"},
    {Text::SpeedLock, "Blocca vel.", "Speed lock"},
    {Text::SpeedLockTooltip, "Limita la velocità tra minimo e massimo (Alt+K)",
     "Keep speed between min and max (Alt+K)"},
    {Text::ReplayTenSeconds, "Riascolta 10 s", "Replay 10 s"},
    {Text::SaveLastMinute, "Salva ultimo minuto", "Save last minute"},
    {Text::SaveLastMinuteTooltip, "Salva gli ultimi 60 secondi in un file WAV",
     "Save the last 60 seconds to a WAV file"},
    {Text::RecordingInProgress, "REC in corso", "Recording"},
    {Text::Record, "Registra", "Record"},
    // Oscillogram
    {Text::OscillogramCaption, "Oscillogramma · rosso = soglia", "Oscillogram · red = threshold"},
    {Text::OscillogramTooltip,
     "Clic: imposta la soglia (manuale) o il livello minimo del rumore (automatica)",
     "Click: set the threshold (manual) or the minimum noise level (automatic)"},
    // Received text panel
    {Text::ReceivedText, "Testo ricevuto", "Received text"},
    {Text::SearchHint, "cerca…", "search…"},
    {Text::FontSize, "carattere", "font"},
    {Text::CopyAll, "Copia tutto", "Copy all"},
    {Text::Clear, "Pulisci", "Clear"},
    {Text::SaveEllipsis, "Salva…", "Save…"},
    {Text::Listening, "In ascolto… il testo decodificato apparirà qui.",
     "Listening… decoded text will appear here."},
    {Text::Copied, "Copiato:", "Copied:"},
    {Text::ToLog, "registro", "log"},
    // Word menu of the received text
    {Text::PickCallsign, "→ Nominativo", "→ Callsign"},
    {Text::PickReportReceived, "→ RST ricevuto", "→ RST received"},
    {Text::PickName, "→ Nome", "→ Name"},
    {Text::PickQth, "→ QTH", "→ QTH"},
    {Text::PickNote, "→ Note", "→ Note"},
    {Text::PickCopy, "Copia", "Copy"},
    // Waterfall
    {Text::WaterfallTooltip,
     "Clic: sintonizza · Clic destro: marcatore TX · Rotella: sintonia fine · Shift+trascina: "
     "livello squelch",
     "Click: tune · Right click: TX marker · Wheel: fine tuning · Shift+drag: squelch level"},
    // Window titles, quick guide and About
    {Text::GuideStep1,
     "1. Collega l'audio del ricevitore all'ingresso della scheda audio (o usa il microfono).",
     "1. Connect the receiver's audio to the sound card input (or use the microphone)."},
    {Text::GuideStep2,
     "2. Fai clic sul segnale nella cascata: la linea gialla è la frequenza decodificata.",
     "2. Click the signal on the waterfall: the yellow line is the decoded frequency."},
    {Text::GuideStep3,
     "3. Il testo appare in basso. I nominativi sono in giallo: cliccali per metterli nel "
     "registro.",
     "3. Text appears below. Callsigns are yellow: click them to put them in the log."},
    {Text::AboutDescription,
     "Decodificatore di codice Morse dalla scheda audio, con filtro DSP, skimmer multicanale, "
     "registro QSO ed esercitazione.",
     "Morse code decoder from the sound card, with DSP filter, multi-channel skimmer, QSO log and "
     "practice."},
    {Text::SettingsSaved, "Impostazioni salvate", "Settings saved"},
    {Text::CwPractice, "Esercitazione CW", "CW practice"},
    {Text::QuickGuide, "Guida rapida", "Quick guide"},
    // Table of keys in the quick guide
    {Text::ShortcutAfc, "AFC acceso/spento", "AFC on/off"},
    {Text::ShortcutGoToStrongest, "Vai al segnale più forte", "Go to the strongest signal"},
    {Text::ShortcutAutoThreshold, "Soglia automatica", "Automatic threshold"},
    {Text::ShortcutSpeedLock, "Blocco velocità", "Speed lock"},
    {Text::ShortcutClearText, "Pulisci testo", "Clear text"},
    {Text::ShortcutCaptureFile, "File di cattura del testo", "Text capture file"},
    {Text::ShortcutWavRecording, "Registrazione audio WAV", "WAV audio recording"},
    {Text::ShortcutSpectrumZoom, "Zoom dello spettro", "Spectrum zoom"},
    {Text::ShortcutFilteredOutput, "Uscita audio filtrata sì/no", "Filtered sound output on/off"},
    {Text::ShortcutSaveText, "Salva testo", "Save text"},
    {Text::ShortcutTxMarker, "Marcatore TX", "TX marker"},
    {Text::ShortcutSquelchLevel, "Livello squelch", "Squelch level"},
    {Text::ShortcutKeysTxMarker, "Clic destro / Ctrl+clic", "Right click / Ctrl+click"},
    {Text::ShortcutKeysSquelchLevel, "Shift+trascina", "Shift+drag"},
    // Practice window
    {Text::PracticeHint,
     "Scrivi un testo: il programma lo trasmette in Morse e lo decodifica. Scegli «Filtri → Uscita "
     "audio → Senza filtro» per sentirlo.",
     "Type some text: it is sent as Morse and decoded. Choose “Filters → Sound output → Without "
     "filtering” to hear it."},
    {Text::Tone, "Tono", "Tone"},
    {Text::Send, "Trasmetti", "Send"},
    {Text::RandomGroups, "Gruppi casuali", "Random groups"},
    {Text::RandomCallsigns, "Nominativi casuali", "Random callsigns"},
    {Text::Sending, "In trasmissione:", "Sending:"},
    // Settings window
    {Text::DefaultDevice, "Predefinita", "Default"},
    {Text::InputCard, "Scheda di ingresso", "Input card"},
    {Text::InputChannel, "Canale di ingresso", "Input channel"},
    {Text::LeftChannel, "Sinistro", "Left"},
    {Text::RightChannel, "Destro", "Right"},
    {Text::OutputCard, "Scheda di uscita", "Output card"},
    {Text::AtStartUse, "All'avvio usa", "At start use"},
    {Text::SoundCard, "Scheda audio", "Sound card"},
    {Text::DemoGeneratorShort, "Generatore demo", "Demo generator"},
    {Text::Tuning, "Sintonia", "Tuning"},
    {Text::LocalAfcDeviation, "Deviazione AFC locale", "Local AFC deviation"},
    {Text::GlobalAfcDeviation, "Deviazione AFC globale", "Global AFC deviation"},
    {Text::AfcAtClick, "AFC al clic del mouse", "AFC at mouse click"},
    {Text::WheelTuning, "Rotella del mouse per sintonizzare", "Use mouse wheel for tuning"},
    {Text::Detector, "Rivelatore", "Detector"},
    {Text::ManualAutoThresholdLimit,
     "Limite manuale della soglia automatica (clic sull'oscillogramma)",
     "Manual auto-threshold limit (click the oscillogram)"},
    {Text::Waterfall, "Cascata", "Waterfall"},
    {Text::BlackLevel, "Livello del nero", "Black level"},
    {Text::Contrast, "Contrasto", "Contrast"},
    {Text::CopyCaughtWords, "Copia negli appunti le parole prese dal testo",
     "Copy caught words to the clipboard"},
    {Text::SaveSettings, "Salva impostazioni", "Save settings"},
    // The spot server for loggers
    {Text::SpotServerHeading, "Server di spot", "Spot server"},
    {Text::SendSpots, "Manda gli spot ai programmi di log", "Send spots to logging programs"},
    {Text::StationCall, "Nominativo della stazione", "Station callsign"},
    {Text::SpotAddress, "Indirizzo", "Address"},
    {Text::SpotPort, "Porta", "Port"},
    {Text::SpotServerHint,
     "Il programma di log si collega come a un DX cluster (telnet) a questo indirizzo e porta.",
     "The logging program connects to this address and port as to a DX cluster (telnet)."},
    {Text::SpotServerListening, "In ascolto su %s:%u, programmi di log collegati: %u",
     "Listening on %s:%u, loggers logged in: %u"},
    {Text::SpotServerNotListening, "Non in ascolto su %s:%u: %s. Nuovo tentativo ogni 10 s.",
     "Not listening on %s:%u: %s. Trying again every 10 s."},
    {Text::SpotServerFailed, "Server di spot: ", "Spot server: "},
    {Text::CallList, "Lista dei nominativi noti", "Known-calls list"},
    {Text::CallListFailed, "Lista dei nominativi noti: ", "Known-calls list: "},
    {Text::SpotCqOnly, "Solo le stazioni che chiamano CQ", "Only stations calling CQ"},
    {Text::DialKhz, "Frequenza radio (kHz)", "Radio dial (kHz)"},
    {Text::SpotsNeedFrequency,
     "Nessuno spot viene mandato: manca la frequenza della radio. Collega la radio o scrivi la "
     "frequenza della radio qui sopra.",
     "No spots are sent: the radio frequency is not known. Connect the rig or enter the radio "
     "dial above."},
    // Sent to loggers, who may not show accented letters.
    {Text::GreetingNoFrequency,
     "Per ora nessuno spot: VELKOR non conosce la frequenza della radio (radio non collegata, "
     "frequenza non scritta nelle impostazioni).",
     "No spots for now: VELKOR does not know the radio frequency (no rig connected, no dial "
     "entered in the settings)."},
    {Text::SpotsOpenToNetwork,
     "Attenzione: con un indirizzo diverso da 127.0.0.1 chiunque su quella rete può leggere gli "
     "spot.",
     "Warning: with an address other than 127.0.0.1 anyone on that network can read the spots."},
    // The settings file's notice and failed saves
    {Text::SaveFailed, "Salvataggio non riuscito: ", "Save failed: "},
    {Text::Warning, "Attenzione", "Warning"},
    {Text::Close, "Chiudi", "Close"},
    {Text::SettingsValuesDefaulted,
     "Nel file delle impostazioni %s questi valori non erano validi e hanno preso il valore "
     "predefinito: %s. Tutto il resto, registro compreso, è stato letto.",
     "In the settings file %s these values were not valid and took their defaults: %s. "
     "Everything else, the log included, was read."},
    {Text::SettingsUnreadable,
     "Il file delle impostazioni %s non si può leggere (%s). VELKOR è partito con le impostazioni "
     "predefinite e un registro vuoto.",
     "The settings file %s cannot be read (%s). VELKOR started with the default settings and an "
     "empty log."},
    {Text::SettingsNotSetAside,
     "Non è stato possibile metterlo da parte (%s): è rimasto dov'era e non verrà sovrascritto.",
     "It could not be set aside (%s): it stays where it was and will not be overwritten."},
    {Text::FileKeptAs, "Il file è stato conservato come:", "The file was kept as:"},
    {Text::HowToRecover,
     "Per recuperarlo: chiudere VELKOR, correggere la copia o rinominarla in settings.json.",
     "To recover it: close VELKOR, then fix the copy or rename it to settings.json."},
    {Text::SettingsSaveFailed,
     "Salvataggio delle impostazioni e del registro in %s non riuscito: %s. Le modifiche restano "
     "in memoria e il prossimo salvataggio riprova.",
     "Saving the settings and the log to %s failed: %s. The changes stay in memory and the next "
     "save tries again."},
    {Text::ReadFrequencyFromRadio, "Leggi la frequenza dalla radio (rigctld)",
     "Read the frequency from the radio (rigctld)"},
    {Text::RigHost, "Host", "Host"},
    {Text::RigPort, "Porta", "Port"},
    {Text::RigConnecting, "Radio: connessione a ", "Radio: connecting to "},
    {Text::RigAt, "rigctld su ", "rigctld at "},
    {Text::RigUnreachable,
     " non raggiungibile, nuovo tentativo ogni 2 s: ", " cannot be reached, retrying every 2 s: "},
    {Text::CwPitch, "Nota CW (Hz)", "CW pitch (Hz)"},
    {Text::RadioCwPitch, "la radio usa %.0f Hz", "the radio uses %.0f Hz"},
    {Text::ErrorNotWav, "Non è un file WAV", "Not a WAV file"},
    {Text::ErrorWavWithoutData, "File WAV senza dati", "WAV file without data"},
    {Text::ErrorInvalidWav, "Formato WAV non valido", "Invalid WAV format"},
    {Text::ErrorUnsupportedWav, "Formato WAV non supportato (", "Unsupported WAV format ("},
    {Text::ErrorNoInputDevice, "Nessuna scheda audio di ingresso", "No audio input device"},
    {Text::ErrorNoOutputDevice, "Nessuna uscita audio", "No audio output"},
    {Text::ErrorUnsupportedAudioFormat,
     "Formato audio non supportato: ", "Unsupported audio format: "},
    {Text::ErrorInputDevice, "Ingresso: ", "Input: "},
    {Text::ErrorOutputDevice, "Uscita: ", "Output: "},
    {Text::ErrorInputConfigurationUnavailable,
     "Ingresso: configurazione del dispositivo non disponibile",
     "Input: device configuration unavailable"},
    {Text::ErrorOutputConfigurationUnavailable,
     "Uscita: configurazione del dispositivo non disponibile",
     "Output: device configuration unavailable"},
    {Text::ErrorInputWithoutSampleFormat, "Ingresso: il dispositivo non indica alcun formato",
     "Input: the device reports no sample format"},
    {Text::ErrorOutputWithoutSampleFormat, "Uscita: il dispositivo non indica alcun formato",
     "Output: the device reports no sample format"},
    {Text::ErrorDialogEndedWithoutAnswer,
     "Finestra di dialogo terminata senza risposta: ", "File dialog ended without an answer: "},
    {Text::ErrorDialogEndedWithStatus, "Finestra di dialogo terminata con un errore (",
     "File dialog ended with an error ("},
    {Text::ErrorInvalidSettings, "contenuto non valido", "invalid content"},
    {Text::ErrorRigNoReply, "nessuna risposta", "no answer"},
    {Text::ErrorRigClosed, "connessione chiusa", "connection closed"},
    {Text::ErrorRigRefused, "errore della radio ", "radio error "},
    {Text::ErrorRigUnreadableReply, "risposta incomprensibile: ", "unreadable answer: "},
    {Text::ErrorIqWavNotStereo, "Un file I/Q deve avere due canali, I e Q (questo ne ha ",
     "An I/Q file needs two channels, I and Q (this one has "},
    {Text::ErrorUnsupportedWavClosing, " bit)", " bit)"},
    {Text::ErrorDialogEndedWithStatusClosing, ")", ")"},
    {Text::ErrorIqWavNotStereoClosing, ")", ")"},
});

// A row out of place would show one text under another's name; the compiler checks it.
constexpr bool rows_follow_enumeration() {
    // The length has to be compared before the rows, because the loop below sees only rows that
    // exist. If Count were 4 and the table had three correct rows, the loop would find nothing
    // wrong at 0, 1 and 2, yet a lookup of the text with value 3 would read past the end. A
    // surplus row fails here too. The test relies on Count having the number of texts as its
    // value, so it must stay behind the last real text in the enumeration.
    if (kTexts.size() != static_cast<size_t>(Text::Count)) return false;
    // Compares each row's identifier with the one its index stands for and stops at the first
    // difference. If the rows of EndOfFile and NoSource changed places, index 2 would hold
    // NoSource, whose value is 3, and the result would be false. A repeated row is caught in the
    // same way, without a separate search for duplicates: a second PracticeSource at index 2 still
    // has the value 1. The length test above keeps i below Count, so the cast back to Text yields
    // values in the range of the real texts.
    for (size_t i = 0; i < kTexts.size(); ++i)
        if (kTexts[i].id != static_cast<Text>(i)) return false;
    // Reaching this point means the identifiers run from 0 to Count - 1 with no gap, repeat or
    // swap, which is exactly what text() needs to index directly. It proves nothing about the
    // wording: two languages exchanged within a row, a missing translation or format conversions
    // that differ between the columns still pass, so those have to be checked by reading.
    return true;
}
// Forces the check to run during compilation, so a wrong order stops the build and the running
// program pays nothing for it. This needs both the table and the function to stay constexpr. The
// message doesn't say which row is wrong. A usual cause is an enumerator inserted in the middle:
// one added between EndOfFile (2) and NoSource (3) moves NoSource to 4 while its row stays at
// index 3, and every later row is off by one until the new row is put in the same place.
static_assert(rows_follow_enumeration(), "the rows of kTexts must follow the order of Text");

} // namespace

// The identifier must be one of the real texts: Count is not one, and as an index it would lie
// just past the last row. The returned pointer refers to a string literal, so it stays valid for
// the whole run and must be neither freed nor written through. The language is chosen anew at each
// call and not remembered here, so a caller that keeps the pointer keeps the old language after a
// switch, while one that asks again gets the new one. Only constant data is read, so calls from
// several threads need no lock.
const char* text(Text id, bool english) {
    // The enumerator's value is the index, so the cost is the same for the first and the last
    // text. NoSource has the value 3 and leads straight to the fourth row. Indexing a std::array
    // with [] is not required to check the range, and the row's own identifier is not compared
    // again here; the compile-time check stands in for that. The reference avoids copying the row.
    const TextRow& row = kTexts[static_cast<size_t>(id)];
    // For NoSource, true gives "No source" and false gives "Nessuna sorgente". There is no
    // fallback from one language to the other: whatever the chosen column holds is returned as it
    // is, so both must be filled in for every row. Formats come back unexpanded, with their %s, %u
    // or %.0f still in place, and fragments come back without the value or closing part that
    // belongs after them; completing them is up to the caller.
    return english ? row.english : row.italian;
}

} // namespace velkor
