// Stereo frames to complex samples, and the three places a centre frequency can come from.
#include "audio/iq_wav.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"

namespace velkor {

namespace {

bool plausible_center(double hz) {
    return hz >= kMinCenterHz && hz <= kMaxCenterHz;
}

// The "auxi" body: the start time and the stop time of the recording, each a Windows
// SYSTEMTIME (eight 16-bit fields: year, month, day of week, day, hour, minute, second,
// millisecond), then the centre frequency in Hz as a 32-bit unsigned integer, followed by
// the converter's sample rate, the IF frequency, the bandwidth, the I/Q offset and spare
// fields, all 32-bit, which we do not need.
constexpr size_t kSystemTimeBytes = 16;
constexpr size_t kCenterOffset = 2 * kSystemTimeBytes;

bool ends_name_part(const std::string& name, size_t at) {
    return at == name.size() || !std::isalnum(static_cast<unsigned char>(name[at]));
}

bool has_unit(const std::string& name, size_t at, std::string_view unit) {
    if (name.size() - at < unit.size()) return false;
    for (size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[at + i])) != unit[i]) return false;
    return ends_name_part(name, at + unit.size());
}

// The value of a "_<N>Hz" or "_<N>kHz" part starting at the underscore `at`.
std::optional<double> name_part_hz(const std::string& name, size_t at) {
    size_t end = at + 1;
    while (end < name.size() &&
           (std::isdigit(static_cast<unsigned char>(name[end])) || name[end] == '.'))
        ++end;
    if (end == at + 1 || !std::isdigit(static_cast<unsigned char>(name[at + 1])))
        return std::nullopt;
    const std::string digits = name.substr(at + 1, end - at - 1);
    char* parsed_end = nullptr;
    errno = 0;
    const double value = std::strtod(digits.c_str(), &parsed_end);
    if (errno != 0 || parsed_end != digits.c_str() + digits.size()) return std::nullopt;
    if (has_unit(name, end, "khz")) return value * 1000.0;
    if (has_unit(name, end, "hz") && digits.find('.') == std::string::npos) return value;
    return std::nullopt;
}

// Reads the auxiliary chunk's body into `center`, then goes back to where the samples are;
// an unreadable body counts as none.
ErrorText read_recorded_center(WavStream& wav, std::optional<uint32_t>& center) {
    const WavFormat& format = wav.format;
    if (format.auxiliary_length < kCenterOffset + 4) return std::nullopt;
    std::array<uint8_t, kCenterOffset + 4> body{};
    if (!seek_file(wav.file.get(), format.auxiliary_start) &&
        std::fread(body.data(), 1, body.size(), wav.file.get()) == body.size())
        center = auxiliary_center_hz(body);
    return seek_file(wav.file.get(), format.data_start);
}

} // namespace

Result<IqWavStream> open_iq_wav_stream(const std::filesystem::path& path, bool swap_iq) {
    using IqResult = Result<IqWavStream>;
    Result<WavStream> wav = open_wav_stream(path);
    if (!wav.ok()) return IqResult::failure(std::move(wav.error));
    if (wav.value->format.channel_count != 2)
        return IqResult::failure(ErrorKind::IqWavNotStereo,
                                 std::to_string(wav.value->format.channel_count));
    IqWavStream stream{std::move(*wav.value), swap_iq, std::nullopt};
    if (ErrorText error = read_recorded_center(stream.wav, stream.recorded_center_hz))
        return IqResult::failure(std::move(*error));
    return IqResult::success(std::move(stream));
}

size_t read_iq_frames(IqWavStream& stream, size_t max_frames, std::vector<IqSample>& out) {
    const WavFormat& format = stream.wav.format;
    const std::span<const uint8_t> frames = read_raw_frames(stream.wav, max_frames);
    const size_t block_size = format.block_size();
    const size_t value_size = format.bits_per_sample / 8;
    const size_t in_phase = stream.swap_iq ? value_size : 0;
    const size_t quadrature = stream.swap_iq ? 0 : value_size;
    const size_t count = frames.size() / block_size;
    for (size_t frame = 0; frame < count; ++frame) {
        const uint8_t* block = frames.data() + frame * block_size;
        out.emplace_back(channel_value(format, block + in_phase),
                         channel_value(format, block + quadrature));
    }
    return count;
}

std::optional<uint32_t> auxiliary_center_hz(std::span<const uint8_t> body) {
    if (body.size() < kCenterOffset + 4) return std::nullopt;
    const uint8_t* p = body.data() + kCenterOffset;
    const uint32_t hz = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    if (!plausible_center(hz)) return std::nullopt;
    return hz;
}

std::optional<double> file_name_center_hz(const std::filesystem::path& path) {
    const std::string name = path.stem().string();
    // The last such part wins: a date or a serial number may come earlier.
    std::optional<double> found;
    for (size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 1))
        if (const std::optional<double> hz = name_part_hz(name, at); hz && plausible_center(*hz))
            found = hz;
    return found;
}

CenterFrequency choose_center_frequency(std::optional<double> given_hz, const IqWavStream& stream,
                                        const std::filesystem::path& path) {
    if (given_hz) return {*given_hz, CenterSource::Given};
    if (stream.recorded_center_hz)
        return {static_cast<double>(*stream.recorded_center_hz), CenterSource::Recording};
    if (const std::optional<double> hz = file_name_center_hz(path))
        return {*hz, CenterSource::FileName};
    return {};
}

} // namespace velkor
