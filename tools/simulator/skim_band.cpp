// Twenty stations calling CQ and working each other across 300 to 2800 Hz.
#include "skim_band.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "qso_text.h"
#include "random.h"

namespace velkor::simulator {

// Builds two kinds of test band as lists of station setups. skim_band gives each station one long
// text and a time limit, while spot_band scripts whole conversations and records who was really on
// the air. For the latter, each tone gets a Slot that carries its own clock, and a script function
// calls send until a transmission no longer fits. The slots share one SpotBand and one generator
// and are filled one after another, so an extra draw in one changes those that follow.
BandSetup skim_band(double duration_s, float snr_db, float sample_rate, uint32_t seed) {
    SeededRandom random(seed);
    BandSetup band;
    band.snr_db = snr_db;
    band.sample_rate = sample_rate;
    band.duration_s = duration_s;
    band.noise_seed = random.fork();
    constexpr size_t kSpread = kSkimBandStations - 1; // one tone is shared by the close pair
    for (size_t i = 0; i < kSkimBandStations; ++i) {
        StationSetup station;
        const size_t slot = i < kSpread ? i : 5;
        // The first 19 stations stand about 139 Hz apart. The last one takes slot 5, at about 994
        // Hz, and is moved up from there below.
        station.frequency_hz = 300.0f + 2500.0f * static_cast<float>(slot) / (kSpread - 1);
        // Multiplying by 7 modulo 19 visits each speed step once over the first 19 stations, so
        // neighbours in tone differ clearly in speed: stations 0, 1 and 2 get 14, about 22 and
        // about 30 wpm.
        station.keying.wpm = 14.0f + 21.0f * static_cast<float>((i * 7) % kSpread) / (kSpread - 1);
        station.level_db = static_cast<float>(random.uniform(0.0, 6.0));
        station.start_s = random.uniform(0.0, 5.0);
        station.max_seconds = duration_s - station.start_s - 2.0;
        station.seed = random.fork();
        // Some come on the air late, some leave early.
        if (i % 6 == 2) station.start_s = duration_s / 3.0;
        if (i % 6 == 4) station.max_seconds = duration_s * 2.0 / 3.0;
        if (i == kSpread) {
            // 40 Hz above station 5, coming on while it is still sending and staying after
            // it has gone; 6 dB weaker, so it shows as station 5's neighbour, not a peak.
            station.frequency_hz += 40.0f;
            // Station 5 is already in the list, since the close partner is built last; its level
            // and time limit are overwritten there. In a band of 100 s it may send for 50 s from a
            // start within the first 5 s, and its partner comes on at 40 s.
            band.stations[5].level_db = 6.0f;
            station.level_db = 0.0f;
            band.stations[5].max_seconds = duration_s * 0.5;
            station.start_s = duration_s * 0.4;
        }
        // The start may have moved since the limit was set, so the limit is cut again to leave 2 s
        // at the end. In a band of 300 s, a station starting at 100 s gets at most 198 s.
        station.max_seconds = std::min(station.max_seconds, duration_s - station.start_s - 2.0);
        // At five letters to a word, a station sends about wpm / 12 characters a second. This asks
        // for some twelve times as many, so the time limit is reached before the text runs out.
        const auto chars = static_cast<size_t>(station.max_seconds * station.keying.wpm + 200.0);
        station.text = calling_text(random_callsign(random), random, chars);
        band.stations.push_back(station);
    }
    return band;
}

} // namespace velkor::simulator

namespace velkor::simulator {

namespace {

// The tones run from 350 to 350 + 15 * 160 = 2750 Hz. Stations answering up to 10 Hz off their
// slot's tone still keep at least 140 Hz from those of the next slot.
constexpr size_t kSpotSlots = 16;
constexpr float kLowestSlotHz = 350.0f;
constexpr float kSlotSpacingHz = 160.0f;
constexpr double kWeakestSnrDb = 3.0;
constexpr double kStrongestSnrDb = 24.0;
// Stations answering a call are seldom exactly on its tone.
constexpr double kAnswerOffsetHz = 10.0;

enum class SlotKind : uint8_t { Contest, Ragchew, Beacon };

// A station keeps its call, tone, level and speed over all its transmissions. on_air is an index
// and not a pointer because the list it refers to grows and may move in memory.
struct Operator {
    std::string call;
    float frequency_hz = 0.0f;
    float snr_db = 0.0f;
    Keying keying;
    SpotType type = SpotType::Dx;
    std::optional<size_t> on_air; // its entry, once it has sent
};

// One frequency's traffic, one transmission after the other until the band's end.
class Slot {
public:
    // Keeps references to the band and the generator, so both must outlive the slot. now_ is the
    // time at which the next transmission starts.
    Slot(SpotBand& band, SeededRandom& random, float frequency_hz, double start_s, double end_s)
        : band_(band), random_(random), frequency_hz_(frequency_hz), now_(start_s), end_(end_s) {}

    // Only draws the station's properties; it enters the on_air list with its first transmission
    // that fits. One that never gets to send therefore leaves no trace in the truth.
    Operator station(std::string call, SpotType type, float wpm_low, float wpm_high,
                     double offset_hz = 0.0) {
        Operator op;
        op.call = std::move(call);
        op.type = type;
        op.frequency_hz =
            frequency_hz_ + static_cast<float>(random_.uniform(-offset_hz, offset_hz));
        op.snr_db = static_cast<float>(random_.uniform(kWeakestSnrDb, kStrongestSnrDb));
        op.keying.wpm = static_cast<float>(random_.uniform(wpm_low, wpm_high));
        return op;
    }

    // Keys one transmission; false, sending nothing, when it would not end before the band.
    bool send(Operator& op, const std::string& text) {
        StationSetup setup;
        setup.text = text;
        setup.keying = op.keying;
        setup.frequency_hz = op.frequency_hz;
        // The SNR can serve as the level because spot_band sets the band's own snr_db to 0.
        setup.level_db = op.snr_db;
        setup.start_s = now_;
        setup.seed = random_.fork();
        SeededRandom keyer_random(setup.seed); // as simulate_band will key it
        const double length = key_text(text, setup.keying, keyer_random).duration_s;
        // Checked before anything is recorded, so a transmission that does not fit changes neither
        // the lists nor the clock; only the seed has been drawn.
        if (now_ + length > end_) return false;
        if (!op.on_air) {
            op.on_air = band_.on_air.size();
            band_.on_air.push_back({op.call, op.frequency_hz, op.snr_db, now_, now_, op.type});
        }
        // Moved on with each transmission, so in the end it holds the end of the last one, while
        // start_s stays at the first.
        band_.on_air[*op.on_air].end_s = now_ + length;
        band_.band.stations.push_back(std::move(setup));
        // The pause of 0.4 to 1.2 s also keeps transmissions in one slot from overlapping.
        now_ += length + random_.uniform(0.4, 1.2);
        return true;
    }

    void wait(double seconds) { now_ += seconds; }

    // Records the altered call as a bust, so that a spot of it can be told from a real station,
    // and returns a copy for the text.
    std::string bust(const std::string& call) {
        band_.busts.push_back(busted_call(call, random_));
        return band_.busts.back();
    }

    SeededRandom& random() { return random_; }

private:
    SpotBand& band_;
    SeededRandom& random_;
    float frequency_hz_;
    double now_;
    double end_;
};

// A station's call that the receiver can take for one: "N6B/QRP" reads as "QRP", no call.
std::string station_call(SeededRandom& random) {
    for (;;)
        if (std::string call = random_callsign(random); is_callsign(call)) return call;
}

std::string serial_text(uint32_t number) {
    std::string text = std::to_string(number);
    while (text.size() < 3) text.insert(text.begin(), '0');
    return text;
}

// A contest station calling CQ and working whoever answers: call, report and serial number.
void contest_slot(Slot& slot) {
    SeededRandom& random = slot.random();
    // The runner is created once and keeps the frequency until the end, while each answer below
    // comes from a newly drawn station.
    Operator runner = slot.station(station_call(random), SpotType::Cq, 24.0f, 32.0f);
    const std::string& me = runner.call;
    uint32_t serial = 1 + random.below(300);
    // The only way out is a send that no longer fits. Each successful one moves the clock on, so
    // the loop ends, and a conversation may break off at any point.
    for (;;) {
        const uint32_t style = random.below(3);
        const std::string cq = style == 0   ? "CQ TEST " + me + " " + me + " TEST"
                               : style == 1 ? "CQ " + me + " " + me + " TEST"
                                            : "TEST " + me + " " + me;
        if (!slot.send(runner, cq)) return;
        if (random.below(4) == 0) continue; // nobody answered
        Operator caller =
            slot.station(station_call(random), SpotType::Dx, 20.0f, 32.0f, kAnswerOffsetHz);
        const std::string& you = caller.call;
        if (!slot.send(caller, random.below(2) == 0 ? you : you + " " + you)) return;
        // Counted up once for each caller and before a possible bust, so the corrected report
        // repeats the same number.
        const std::string number = serial_text(serial++);
        if (random.below(5) == 0) {
            // The runner got it wrong; the caller sends it again.
            if (!slot.send(runner, slot.bust(you) + " 5NN " + number)) return;
            if (!slot.send(caller, "DE " + you + " " + you)) return;
        }
        if (!slot.send(runner, you + " 5NN " + number)) return;
        // The caller's number is drawn at random, as its earlier contacts are not simulated.
        const std::string reply =
            (random.below(2) == 0 ? "TU 5NN " : "R 5NN ") + serial_text(1 + random.below(1500));
        if (!slot.send(caller, reply)) return;
        if (!slot.send(runner, random.below(2) == 0 ? "TU " + me + " TEST" : "TU")) return;
    }
}

// A CQ answered by a longer exchange: reports, names, places, locators, rigs, antennas.
void ragchew_slot(Slot& slot) {
    SeededRandom& random = slot.random();
    Operator caller = slot.station(station_call(random), SpotType::Cq, 16.0f, 26.0f);
    caller.keying.style = KeyingStyle::Hand;
    caller.keying.jitter = 0.05f;
    const std::string& me = caller.call;
    for (;;) {
        if (!slot.send(caller, "CQ CQ CQ DE " + me + " " + me + " K")) return;
        // One CQ in three stays unanswered and is sent again.
        if (random.below(3) == 0) continue;
        Operator other =
            slot.station(station_call(random), SpotType::Dx, 16.0f, 26.0f, kAnswerOffsetHz);
        other.keying.style = KeyingStyle::Hand;
        other.keying.jitter = 0.05f;
        const std::string& you = other.call;
        if (!slot.send(other, me + " DE " + you + " " + you + " K")) return;
        // In one of five exchanges the greeting carries a busted call, but the same transmission
        // closes with the right one, so both can be read from it.
        const std::string greeting = random.below(5) == 0 ? slot.bust(you) : you;
        if (!slot.send(caller, greeting + " DE " + me + " GM TNX FER CALL UR RST 579 579 NAME " +
                                   random_name(random) + " QTH " + random_place(random) + " LOC " +
                                   random_locator(random) + " HW? <AR> " + you + " DE " + me +
                                   " <KN>"))
            return;
        if (!slot.send(other, "R R " + me + " DE " + you + " FB UR 599 599 LOC " +
                                  random_locator(random) + " = RIG " + random_rig(random) +
                                  " PWR 100W = HW? <AR> " + me + " DE " + you + " <KN>"))
            return;
        if (!slot.send(caller, you + " DE " + me + " FB RIG " + random_rig(random) +
                                   " ES ANT YAGI = TNX QSO 73 <SK> " + you + " DE " + me + " E E"))
            return;
        if (!slot.send(other, "TU 73 <SK> E E")) return;
    }
}

void beacon_slot(Slot& slot) {
    SeededRandom& random = slot.random();
    Operator beacon = slot.station(beacon_callsign(random), SpotType::Beacon, 16.0f, 22.0f);
    const std::string& me = beacon.call;
    const std::string locator = random_locator(random);
    // Form and locator are chosen once, before the loop, so the beacon repeats the same text each
    // time. The pause in the loop comes on top of the short one that send adds.
    const std::string text = random.below(2) == 0
                                 ? "VVV VVV VVV DE " + me + " " + me + " LOC " + locator
                                 : "VVV VVV DE " + me + " BEACON " + locator;
    while (slot.send(beacon, text)) slot.wait(random.uniform(4.0, 12.0));
}

} // namespace

// Hands out the kinds, shuffles them over the tones and then runs each slot's script to its end.
// The setups are therefore ordered by slot and not by start time.
SpotBand spot_band(double duration_s, float sample_rate, uint32_t seed) {
    SeededRandom random(seed);
    SpotBand spots;
    spots.band.snr_db = 0.0f; // each station's level is its SNR
    spots.band.sample_rate = sample_rate;
    spots.band.duration_s = duration_s;
    spots.band.noise_seed = random.fork();
    // Gives 2 beacons, 7 contest slots and 7 ragchews, whatever the seed; only their places vary.
    std::array<SlotKind, kSpotSlots> kinds{};
    for (size_t i = 0; i < kSpotSlots; ++i)
        kinds[i] = i < 2 ? SlotKind::Beacon : i % 2 == 0 ? SlotKind::Contest : SlotKind::Ragchew;
    // A Fisher-Yates shuffle: each position swaps with itself or an earlier one. std::shuffle may
    // give a different order from one standard library to another.
    for (size_t i = kSpotSlots - 1; i > 0; --i)
        std::swap(kinds[i], kinds[random.below(static_cast<uint32_t>(i + 1))]);
    for (size_t i = 0; i < kSpotSlots; ++i) {
        const float frequency = kLowestSlotHz + kSlotSpacingHz * static_cast<float>(i);
        // Some slots come to life only later in the recording.
        const double start = random.below(4) == 0
                                 ? random.uniform(duration_s / 4.0, duration_s / 2.0)
                                 : random.uniform(0.0, 20.0);
        // Transmissions must end a second before the recording does.
        Slot slot(spots, random, frequency, start, duration_s - 1.0);
        switch (kinds[i]) {
        case SlotKind::Contest:
            contest_slot(slot);
            break;
        case SlotKind::Ragchew:
            ragchew_slot(slot);
            break;
        case SlotKind::Beacon:
            beacon_slot(slot);
            break;
        }
    }
    return spots;
}

} // namespace velkor::simulator
