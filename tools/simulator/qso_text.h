// Seeded amateur-radio traffic to key: calls, reports, serial numbers, Q-codes, names, QTHs and
// prosigns, written the way the decoder writes them ("<AR>", "<SK>", "<KN>", and "=" for BT).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "random.h"

namespace velkor::simulator {

// A callsign with a real-looking prefix; sometimes portable ("/P", "/QRP", "/M") or
// operating abroad ("EA8/DL1ABC").
std::string random_callsign(SeededRandom& random);

// Whole QSO exchanges (calls, ragchew, contest) joined by single spaces, upper case,
// cut at a word boundary so the text has at most `length_chars` characters (and at least
// one word). A prosign counts with its brackets, as it is written.
std::string qso_text(SeededRandom& random, size_t length_chars);

// A skimmed station's text: its CQ with its callsign, then a stretch of QSO traffic, over and
// over, so its callsign comes again whenever a skimmer could first have missed it; at least
// `length_chars` long.
std::string calling_text(const std::string& call, SeededRandom& random, size_t length_chars);

// An operator's first name and a town, as sent in a QSO.
std::string random_name(SeededRandom& random);
std::string random_place(SeededRandom& random);

// A six-character grid locator ("JN61FW").
std::string random_locator(SeededRandom& random);

// A radio's model as operators send it ("TS590SG", "K3S", "IC7300"), some of them shaped
// like callsigns.
std::string random_rig(SeededRandom& random);

// A beacon's callsign ("DK0ABC", "OH2B", sometimes ending in "/B").
std::string beacon_callsign(SeededRandom& random);

// The call with one character changed, a letter for another letter or a digit for another
// digit, still shaped like a callsign: what a hurried operator or a noisy ear makes of it.
// `call` must be one (is_callsign).
std::string busted_call(const std::string& call, SeededRandom& random);

// The callsign a calling_text calls CQ with: the word after the first "DE ".
std::string calling_call(std::string_view text);

} // namespace velkor::simulator
