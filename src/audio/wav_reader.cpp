// Walking the RIFF chunks, checking the format and converting every sample to mono float.
#include "audio/wav_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "audio/sample_guard.h"
#include "dsp/resampler.h"
#include "platform/file_io.h"

namespace velkor {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Reads up to `count` bytes at `offset` into `out`; fewer at the end of the file.
using ByteReader = std::function<size_t(uint64_t offset, uint8_t* out, size_t count)>;

struct ChunkSummary {
    WavFormat format;
    bool has_data = false;
};

uint16_t read_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool has_tag(const uint8_t* bytes, std::string_view tag) {
    return std::memcmp(bytes, tag.data(), 4) == 0;
}

void read_format_chunk(const uint8_t* body, uint64_t usable, WavFormat& format) {
    format.format_tag = read_u16(body);
    format.channel_count = read_u16(body + 2);
    format.sample_rate = read_u32(body + 4);
    format.bits_per_sample = read_u16(body + 14);
    // The sub-format GUID of an extensible file starts with the plain format tag.
    if (format.format_tag == kFormatExtensible && usable >= 26)
        format.format_tag = read_u16(body + 24);
}

// Four printable ASCII characters, as every chunk id is.
bool looks_like_chunk_id(uint64_t end, const ByteReader& read, uint64_t offset) {
    if (offset > end || end - offset < 8) return false;
    std::array<uint8_t, 4> id{};
    if (read(offset, id.data(), id.size()) != id.size()) return false;
    return std::all_of(id.begin(), id.end(), [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Where the chunk after one ending at `body_end` starts. An odd-sized chunk is followed by a
// pad byte, but some writers leave it out: then the next id starts right at the body's end.
uint64_t after_chunk(uint64_t end, const ByteReader& read, uint64_t body_end, uint64_t declared) {
    if ((declared & 1u) == 0) return body_end;
    if (!looks_like_chunk_id(end, read, body_end + 1) && looks_like_chunk_id(end, read, body_end))
        return body_end;
    return body_end + 1;
}

// Chunk bodies are clipped to the end of the file; a later chunk of a kind replaces
// an earlier one. Offsets are 64-bit so a declared size near 4 GiB cannot wrap. Only the
// chunk headers and the format body are read, so a file of any size is walked quickly.
ChunkSummary walk_chunks(uint64_t end, const ByteReader& read) {
    ChunkSummary summary;
    uint64_t offset = 12;
    while (end - offset >= 8) {
        std::array<uint8_t, 8> head{};
        read(offset, head.data(), head.size());
        const uint64_t declared = read_u32(head.data() + 4);
        const uint64_t body_start = offset + 8;
        const uint64_t usable = std::min(declared, end - body_start);
        if (has_tag(head.data(), "fmt ") && usable >= 16) {
            std::array<uint8_t, 26> body{};
            read(body_start, body.data(), static_cast<size_t>(std::min<uint64_t>(usable, 26)));
            read_format_chunk(body.data(), usable, summary.format);
        } else if (has_tag(head.data(), "data")) {
            summary.has_data = true;
            summary.format.data_start = body_start;
            summary.format.data_length = usable;
        } else if (has_tag(head.data(), "auxi")) {
            summary.format.auxiliary_start = body_start;
            summary.format.auxiliary_length = usable;
        }
        const uint64_t next = after_chunk(end, read, body_start + declared, declared);
        if (next >= end) break;
        offset = next;
    }
    return summary;
}

using ChannelValue = float (*)(const uint8_t*);

float pcm8_value(const uint8_t* p) {
    return static_cast<float>(p[0] - 128) / 128.0f;
}

float pcm16_value(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(read_u16(p))) / 32768.0f;
}

float pcm24_value(const uint8_t* p) {
    const uint32_t raw = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16;
    const int32_t value = static_cast<int32_t>(raw << 8) >> 8; // sign-extend bit 23
    return static_cast<float>(value) / 8388608.0f;
}

float pcm32_value(const uint8_t* p) {
    return static_cast<float>(static_cast<int32_t>(read_u32(p))) / 2147483648.0f;
}

float float32_value(const uint8_t* p) {
    float value;
    std::memcpy(&value, p, sizeof value);
    return guard_sample(value);
}

ChannelValue channel_value_for(uint16_t format_tag, uint16_t bits_per_sample) {
    if (format_tag == kFormatPcm) {
        switch (bits_per_sample) {
        case 8:
            return pcm8_value;
        case 16:
            return pcm16_value;
        case 24:
            return pcm24_value;
        case 32:
            return pcm32_value;
        default:
            return nullptr;
        }
    }
    if (format_tag == kFormatFloat && bits_per_sample == 32) return float32_value;
    return nullptr;
}

// Reserves room for `count` floats; an allocation failure is reported, not thrown.
ErrorText reserve_samples(std::vector<float>& samples, double count) {
    if (!(count < static_cast<double>(samples.max_size()))) return system_error(ENOMEM);
    try {
        samples.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return system_error(ENOMEM);
    }
    return std::nullopt;
}

// Appends one mono sample per whole frame of `frames`: the mean of its channels.
void mix_down(std::span<const uint8_t> frames, const WavFormat& format, ChannelValue channel_value,
              std::vector<float>& out) {
    const size_t bytes_per_value = format.bits_per_sample / 8;
    const size_t block_size = format.block_size();
    const size_t count = frames.size() / block_size;
    const float channel_count = static_cast<float>(format.channel_count);
    for (size_t frame = 0; frame < count; ++frame) {
        const uint8_t* block = frames.data() + frame * block_size;
        float sum = 0.0f;
        for (size_t channel = 0; channel < format.channel_count; ++channel)
            sum += channel_value(block + channel * bytes_per_value);
        out.push_back(sum / channel_count);
    }
}

// The checks of a whole file, in the order they are reported, over any way of reading it.
Result<WavFormat> check_header(uint64_t size, const ByteReader& read) {
    using FormatResult = Result<WavFormat>;
    std::array<uint8_t, 12> riff{};
    if (size < 12 || read(0, riff.data(), riff.size()) != riff.size() ||
        !has_tag(riff.data(), "RIFF") || !has_tag(riff.data() + 8, "WAVE"))
        return FormatResult::failure(ErrorKind::NotWav);
    if (size < 20) return FormatResult::failure(ErrorKind::WavWithoutData);
    const ChunkSummary summary = walk_chunks(size, read);
    const WavFormat& format = summary.format;
    if (!summary.has_data) return FormatResult::failure(ErrorKind::WavWithoutData);
    if (format.channel_count == 0 || format.sample_rate == 0 || format.block_size() == 0)
        return FormatResult::failure(ErrorKind::InvalidWav);
    if (channel_value_for(format.format_tag, format.bits_per_sample) == nullptr)
        return FormatResult::failure(ErrorKind::UnsupportedWav,
                                     std::to_string(format.format_tag) + ", " +
                                         std::to_string(format.bits_per_sample));
    return FormatResult::success(format);
}

// Raw frames are read in blocks of at most this many bytes, whatever the caller asks for.
constexpr size_t kMaxBlockBytes = 1 << 20;

} // namespace

Result<WavStream> open_wav_stream(const std::filesystem::path& path) {
    using StreamResult = Result<WavStream>;
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(open_file(path, "rb"));
    if (!file) return StreamResult::failure(last_system_error());
    const Result<uint64_t> length = file_length(file.get());
    if (!length.ok()) return StreamResult::failure(length.error);
    // A read that fails (a directory, a disk fault) is reported as the system's error
    // rather than as whatever the missing bytes would make of the header.
    int read_error = 0;
    const ByteReader read = [&](uint64_t offset, uint8_t* out, size_t count) -> size_t {
        if (seek_file(file.get(), offset)) return 0;
        errno = 0;
        const size_t got = std::fread(out, 1, count, file.get());
        if (got < count && std::ferror(file.get()) && read_error == 0)
            read_error = errno != 0 ? errno : EIO;
        return got;
    };
    const Result<WavFormat> format = check_header(*length.value, read);
    if (read_error != 0) return StreamResult::failure(system_error(read_error));
    if (!format.ok()) return StreamResult::failure(format.error);
    if (ErrorText error = seek_file(file.get(), format.value->data_start))
        return StreamResult::failure(std::move(*error));
    return StreamResult::success(WavStream{std::move(file), *format.value, 0, {}});
}

std::span<const uint8_t> read_raw_frames(WavStream& stream, size_t max_frames) {
    const WavFormat& format = stream.format;
    const size_t block_size = format.block_size();
    const uint64_t left = format.frame_count() - stream.frames_read;
    const size_t wanted = static_cast<size_t>(
        std::min<uint64_t>({left, max_frames, std::max<size_t>(kMaxBlockBytes / block_size, 1)}));
    if (wanted == 0) return {};
    stream.bytes.resize(wanted * block_size);
    const size_t got = std::fread(stream.bytes.data(), 1, stream.bytes.size(), stream.file.get());
    const size_t frames = got / block_size;
    // Shorter than at opening: what was there is all there is.
    stream.frames_read = frames < wanted ? format.frame_count() : stream.frames_read + frames;
    return std::span<const uint8_t>(stream.bytes).first(frames * block_size);
}

float channel_value(const WavFormat& format, const uint8_t* p) {
    return channel_value_for(format.format_tag, format.bits_per_sample)(p);
}

size_t read_wav_frames(WavStream& stream, size_t max_frames, std::vector<float>& out) {
    const std::span<const uint8_t> frames = read_raw_frames(stream, max_frames);
    const WavFormat& format = stream.format;
    mix_down(frames, format, channel_value_for(format.format_tag, format.bits_per_sample), out);
    return frames.size() / format.block_size();
}

Result<WavData> parse_wav(std::span<const uint8_t> bytes) {
    using WavResult = Result<WavData>;
    const ByteReader read = [&](uint64_t offset, uint8_t* out, size_t count) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t got = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset));
        std::memcpy(out, bytes.data() + offset, got);
        return got;
    };
    const Result<WavFormat> format = check_header(bytes.size(), read);
    if (!format.ok()) return WavResult::failure(format.error);
    WavData wav{{}, static_cast<float>(format.value->sample_rate)};
    // An 8-bit file takes four times its size as floats.
    if (ErrorText error =
            reserve_samples(wav.samples, static_cast<double>(format.value->frame_count())))
        return WavResult::failure(std::move(*error));
    const std::span<const uint8_t> data =
        bytes.subspan(static_cast<size_t>(format.value->data_start),
                      static_cast<size_t>(format.value->data_length));
    mix_down(data, *format.value,
             channel_value_for(format.value->format_tag, format.value->bits_per_sample),
             wav.samples);
    return WavResult::success(std::move(wav));
}

Result<WavData> read_wav(const std::filesystem::path& path) {
    using WavResult = Result<WavData>;
    Result<WavStream> stream = open_wav_stream(path);
    if (!stream.ok()) return WavResult::failure(std::move(stream.error));
    WavData wav{{}, static_cast<float>(stream.value->format.sample_rate)};
    if (ErrorText error =
            reserve_samples(wav.samples, static_cast<double>(stream.value->format.frame_count())))
        return WavResult::failure(std::move(*error));
    while (read_wav_frames(*stream.value, kMaxBlockBytes, wav.samples) > 0) {
    }
    return WavResult::success(std::move(wav));
}

Result<std::vector<float>> resample_to_engine_rate(const WavData& wav) {
    using SamplesResult = Result<std::vector<float>>;
    Resampler resampler(wav.sample_rate, kSampleRate);
    const double expected = static_cast<double>(wav.samples.size()) * kSampleRate /
                                static_cast<double>(wav.sample_rate) +
                            16.0;
    std::vector<float> converted;
    // A header claiming a rate of a few hertz would multiply the sample count by
    // thousands; report that like any other allocation failure instead of crashing.
    if (ErrorText error = reserve_samples(converted, expected))
        return SamplesResult::failure(std::move(*error));
    resampler.process(wav.samples, converted);
    return SamplesResult::success(std::move(converted));
}

} // namespace velkor
