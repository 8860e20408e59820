// Walking the RIFF chunks, checking the format and converting every sample to mono float.
#include "audio/wav_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

struct ChunkSummary {
    uint16_t format_tag = 0;
    uint16_t channel_count = 0;
    uint32_t sample_rate = 0;
    uint16_t bits_per_sample = 0;
    bool has_data = false;
    size_t data_start = 0;
    size_t data_length = 0;
};

uint16_t read_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool has_tag(std::span<const uint8_t> bytes, size_t offset, std::string_view tag) {
    return std::memcmp(bytes.data() + offset, tag.data(), 4) == 0;
}

void read_format_chunk(const uint8_t* body, uint64_t usable, ChunkSummary& summary) {
    summary.format_tag = read_u16(body);
    summary.channel_count = read_u16(body + 2);
    summary.sample_rate = read_u32(body + 4);
    summary.bits_per_sample = read_u16(body + 14);
    // The sub-format GUID of an extensible file starts with the plain format tag.
    if (summary.format_tag == kFormatExtensible && usable >= 26)
        summary.format_tag = read_u16(body + 24);
}

// Four printable ASCII characters, as every chunk id is.
bool looks_like_chunk_id(std::span<const uint8_t> bytes, uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return false;
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4),
                       [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Where the chunk after one ending at `body_end` starts. An odd-sized chunk is followed by a
// pad byte, but some writers leave it out: then the next id starts right at the body's end.
uint64_t after_chunk(std::span<const uint8_t> bytes, uint64_t body_end, uint64_t declared) {
    if ((declared & 1u) == 0) return body_end;
    if (!looks_like_chunk_id(bytes, body_end + 1) && looks_like_chunk_id(bytes, body_end))
        return body_end;
    return body_end + 1;
}

// Chunk bodies are clipped to the end of the file; a later chunk of a kind replaces
// an earlier one. Offsets are 64-bit so a declared size near 4 GiB cannot wrap.
ChunkSummary walk_chunks(std::span<const uint8_t> bytes) {
    ChunkSummary summary;
    const uint64_t end = bytes.size();
    uint64_t offset = 12;
    while (end - offset >= 8) {
        const uint64_t declared = read_u32(bytes.data() + offset + 4);
        const uint64_t body_start = offset + 8;
        const uint64_t usable = std::min(declared, end - body_start);
        if (has_tag(bytes, offset, "fmt ") && usable >= 16) {
            read_format_chunk(bytes.data() + body_start, usable, summary);
        } else if (has_tag(bytes, offset, "data")) {
            summary.has_data = true;
            summary.data_start = static_cast<size_t>(body_start);
            summary.data_length = static_cast<size_t>(usable);
        }
        const uint64_t next = after_chunk(bytes, body_start + declared, declared);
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

Result<std::vector<float>> mix_down(std::span<const uint8_t> data, const ChunkSummary& format,
                                    ChannelValue channel_value) {
    const size_t bytes_per_value = format.bits_per_sample / 8;
    const size_t block_size = format.channel_count * bytes_per_value;
    const size_t frames = data.size() / block_size;
    const float channel_count = static_cast<float>(format.channel_count);
    std::vector<float> samples;
    // An 8-bit file takes four times its size as floats.
    if (ErrorText error = reserve_samples(samples, static_cast<double>(frames)))
        return Result<std::vector<float>>::failure(std::move(*error));
    for (size_t frame = 0; frame < frames; ++frame) {
        const uint8_t* block = data.data() + frame * block_size;
        float sum = 0.0f;
        for (size_t channel = 0; channel < format.channel_count; ++channel)
            sum += channel_value(block + channel * bytes_per_value);
        samples.push_back(sum / channel_count);
    }
    return Result<std::vector<float>>::success(std::move(samples));
}

} // namespace

Result<WavData> parse_wav(std::span<const uint8_t> bytes) {
    using WavResult = Result<WavData>;
    if (bytes.size() < 12 || !has_tag(bytes, 0, "RIFF") || !has_tag(bytes, 8, "WAVE"))
        return WavResult::failure(ErrorKind::NotWav);
    if (bytes.size() < 20) return WavResult::failure(ErrorKind::WavWithoutData);
    const ChunkSummary summary = walk_chunks(bytes);
    if (!summary.has_data) return WavResult::failure(ErrorKind::WavWithoutData);
    const size_t block_size =
        static_cast<size_t>(summary.channel_count) * (summary.bits_per_sample / 8);
    if (summary.channel_count == 0 || summary.sample_rate == 0 || block_size == 0)
        return WavResult::failure(ErrorKind::InvalidWav);
    const ChannelValue channel_value =
        channel_value_for(summary.format_tag, summary.bits_per_sample);
    if (channel_value == nullptr)
        return WavResult::failure(ErrorKind::UnsupportedWav,
                                  std::to_string(summary.format_tag) + ", " +
                                      std::to_string(summary.bits_per_sample));
    const std::span<const uint8_t> data = bytes.subspan(summary.data_start, summary.data_length);
    Result<std::vector<float>> samples = mix_down(data, summary, channel_value);
    if (!samples.ok()) return WavResult::failure(std::move(samples.error));
    return WavResult::success({std::move(*samples.value), static_cast<float>(summary.sample_rate)});
}

Result<WavData> read_wav(const std::filesystem::path& path) {
    Result<std::vector<uint8_t>> file = read_whole_file(path);
    if (!file.ok()) return Result<WavData>::failure(std::move(file.error));
    return parse_wav(*file.value);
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
