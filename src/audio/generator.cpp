// Keying the stations element by element with soft edges, and the noise under them.
#include "audio/generator.h"

#include <algorithm>
#include <cmath>

#include "base/sample_count.h"
#include "dsp/biquad.h"

namespace velkor {

namespace {

// Each station is a small state machine advanced one sample at a time. render asks every station
// for its next sample, adds them and puts noise on top. A station counts down the current element,
// takes the next one from its queue when the count is used up, and refills the queue from its
// message list when that runs empty. All progress lives in Station and Generator, so the block
// size passed to render does not change the audio.
constexpr float kRampSeconds = 0.005f;
constexpr float kSlowestWpm = 3.0f;
constexpr Element kWordGap{false, 7};

void append_elements(Station& station, std::string_view text) {
    const std::vector<Element> elements = encode_text(text);
    station.elements.insert(station.elements.end(), elements.begin(), elements.end());
    station.elements.push_back(kWordGap);
}

// Needs a non-empty message list, which take_next_element checks first, since the modulo would
// otherwise divide by zero. The index keeps counting up and the modulo makes the list repeat.
void take_next_message(Station& station) {
    const std::string& text = station.messages[station.message_index % station.messages.size()];
    ++station.message_index;
    station.sending_text = text + " ";
    append_elements(station, text);
}

// The current sample is the first of the new element.
void take_next_element(Station& station, float sample_rate) {
    if (station.elements.empty()) {
        if (station.messages.empty()) {
            // Nothing is left to send. samples_left stays 0, so the next sample looks again and
            // newly enqueued text starts without delay, while the envelope still fades out
            // normally.
            station.sending_text.clear();
            station.key_down = false;
            return;
        }
        take_next_message(station);
    }
    const Element element = station.elements.front();
    station.elements.pop_front();
    station.key_down = element.key_down;
    // The floor on the speed keeps a zero or negative wpm from giving an endless or negative
    // length. At 11025 Hz and 22 wpm one unit is about 601 samples.
    const float unit_samples = 1.2f * sample_rate / std::max(station.wpm, kSlowestWpm);
    const uint32_t length =
        to_sample_count<uint32_t>(static_cast<float>(element.units) * unit_samples);
    // One less because the sample being made already belongs to this element: a length of 601
    // leaves 600. An element of length 0 still takes up this one sample.
    station.samples_left = length > 0 ? length - 1 : 0;
}

float station_sample(Station& station, float sample_rate) {
    if (station.samples_left > 0)
        --station.samples_left;
    else
        take_next_element(station, sample_rate);
    const float step = 1.0f / (kRampSeconds * sample_rate);
    // The envelope moves linearly by one step per sample, at 48000 Hz by 1/240. If the key changes
    // before the ramp is finished, it turns round from where it stands, so the level never jumps.
    station.envelope = station.key_down ? std::min(station.envelope + step, 1.0f)
                                        : std::max(station.envelope - step, 0.0f);
    // The phase runs on through key-up, so keying never restarts the sine.
    station.phase += station.tone_hz * kTwoPi / sample_rate;
    if (station.phase > kTwoPi) station.phase -= kTwoPi;
    // Bends the linear ramp into a raised cosine that is flat at both ends: envelope 0 gives 0,
    // 0.5 gives 0.5 and 1 gives 1.
    const float shaped = 0.5f - 0.5f * std::cos(station.envelope * kPi);
    return std::sin(station.phase) * shaped * station.amplitude;
}

float uniform_noise(Xorshift32& random) {
    return static_cast<float>(random.next()) / 4294967296.0f * 2.0f - 1.0f;
}

// The sum of three uniform values: roughly Gaussian, standard deviation about 0.58.
float noise_sample(Xorshift32& random) {
    const float w1 = uniform_noise(random);
    const float w2 = uniform_noise(random);
    const float w3 = uniform_noise(random);
    // Each uniform value has variance 1/3, so the sum has variance 1 and the factor is itself the
    // deviation. The peak is ±1.74.
    return (w1 + w2 + w3) * 0.58f;
}

Station make_station(float tone_hz, float wpm, float amplitude, std::vector<std::string> messages) {
    Station station;
    station.messages = std::move(messages);
    station.tone_hz = tone_hz;
    station.wpm = wpm;
    station.amplitude = amplitude;
    return station;
}

} // namespace

void render(Generator& generator, size_t n, float sample_rate, std::vector<float>& out) {
    const size_t start = out.size();
    out.resize(start + n);
    for (size_t i = start; i < out.size(); ++i) {
        float stations_sum = 0.0f;
        for (Station& station : generator.stations)
            stations_sum += station_sample(station, sample_rate);
        out[i] = noise_sample(generator.noise_random) * generator.noise_level + stations_sum;
    }
}

// Adds to whatever is still being keyed. sending_text therefore collects several texts until the
// queue runs dry and take_next_element clears it.
void enqueue_text(Station& station, std::string_view text) {
    append_elements(station, text);
    station.sending_text.append(text);
    station.sending_text.push_back(' ');
}

bool station_is_keying(const Station& station) {
    // Both tests are needed: the last element has already left the queue while its samples are
    // still being counted down.
    return !station.elements.empty() || station.samples_left > 0;
}

Generator make_demo_generator() {
    Generator generator;
    generator.noise_level = 0.05f;
    generator.noise_random.state = 12345;
    // The amplitudes add up to 0.60 and the noise peaks near 0.09, so the mix stays below full
    // scale without a limiter.
    generator.stations = {
        make_station(700.0f, 22.0f, 0.30f,
                     {"CQ CQ CQ DE IZ0XYZ IZ0XYZ PSE K",
                      "IZ0XYZ DE DL0ABC = GM OM TNX FER CALL UR RST 599 599 = NAME HANS QTH "
                      "BERLIN = HW? <AR> IZ0XYZ DE DL0ABC <KN>",
                      "DL0ABC DE IZ0XYZ = R R TNX HANS UR RST 579 = NAME MARCO QTH ROMA = RIG "
                      "100W ANT DIPOLE = 73 <SK>"}),
        make_station(1040.0f, 28.0f, 0.12f, {"CQ TEST F5AAA F5AAA TEST", "TU 5NN 14"}),
        make_station(1420.0f, 16.0f, 0.08f, {"VVV VVV DE OK1ZZ BEACON"}),
        make_station(460.0f, 25.0f, 0.10f, {"QRL? DE EA3QQ", "CQ DX DE EA3QQ K"}),
    };
    return generator;
}

Generator make_practice_generator(float tone_hz, float wpm) {
    Generator generator;
    generator.noise_level = 0.01f;
    generator.noise_random.state = 999;
    generator.is_practice = true;
    // With no messages the station never refills itself and falls silent after the enqueued text.
    generator.stations = {make_station(tone_hz, wpm, 0.35f, {})};
    return generator;
}

} // namespace velkor
