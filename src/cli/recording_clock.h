// The times printed for what a recording holds: from its start, or UTC when its name says when.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velkor::cli {

// Times from the start of the file ("01:02:03"), or wall-clock UTC when the name has a stamp.
struct RecordingClock {
    std::optional<uint64_t> start_utc;

    // The time of the sample at engine rate `sample` of the recording.
    std::string text(uint64_t sample) const;
};

// The clock of the recording at `path`: UTC from a cw_YYYYMMDD_HHMMSS stamp in its name, the
// window's name for saved audio, else times from the start.
RecordingClock recording_clock(const std::string& path);

} // namespace velkor::cli
