// Opening the capture file for appending, unbuffered, and writing text with its time marks.
#include "engine/outputs/capture_file.h"

#include <cerrno>
#include <utility>

#include "base/utc_time.h"
#include "platform/file_io.h"

namespace velkor {

// Appends text to a file through an unbuffered handle, with a time line first when the minute has
// changed. The handle comes from open and belongs to one CaptureFile at a time. Moving leaves the
// source with a null handle, so its destructor closes nothing and write must not be called on it.
std::string time_mark_line(uint64_t secs) {
    const UtcDateTime t = utc_date_time(secs);
    char line[64];
    std::snprintf(line, sizeof line, "\r\n[%04d-%02u-%02u %02u:%02u UTC]\r\n", t.year, t.month,
                  t.day, t.hour, t.minute);
    return line;
}

Result<CaptureFile> CaptureFile::open(const std::filesystem::path& path) {
    std::error_code no_size;
    // Asked before opening, since "ab" creates a missing file. On error file_size returns the
    // largest value, which is above 0, so the error code has to be checked too.
    const bool appending = std::filesystem::file_size(path, no_size) > 0 && !no_size;
    errno = 0;
    std::FILE* file = open_file(path, "ab");
    if (!file) return Result<CaptureFile>::failure(system_error(errno != 0 ? errno : EIO));
    std::setvbuf(file, nullptr, _IONBF, 0); // every piece of text reaches the disk at once
    return Result<CaptureFile>::success(CaptureFile(file, path, appending));
}

CaptureFile::CaptureFile(std::FILE* file, std::filesystem::path path, bool appending)
    : file_(file), path_(std::move(path)), appending_(appending) {}

CaptureFile::CaptureFile(CaptureFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)),
      last_minute_(other.last_minute_), appending_(other.appending_) {}

CaptureFile& CaptureFile::operator=(CaptureFile&& other) noexcept {
    // Without this, self-assignment would close the file and keep the dead handle.
    if (this == &other) return *this;
    if (file_) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    last_minute_ = other.last_minute_;
    appending_ = other.appending_;
    return *this;
}

CaptureFile::~CaptureFile() {
    if (file_) std::fclose(file_);
}

void CaptureFile::write(std::string_view text, uint64_t secs, bool time_marks) {
    // Whole minutes are compared: 119 and 120 seconds give 1 and 2, so a mark goes between them.
    if (time_marks && secs / 60 != last_minute_) {
        last_minute_ = secs / 60;
        const std::string mark = time_mark_line(secs);
        std::fwrite(mark.data(), 1, mark.size(), file_);
    }
    std::fwrite(text.data(), 1, text.size(), file_);
}

} // namespace velkor
