// Finding, reading and saving the settings file, and setting aside one that does not read.
#include "store/settings.h"

#include <string>
#include <string_view>
#include <system_error>

#include "base/utc_time.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "store/settings_json.h"

namespace velkor {

namespace {

constexpr std::string_view kFolderName = "VELKOR";
constexpr std::string_view kEarlierFolderName = "Ostrana";
constexpr std::string_view kFileName = "settings.json";

// An earlier installation kept its file under another folder name; take it over once,
// leaving the original where it is.
void copy_earlier_settings(const std::filesystem::path& file,
                           const std::filesystem::path& appdata) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) return; // a failed query counts as absent
    const std::filesystem::path earlier = appdata / kEarlierFolderName / kFileName;
    if (!std::filesystem::exists(earlier, error)) return;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::copy_file(earlier, file, error);
}

// The record, or why the file does not give one: the system's error when it cannot be
// read, InvalidSettings when its content is not valid.
Result<ParsedSettings> read_settings_file(const std::filesystem::path& file) {
    const Result<std::vector<uint8_t>> bytes = read_whole_file(file);
    if (!bytes.ok()) return Result<ParsedSettings>::failure(bytes.error);
    const std::string_view text(reinterpret_cast<const char*>(bytes.value->data()),
                                bytes.value->size());
    std::optional<ParsedSettings> parsed = read_settings_json(text);
    if (!parsed) return Result<ParsedSettings>::failure(ErrorKind::InvalidSettings);
    return Result<ParsedSettings>::success(std::move(*parsed));
}

std::string two_digits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// settings.json.unreadable-YYYYMMDD-HHMMSS (with `why` = "unreadable") in UTC, with a
// counter when that name is taken.
std::filesystem::path backup_name(const std::filesystem::path& file, std::string_view why) {
    const UtcDateTime now = utc_date_time(utc_seconds_now());
    std::filesystem::path stem = file;
    std::string suffix = std::to_string(now.year);
    suffix += two_digits(now.month) + two_digits(now.day) + '-' + two_digits(now.hour) +
              two_digits(now.minute) + two_digits(now.second);
    stem += '.';
    stem += why;
    stem += '-';
    stem += suffix;
    std::filesystem::path candidate = stem;
    std::error_code error;
    for (int counter = 2; std::filesystem::exists(candidate, error); ++counter) {
        candidate = stem;
        candidate += '-';
        candidate += std::to_string(counter);
    }
    return candidate;
}

// Moves an unusable file aside; the new name, or the system's text.
Result<std::filesystem::path> move_aside(const std::filesystem::path& file) {
    const std::filesystem::path kept = backup_name(file, "unreadable");
    std::error_code error;
    std::filesystem::rename(file, kept, error);
    if (error) return Result<std::filesystem::path>::failure(system_failure(error.message()));
    return Result<std::filesystem::path>::success(kept);
}

// Loading moves an unreadable file aside already; this catches one that could not be moved
// then, or that appeared since, before a save replaces the logbook it holds. A valid file
// is the normal case and is left alone.
ErrorText keep_unreadable_file(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt; // absent, or cannot tell
    if (read_settings_file(file).ok()) return std::nullopt;
    const Result<std::filesystem::path> kept = move_aside(file);
    if (!kept.ok()) return kept.error;
    return std::nullopt;
}

// Keeps the file as it was beside it, since the next save writes the defaults in place of the
// values that did not fit; the copy's name, or empty when it could not be made.
std::filesystem::path copy_before_defaults(const std::filesystem::path& file) {
    const std::filesystem::path kept = backup_name(file, "before-defaults");
    std::error_code error;
    std::filesystem::copy_file(file, kept, error);
    return error ? std::filesystem::path() : kept;
}

} // namespace

std::filesystem::path settings_dir() {
    if (const auto appdata = environment_path("APPDATA")) return *appdata / kFolderName;
    // A relative XDG_DATA_HOME is to be ignored.
    if (const auto data_home = environment_path("XDG_DATA_HOME");
        data_home && data_home->is_absolute())
        return *data_home / kFolderName;
    if (const auto home = environment_path("HOME")) return *home / ".local" / "share" / kFolderName;
    return kFolderName;
}

std::filesystem::path settings_file() {
    return settings_dir() / kFileName;
}

LoadedSettings load_settings() {
    const std::filesystem::path file = settings_file();
    if (const auto appdata = environment_path("APPDATA")) copy_earlier_settings(file, *appdata);
    std::error_code error;
    const bool first_start = !std::filesystem::exists(file, error) && !error;
    LoadedSettings loaded = load_settings_from(file);
    // A first start speaks the user's language; from then on the file keeps the choice.
    if (first_start) loaded.settings.lang_en = !locale_is_italian();
    return loaded;
}

LoadedSettings load_settings_from(const std::filesystem::path& link_or_file) {
    const std::filesystem::path file = follow_links(link_or_file);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return {}; // absent, or cannot tell
    Result<ParsedSettings> read = read_settings_file(file);
    if (read.ok()) {
        LoadedSettings loaded{std::move(read.value->settings), std::nullopt, std::nullopt};
        if (!read.value->defaulted_keys.empty())
            loaded.defaulted = DefaultedSettings{file, std::move(read.value->defaulted_keys),
                                                 copy_before_defaults(file)};
        return loaded;
    }
    UnreadableSettings unreadable{file, read.error, {}, {}};
    const Result<std::filesystem::path> kept = move_aside(file);
    if (kept.ok())
        unreadable.kept_copy = *kept.value;
    else
        unreadable.move_error = kept.error;
    return {Settings{}, std::move(unreadable), std::nullopt};
}

ErrorText save_settings(const Settings& settings) {
    return save_settings_to(settings, settings_file());
}

ErrorText save_settings_to(const Settings& settings, const std::filesystem::path& file) {
    std::error_code ignored; // a folder that cannot be made shows up as the write's error
    std::filesystem::create_directories(file.parent_path(), ignored);
    if (ErrorText error = keep_unreadable_file(follow_links(file))) return error;
    return replace_file_contents(file, write_settings_json(settings));
}

} // namespace velkor
