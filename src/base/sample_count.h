// Real-valued sample counts to whole ones, safe for any input.
#pragma once

#include <limits>
#include <type_traits>

namespace velkor {

// Truncates; negative and NaN give 0 and values too large for `Count` saturate.
template <typename Count, typename Real> Count to_sample_count(Real value) {
    static_assert(std::is_unsigned_v<Count> && std::is_floating_point_v<Real>);
    // 2^digits, exactly representable, so the comparison below is exact.
    constexpr Real kLimit = static_cast<Real>(2) *
                            static_cast<Real>(Count{1} << (std::numeric_limits<Count>::digits - 1));
    if (!(value > static_cast<Real>(0))) return 0;
    if (value >= kLimit) return std::numeric_limits<Count>::max();
    return static_cast<Count>(value);
}

} // namespace velkor
