// The 44-byte header, 16-bit samples appended as they come, and the sizes fixed at the end.
#include "audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include "base/utc_time.h"
#include "dsp/resampler.h"
#include "platform/file_io.h"

namespace velkor {

namespace {

constexpr size_t kBufferBytes = 8192;
constexpr size_t kHeaderBytes = 44;
// 1024 samples convert into a 2048-byte array on the stack, so writing needs no heap allocation.
constexpr size_t kConvertChunkSamples = 1024;

// Shifts the value instead of copying its memory, so the low byte comes first on any host, as WAV
// requires: 0x1234 is stored as 34 12.
void put_u16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* p, uint32_t value) {
    put_u16(p, static_cast<uint16_t>(value));
    put_u16(p + 2, static_cast<uint16_t>(value >> 16));
}

// Sizes follow the format's 32-bit fields, so they wrap like the fields themselves.
std::array<uint8_t, kHeaderBytes> wav_header(uint32_t sample_rate, uint32_t sample_count) {
    // Two bytes per mono sample. The product is unsigned, so overflow wraps instead of being
    // undefined.
    const uint32_t data_bytes = 2u * sample_count;
    std::array<uint8_t, kHeaderBytes> header{};
    std::copy_n("RIFF", 4, header.begin());
    // The RIFF size leaves out the four letters and this field itself: 44 - 8 = 36 bytes of header
    // plus the data. 11025 samples give 22050 data bytes and 22086 here.
    put_u32(&header[4], 36u + data_bytes);
    std::copy_n("WAVEfmt ", 8, header.begin() + 8);
    put_u32(&header[16], 16);
    put_u16(&header[20], 1); // PCM
    put_u16(&header[22], 1); // mono
    put_u32(&header[24], sample_rate);
    // Bytes per second, the rate times the two-byte frame: 22050 at 11025 Hz.
    put_u32(&header[28], sample_rate * 2u);
    put_u16(&header[32], 2);
    put_u16(&header[34], 16);
    std::copy_n("data", 4, header.begin() + 36);
    put_u32(&header[40], data_bytes);
    return header;
}

bool write_bytes(std::FILE* file, const uint8_t* bytes, size_t count) {
    return std::fwrite(bytes, 1, count, file) == count;
}

} // namespace

int16_t to_pcm16(float sample) {
    if (std::isnan(sample)) return 0; // converting NaN to an integer is undefined
    // The scale is the same for both signs, so -1.0 gives -32767 and -32768 does not occur; 0.5
    // gives 16383.5 and is stored as 16383.
    const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

Result<WavWriter> WavWriter::create(const std::filesystem::path& path, uint32_t sample_rate) {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    // Cleared after the directory step, so that a value left by an earlier call is not reported as
    // the reason the opening failed. If it is still 0 after a failure, EIO stands in.
    errno = 0;
    WavWriter writer;
    writer.file = open_file(path, "wb");
    if (writer.file == nullptr)
        return Result<WavWriter>::failure(system_error(errno != 0 ? errno : EIO));
    // The buffer has to be set before anything else is done with the stream, hence before the
    // header is written. With a null pointer the C library supplies the memory.
    std::setvbuf(writer.file, nullptr, _IOFBF, kBufferBytes);
    // A header for zero samples takes up the first 44 bytes, so the samples start at their final
    // offset and finish can overwrite it in place.
    const std::array<uint8_t, kHeaderBytes> header = wav_header(sample_rate, 0);
    write_bytes(writer.file, header.data(), header.size());
    return Result<WavWriter>::success(std::move(writer));
}

void WavWriter::write(std::span<const float> samples) {
    // There is no file after a move or after finish; samples are then dropped and not counted.
    if (file == nullptr) return;
    std::array<uint8_t, 2 * kConvertChunkSamples> bytes;
    // Works through the input in pieces: 2500 samples go out as 1024, 1024 and 452. An empty span
    // writes nothing.
    for (size_t start = 0; start < samples.size(); start += kConvertChunkSamples) {
        const size_t count = std::min(kConvertChunkSamples, samples.size() - start);
        for (size_t i = 0; i < count; ++i)
            put_u16(&bytes[2 * i], static_cast<uint16_t>(to_pcm16(samples[start + i])));
        write_bytes(file, bytes.data(), 2 * count);
    }
    samples_written += static_cast<uint32_t>(samples.size());
}

ErrorText WavWriter::finish(uint32_t sample_rate) {
    if (file == nullptr) return system_error(EBADF);
    const std::array<uint8_t, kHeaderBytes> header = wav_header(sample_rate, samples_written);
    int error = 0;
    errno = 0;
    // The order matters: pending samples go out first, then the position returns to 0, and a
    // header of the same 44 bytes replaces the placeholder without touching the samples. The chain
    // stops at the first failing step, so errno is read right after it.
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0 ||
        !write_bytes(file, header.data(), header.size()) || std::fflush(file) != 0)
        error = errno != 0 ? errno : EIO;
    // Closing happens even after an error, so the handle is released either way; the earlier error
    // is the one kept.
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    // Keeps the destructor from closing a second time, and makes a repeated finish return EBADF.
    file = nullptr;
    if (error != 0) return system_error(error);
    return std::nullopt;
}

// The source is left without a file, so exactly one of the two writers closes it.
WavWriter::WavWriter(WavWriter&& other) noexcept
    : file(std::exchange(other.file, nullptr)), samples_written(other.samples_written) {}

WavWriter& WavWriter::operator=(WavWriter&& other) noexcept {
    if (this != &other) {
        // The file held until now is closed without finish, so its header keeps the sizes it had.
        if (file != nullptr) std::fclose(file);
        file = std::exchange(other.file, nullptr);
        samples_written = other.samples_written;
    }
    return *this;
}

WavWriter::~WavWriter() {
    if (file != nullptr) std::fclose(file);
}

std::string last_minute_file_name(std::chrono::system_clock::time_point now) {
    const UtcDateTime utc = utc_date_time(utc_seconds(now));
    char name[64];
    // Zero padding keeps the fields at fixed widths, so for four-digit years sorting by name is
    // sorting by time: 7:05 on 13 December 2026 gives cw_20261213_070500.wav.
    std::snprintf(name, sizeof name, "cw_%04d%02u%02u_%02u%02u%02u.wav", utc.year, utc.month,
                  utc.day, utc.hour, utc.minute, utc.second);
    return name;
}

ErrorText write_wav_file(const std::filesystem::path& path, std::span<const float> samples) {
    const uint32_t rate = static_cast<uint32_t>(kSampleRate);
    Result<WavWriter> writer = WavWriter::create(path, rate);
    if (!writer.ok()) return writer.error;
    writer.value->write(samples);
    // The header is rewritten whole, so the rate has to be given again and must match the one used
    // in create.
    return writer.value->finish(rate);
}

} // namespace velkor
