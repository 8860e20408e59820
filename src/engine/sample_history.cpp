// A ring of the last minute of input, for replay and for saving the last minute.
#include "engine/sample_history.h"

#include <algorithm>

namespace velkor {

std::vector<float> SampleHistory::last(size_t wanted) const {
    const size_t n = std::min(wanted, count);
    std::vector<float> out(n);
    const size_t start = (next + ring.size() - n) % ring.size();
    const size_t first_part = std::min(n, ring.size() - start);
    std::copy_n(ring.begin() + static_cast<std::ptrdiff_t>(start), first_part, out.begin());
    std::copy_n(ring.begin(), n - first_part,
                out.begin() + static_cast<std::ptrdiff_t>(first_part));
    return out;
}

} // namespace velkor
