// Counts the program's heap allocations, for tests that hold a path to allocating nothing.
// Linking allocation_counter.cpp into a test binary replaces the global allocation functions
// of the whole binary; the toolkit allocates through malloc, so only our own containers count.
#pragma once

namespace velkor::test {

// Allocations made through operator new since the program started.
long allocations_so_far();

} // namespace velkor::test
