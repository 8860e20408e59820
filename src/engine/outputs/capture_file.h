// The received text written to a file as it comes, with a time mark before each new minute.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velkor {

// An open text capture file; writes go straight to disk. Closed when it goes.
class CaptureFile {
public:
    // Appends to the file, creating it when needed.
    static Result<CaptureFile> open(const std::filesystem::path& path);

    // Writes the text, first the time mark of the UTC minute of `secs` when it is a new one
    // and `time_marks` asks for them.
    void write(std::string_view text, uint64_t secs, bool time_marks);

    const std::filesystem::path& path() const { return path_; }
    bool appending() const { return appending_; } // the file held text before it was opened

    CaptureFile(CaptureFile&& other) noexcept;
    CaptureFile& operator=(CaptureFile&& other) noexcept;
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    ~CaptureFile();

private:
    CaptureFile(std::FILE* file, std::filesystem::path path, bool appending);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    uint64_t last_minute_ = 0;
    bool appending_ = false;
};

// The line written to the capture file before text of a new UTC minute.
std::string time_mark_line(uint64_t secs);

} // namespace velkor
