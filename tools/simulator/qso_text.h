// Seeded amateur-radio traffic to key: calls, reports, serial numbers, Q-codes, names, QTHs and
// prosigns, written the way the decoder writes them ("<AR>", "<SK>", "<KN>", and "=" for BT).
#pragma once

#include <cstddef>
#include <string>

#include "random.h"

namespace velkor::sim {

// A callsign with a real-looking prefix; sometimes portable ("/P", "/QRP", "/M") or
// operating abroad ("EA8/DL1ABC").
std::string random_callsign(SimRandom& random);

// Whole QSO exchanges (calls, ragchew, contest) joined by single spaces, upper case,
// cut at a word boundary so the text has at most `length_chars` characters (and at least
// one word). A prosign counts with its brackets, as it is written.
std::string qso_text(SimRandom& random, size_t length_chars);

} // namespace velkor::sim
