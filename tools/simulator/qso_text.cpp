// Exchanges built from templates with random calls, names, places and numbers.
#include "qso_text.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "morse/callsign.h"

namespace velkor::simulator {

namespace {

// Fills fixed message templates with words drawn from the tables below to make Morse traffic.
// qso_text passes two calls through exchange and swaps their roles after each transmission;
// calling_text puts a station's CQ in front of stretches of that traffic, and calling_call reads
// the station back out of it. The remaining public functions give single items, such as a locator
// or a misheard call. They draw from the generator the caller passes in, so one draw more or less
// shifts whatever is picked afterwards.
constexpr std::array<std::string_view, 40> kPrefixes = {
    "DL", "DK", "DJ", "G",  "M",  "F",  "I",  "IK", "IZ", "EA", "ON", "PA", "OK", "OM",
    "SP", "HA", "YU", "S5", "9A", "OH", "SM", "LA", "OZ", "K",  "W",  "N",  "AA", "KB",
    "VE", "JA", "VK", "ZL", "UA", "RA", "LZ", "YO", "CT", "EI", "GM", "HB9"};
constexpr std::array<std::string_view, 8> kAbroad = {"EA8", "F",   "I",  "OH0",
                                                     "SV9", "HB0", "TF", "CT3"};
constexpr std::array<std::string_view, 20> kNames = {
    "HANS", "JOHN", "PAOLO", "MARIA", "JOSE", "PIET", "JAN",   "OLE",    "MIKE", "BOB",
    "ANNA", "LUC",  "KARL",  "TONY",  "YURI", "KEN",  "PETER", "GIANNI", "ERIK", "TOM"};
constexpr std::array<std::string_view, 20> kPlaces = {
    "BERLIN", "LONDON", "ROMA",   "MADRID", "PARIS",  "OSLO",   "WIEN",
    "PRAHA",  "TORINO", "BOSTON", "OHIO",   "TOKYO",  "LYON",   "GENT",
    "KRAKOW", "BERN",   "NAPOLI", "DUBLIN", "MUNICH", "SEVILLA"};
constexpr std::array<std::string_view, 10> kRigs = {
    "IC7300", "K3", "FT991", "TS590", "FT817", "KX2", "IC705", "FTDX10", "HOMEBREW", "K4"};
constexpr std::array<std::string_view, 8> kAntennas = {"DIPOLE", "VERTICAL", "YAGI", "EFHW",
                                                       "LOOP",   "GP",       "WIRE", "DELTA"};
constexpr std::array<std::string_view, 6> kWeather = {"SUNNY", "CLOUDY", "RAIN",
                                                      "SNOW",  "WINDY",  "FOG"};
constexpr std::array<std::string_view, 12> kQCodes = {"QSL", "QRZ?", "QRL?", "QSB", "QRM", "QRN",
                                                      "QRS", "QSY",  "QRT",  "QRP", "QTH", "QRU"};

// Models with three digits in a row or a callsign's shape among the plain ones.
constexpr std::array<std::string_view, 12> kRigModels = {
    "TS590SG", "FT991A", "FTDX101D", "K3S",      "IC7300", "KX3",
    "FT817ND", "IC7610", "TS480SAT", "FT1000MP", "K4D",    "IC705"};

// The array size sets the range, so it has to equal the number of entries: a larger size would
// leave empty views at the end that could be drawn. The view points at a string literal and stays
// valid after the call.
template <size_t N>
std::string_view pick(SeededRandom& random, const std::array<std::string_view, N>& list) {
    return list[random.below(N)];
}

char random_letter(SeededRandom& random) {
    return static_cast<char>('A' + random.below(26));
}

// Joins prefix, one digit and one to three letters, then lets is_callsign judge the result. The
// fallback leaves out the drawn digit but keeps the same letters.
std::string plain_callsign(SeededRandom& random) {
    const std::string_view prefix = pick(random, kPrefixes);
    const char digit = static_cast<char>('0' + random.below(10));
    std::string suffix;
    const uint32_t suffix_letters = 1 + random.below(3);
    for (uint32_t i = 0; i < suffix_letters; ++i) suffix += random_letter(random);
    // A prefix ending in a digit, another digit and two letters can spell a grid locator
    // (HB93AO), which is no callsign: the prefix's own digit serves then (HB9AO).
    const std::string call = std::string(prefix) + digit + suffix;
    return is_callsign(call) ? call : std::string(prefix) + suffix;
}

// 5NN is 599 with the nines cut short, so that report turns up in two of the four cases.
std::string report(SeededRandom& random) {
    switch (random.below(4)) {
    case 0:
        return "5NN";
    case 1:
        return "599";
    case 2:
        return "579";
    default:
        return "559";
    }
}

// Numbers run from 1 to 1500 and are padded to at least three digits: 7 becomes "007", 1234 stays
// as it is.
std::string serial(SeededRandom& random) {
    const uint32_t number = 1 + random.below(1500);
    std::string text = std::to_string(number);
    while (text.size() < 3) text.insert(text.begin(), '0');
    return text;
}

// One transmission; `me` is the sender, `you` the station worked.
std::string exchange(SeededRandom& random, const std::string& me, const std::string& you) {
    // Name, place and report are drawn before the template is chosen, even for templates that use
    // none of them. Moving them into the cases would change the texts that a seed gives.
    const std::string name(pick(random, kNames));
    const std::string place(pick(random, kPlaces));
    const std::string rst = report(random);
    switch (random.below(8)) {
    case 0:
        return "CQ CQ CQ DE " + me + " " + me + " K";
    case 1:
        return you + " DE " + me + " GM TNX FER CALL UR RST " + rst + " " + rst + " NAME " + name +
               " " + name + " QTH " + place + " HW? <AR> " + you + " DE " + me + " <KN>";
    case 2:
        return "R R " + you + " DE " + me + " FB OM TNX RPRT = RIG " +
               std::string(pick(random, kRigs)) + " PWR " + std::to_string(5 + random.below(96)) +
               "W ANT " + std::string(pick(random, kAntennas)) + " = WX " +
               std::string(pick(random, kWeather)) + " TEMP " + std::to_string(random.below(30)) +
               "C <BK>";
    case 3:
        return you + " 5NN " + serial(random) + " TU";
    case 4:
        return "TU " + me + " " + std::string(pick(random, kQCodes)) + " " +
               std::string(pick(random, kQCodes));
    case 5:
        return you + " DE " + me + " TNX FER NICE QSO " + name + " 73 ES GL <SK> " + you + " DE " +
               me + " E E";
    case 6:
        return "QRL? CQ TEST " + me + " " + me + " TEST";
    default:
        return you + " " + rst + " " + rst + " BK UR " + std::string(pick(random, kQCodes)) +
               " = OP " + name + " <AR>";
    }
}

} // namespace

std::string random_callsign(SeededRandom& random) {
    // Four of the ten values decorate the call, one value for each form; the other six leave it
    // plain.
    const uint32_t kind = random.below(10);
    std::string call = plain_callsign(random);
    if (kind == 0) return std::string(pick(random, kAbroad)) + "/" + call;
    if (kind == 1) return call + "/P";
    if (kind == 2) return call + "/QRP";
    if (kind == 3) return call + "/M";
    return call;
}

std::string qso_text(SeededRandom& random, size_t length_chars) {
    std::string text;
    std::string me = random_callsign(random);
    std::string you = random_callsign(random);
    // Adds whole transmissions until the limit is reached or passed; the surplus is cut off below.
    // A length of 0 skips the loop and gives an empty text.
    while (text.size() < length_chars) {
        if (!text.empty()) text += ' ';
        text += exchange(random, me, you);
        // The station just worked sends next. When a new partner is drawn after this, it replaces
        // the station that has just sent, so the coming sender is still one the listener has heard
        // named.
        std::swap(me, you);
        // Now and then the band moves on to another pair of stations.
        if (random.below(4) == 0) you = random_callsign(random);
    }
    if (text.size() <= length_chars) return text;
    // The search starts at index length_chars itself, so a word ending exactly at the limit is
    // kept: with a limit of 5, "CQ CQ CQ" has a blank at index 5 and gives "CQ CQ".
    const size_t cut = text.rfind(' ', length_chars);
    // No blank within the limit means the first word alone is too long. It is then returned whole,
    // over the limit: a limit of 1 on "CQ CQ" gives "CQ".
    return text.substr(0, cut == std::string::npos || cut == 0 ? text.find(' ') : cut);
}

std::string calling_text(const std::string& call, SeededRandom& random, size_t length_chars) {
    // Only whole rounds are added, each with at most 160 characters of traffic unless a single
    // word is longer, so the result may overrun length_chars and ends in a blank. The CQ must stay
    // in front, because calling_call takes the word after the first "DE ".
    std::string text;
    while (text.size() < length_chars)
        text += "CQ CQ DE " + call + " " + call + " K " + qso_text(random, 160) + " ";
    return text;
}

std::string random_name(SeededRandom& random) {
    return std::string(pick(random, kNames));
}

std::string random_place(SeededRandom& random) {
    return std::string(pick(random, kPlaces));
}

std::string random_locator(SeededRandom& random) {
    std::string locator;
    // The first pair runs from A to R, the digits from 0 to 9 and the last pair from A to X.
    locator += static_cast<char>('A' + random.below(18));
    locator += static_cast<char>('A' + random.below(18));
    locator += static_cast<char>('0' + random.below(10));
    locator += static_cast<char>('0' + random.below(10));
    locator += static_cast<char>('A' + random.below(24));
    locator += static_cast<char>('A' + random.below(24));
    return locator;
}

std::string random_rig(SeededRandom& random) {
    return std::string(pick(random, kRigModels));
}

std::string beacon_callsign(SeededRandom& random) {
    std::string call = std::string(pick(random, kPrefixes)) + "0";
    const uint32_t letters = 1 + random.below(3);
    for (uint32_t i = 0; i < letters; ++i) call += random_letter(random);
    // The digit 0 after a prefix that ends in a digit can also spell a locator, as in HB90AO; one
    // more letter makes it HB90AOK.
    if (!is_callsign(call)) call += random_letter(random);
    return random.below(3) == 0 ? call + "/B" : call;
}

std::string busted_call(const std::string& call, SeededRandom& random) {
    for (;;) {
        // Each try starts again from the untouched call, so rejected changes never add up and the
        // result differs in exactly one place.
        std::string bust = call;
        const size_t at = random.below(static_cast<uint32_t>(bust.size()));
        const char original = bust[at];
        // A slash is never replaced, which keeps the parts of a portable call apart.
        if (original == '/') continue;
        const bool digit = original >= '0' && original <= '9';
        const char replacement =
            digit ? static_cast<char>('0' + random.below(10)) : random_letter(random);
        // Drawing the same character again would return the call unchanged, so that try is thrown
        // away.
        if (replacement == original) continue;
        bust[at] = replacement;
        if (is_callsign(bust)) return bust;
    }
}

std::string calling_call(std::string_view text) {
    // The text must contain "DE ". In "CQ CQ DE DL1ABC DL1ABC K" it is found at 6, so the call
    // starts at 9 and ends before the blank at 15. With no blank after the call, substr runs to
    // the end of the text.
    const size_t at = text.find("DE ") + 3;
    return std::string(text.substr(at, text.find(' ', at) - at));
}

} // namespace velkor::simulator
