#include "geometry/Objective.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdlib>

#include "geometry/Diagnostics.h"
#include "geometry/Parameters.h"
#include "geometry/Transform.h"

namespace geometry {
namespace {

// ---- Division through the reciprocal -------------------------------------------------------
// A division costs as much as a dozen multiplications, and four of them per pair bound the
// objective. For a divisor b within 2^-100 .. 2^100 and a dividend a whose quotient neither
// overflows nor falls below about 2^-860, a / b correctly rounded is also what q + r y gives,
// rounded once, where y is the correctly rounded 1 / b, q = a y and r = a - b q is formed exactly
// by a fused multiply-add (Markstein's theorem). The divisors are checked once per call. The
// dividends need no check here: each quotient of the mapping is added to or subtracted from 0.5
// next, which absorbs any quotient below 2^-60 whatever its last bit, and an overflow makes the
// sum infinite or NaN: such a sum is computed again with true division.
constexpr double SmallDivisor = 0x1p-100, LargeDivisor = 0x1p100;

inline bool DivisorInRange(double b) {
    const double m = std::fabs(b);
    return m >= SmallDivisor && m <= LargeDivisor;  // false for NaN and infinity
}

// Divides by a per-call constant through its reciprocal.
struct ByReciprocal {
    double divisor, reciprocal;
    [[gnu::always_inline]] double operator()(double a, double) const {
        const double q = a * reciprocal;
        const double r = __builtin_fma(-q, divisor, a);
        return __builtin_fma(r, reciprocal, q);
    }
};

// ---- Stages --------------------------------------------------------------------------------
// Where in the red-to-blue road a parameter first acts: stages 0 (red scale) to 6 (blue scale).
constexpr int FirstStageOf(int entry) {
    switch (entry) {
    case RScaleH: case RScaleV: return 0;
    case RSkewH: case RSkewV: return 1;
    case RRotate: return 2;
    case OffsetV: case OffsetH: return 3;
    case BRotate: return 4;
    case BSkewH: case BSkewV: return 5;
    default: return 6;  // BScaleH, BScaleV
    }
}

// Carries a red point through stages [from, to).
template <typename Skew, typename ScaleX, typename ScaleY>
inline __attribute__((always_inline)) void Stages(const TransformTerms& t, int from, int to, double& x, double& y,
                                                  Skew skew, ScaleX sx, ScaleY sy) {
    if (from <= 0 && to > 0) stage::RedScale(t, x, y);
    if (from <= 1 && to > 1) stage::RedSkew(t, x, y);
    if (from <= 2 && to > 2) stage::RedRotation(t, x, y);
    if (from <= 3 && to > 3) stage::Offset(t, x, y);
    if (from <= 4 && to > 4) stage::BlueRotation(t, x, y);
    if (from <= 5 && to > 5) stage::BlueSkew(t, x, y, skew);
    if (from <= 6 && to > 6) {
        x = stage::BlueScaleX(t, x, sx);
        y = stage::BlueScaleY(t, y, sy);
    }
}

}  // namespace

// What focus() keeps: the points carried up to the first stage of the focused coordinate, and
// for a blue scale alone, the finished other coordinate's squared difference.
struct Objective::Focus {
    std::array<double, ParameterCount> base{};  // the full vector focused
    TransformTerms terms{};                     // and its terms
    int entryA = -1;                            // the entry the focused coordinate sets
    int first = 0;                              // the first stage they act in
    int part = 0;                               // 1: only x changes (B Scale H), 2: only y, 0: both
    bool valid = false;
    std::vector<double> x, y, rest;             // per pair
};

namespace {

// The sum over pairs, in pair order, of each squared distance: pairs carried from stage First
// (their points in px, py), or for Part 1 / 2 only x / y carried through the last stage with the
// other squared difference in `rest`. Computed in blocks that the compiler vectorises (the
// additions stay one chain, in order); with Fast, the divisions go through their reciprocals.
template <bool Fast, int First, int Part>
inline __attribute__((always_inline)) double SumFrom(const TransformTerms& t, const double* px, const double* py,
                                                     const double* rest, const double* bx, const double* by,
                                                     std::size_t count, double bound) {
    constexpr std::size_t Block = 32;
    auto term = [&](std::size_t i, auto skew, auto sx, auto sy) {
        double x = px[i], y = py[i];
        if constexpr (Part == 1) {
            x = stage::BlueScaleX(t, x, sx);
            const double dx = bx[i] - x;
            return dx * dx + rest[i];
        } else if constexpr (Part == 2) {
            y = stage::BlueScaleY(t, y, sy);
            const double dy = by[i] - y;
            return rest[i] + dy * dy;
        } else {
            Stages(t, First, 7, x, y, skew, sx, sy);
            const double dx = bx[i] - x;
            const double dy = by[i] - y;
            return dx * dx + dy * dy;
        }
    };
    auto exact = [&](std::size_t i) { return term(i, ExactDivision{}, ExactDivision{}, ExactDivision{}); };
    const double D = 1 - t.kBH * t.kBV;
    const double rD = 1 / D, rBH = 1 / t.sBH, rBV = 1 / t.sBV;
    double sum = 0.0;
    std::size_t i0 = 0;
    for (; i0 + Block <= count; i0 += Block) {
        double terms[Block];
        if constexpr (Fast) {
            for (std::size_t j = 0; j < Block; ++j)
                terms[j] = term(i0 + j, ByReciprocal{D, rD}, ByReciprocal{t.sBH, rBH}, ByReciprocal{t.sBV, rBV});
        } else {
            for (std::size_t j = 0; j < Block; ++j) terms[j] = exact(i0 + j);
        }
        for (std::size_t j = 0; j < Block; ++j) sum += terms[j];
        // The terms are never negative, so the sum only grows: past the bound it stays past it.
        // (An infinite bound asks for the whole sum, NaN from a later term included.)
        if (sum >= bound && bound <= std::numeric_limits<double>::max()) return sum;
    }
    for (; i0 < count; ++i0) sum += exact(i0);
    return sum;
}

// Carries every red point through the stages before `First` for focus(), with true division,
// and for Part 1 / 2 keeps the finished other coordinate's squared difference.
template <int First, int Part>
inline __attribute__((always_inline)) void Prepare(const TransformTerms& t, const double* rx, const double* ry,
                                                   const double* bx, const double* by, double* px, double* py,
                                                   double* rest, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        double x = rx[i], y = ry[i];
        Stages(t, 0, First, x, y, ExactDivision{}, ExactDivision{}, ExactDivision{});
        px[i] = x;
        py[i] = y;
        if constexpr (Part == 1) {
            const double dy = by[i] - stage::BlueScaleY(t, y);
            rest[i] = dy * dy;
        } else if constexpr (Part == 2) {
            const double dx = bx[i] - stage::BlueScaleX(t, x);
            rest[i] = dx * dx;
        }
    }
}

inline __attribute__((always_inline)) void PrepareAt(const TransformTerms& t, int first, int part, const double* rx,
                                                     const double* ry, const double* bx, const double* by, double* px,
                                                     double* py, double* rest, std::size_t count) {
    if (part == 1) return Prepare<6, 1>(t, rx, ry, bx, by, px, py, rest, count);
    if (part == 2) return Prepare<6, 2>(t, rx, ry, bx, by, px, py, rest, count);
    switch (first) {
    case 1: return Prepare<1, 0>(t, rx, ry, bx, by, px, py, rest, count);
    case 2: return Prepare<2, 0>(t, rx, ry, bx, by, px, py, rest, count);
    case 3: return Prepare<3, 0>(t, rx, ry, bx, by, px, py, rest, count);
    case 4: return Prepare<4, 0>(t, rx, ry, bx, by, px, py, rest, count);
    case 5: return Prepare<5, 0>(t, rx, ry, bx, by, px, py, rest, count);
    case 6: return Prepare<6, 0>(t, rx, ry, bx, by, px, py, rest, count);
    default: return Prepare<0, 0>(t, rx, ry, bx, by, px, py, rest, count);
    }
}

template <bool Fast>
inline __attribute__((always_inline)) double SumAt(const TransformTerms& t, int first, int part, const double* px,
                                                   const double* py, const double* rest, const double* bx,
                                                   const double* by, std::size_t count, double bound) {
    if (part == 1) return SumFrom<Fast, 6, 1>(t, px, py, rest, bx, by, count, bound);
    if (part == 2) return SumFrom<Fast, 6, 2>(t, px, py, rest, bx, by, count, bound);
    switch (first) {
    case 1: return SumFrom<Fast, 1, 0>(t, px, py, rest, bx, by, count, bound);
    case 2: return SumFrom<Fast, 2, 0>(t, px, py, rest, bx, by, count, bound);
    case 3: return SumFrom<Fast, 3, 0>(t, px, py, rest, bx, by, count, bound);
    case 4: return SumFrom<Fast, 4, 0>(t, px, py, rest, bx, by, count, bound);
    case 5: return SumFrom<Fast, 5, 0>(t, px, py, rest, bx, by, count, bound);
    case 6: return SumFrom<Fast, 6, 0>(t, px, py, rest, bx, by, count, bound);
    default: return SumFrom<Fast, 0, 0>(t, px, py, rest, bx, by, count, bound);
    }
}

// The same with the divisions of the skew and scale stages taken through their reciprocals,
// where the processor has fused multiply-add and the divisors allow it.
__attribute__((target("avx512f,avx512dq,avx512vl,fma"))) double SumAvx512(const TransformTerms& t, int first, int part,
                                                                         const double* px, const double* py,
                                                                         const double* rest, const double* bx,
                                                                         const double* by, std::size_t count, double bound) {
    return SumAt<true>(t, first, part, px, py, rest, bx, by, count, bound);
}
__attribute__((target("avx512f,avx512dq,avx512vl,fma"))) double SumAvx512Exact(const TransformTerms& t, int first,
                                                                              int part, const double* px,
                                                                              const double* py, const double* rest,
                                                                              const double* bx, const double* by,
                                                                              std::size_t count, double bound) {
    return SumAt<false>(t, first, part, px, py, rest, bx, by, count, bound);
}
__attribute__((target("avx512f,avx512dq,avx512vl"))) void PrepareAvx512(const TransformTerms& t, int first, int part,
                                                                         const double* rx, const double* ry,
                                                                         const double* bx, const double* by,
                                                                         double* px, double* py, double* rest,
                                                                         std::size_t count) {
    PrepareAt(t, first, part, rx, ry, bx, by, px, py, rest, count);
}
__attribute__((target("avx2"))) void PrepareAvx2(const TransformTerms& t, int first, int part, const double* rx,
                                                const double* ry, const double* bx, const double* by, double* px,
                                                double* py, double* rest, std::size_t count) {
    PrepareAt(t, first, part, rx, ry, bx, by, px, py, rest, count);
}
__attribute__((target("avx2"))) double SumAvx2Exact(const TransformTerms& t, int first, int part, const double* px,
                                                   const double* py, const double* rest, const double* bx,
                                                   const double* by, std::size_t count, double bound) {
    return SumAt<false>(t, first, part, px, py, rest, bx, by, count, bound);
}
__attribute__((target("avx2,fma"))) double SumAvx2(const TransformTerms& t, int first, int part, const double* px,
                                                  const double* py, const double* rest, const double* bx,
                                                  const double* by, std::size_t count, double bound) {
    return SumAt<true>(t, first, part, px, py, rest, bx, by, count, bound);
}
double SumPlain(const TransformTerms& t, int first, int part, const double* px, const double* py, const double* rest,
                const double* bx, const double* by, std::size_t count, double bound) {
    return SumAt<false>(t, first, part, px, py, rest, bx, by, count, bound);
}

void PreparePlain(const TransformTerms& t, int first, int part, const double* rx, const double* ry, const double* bx,
                  const double* by, double* px, double* py, double* rest, std::size_t count) {
    PrepareAt(t, first, part, rx, ry, bx, by, px, py, rest, count);
}

using SumFunction = double (*)(const TransformTerms&, int, int, const double*, const double*, const double*,
                               const double*, const double*, std::size_t, double);
using PrepareFunction = void (*)(const TransformTerms&, int, int, const double*, const double*, const double*,
                                 const double*, double*, double*, double*, std::size_t);

// The variants this processor runs best: with and without division through reciprocals.
struct Kernels {
    SumFunction fast, exact;
    PrepareFunction prepare;
};

const Kernels& Best() {
    static const Kernels best = []() -> Kernels {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma"))
            return {&SumAvx512, &SumAvx512Exact, &PrepareAvx512};
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            return {&SumAvx2, &SumAvx2Exact, &PrepareAvx2};
        if (__builtin_cpu_supports("avx2")) return {&SumAvx2Exact, &SumAvx2Exact, &PrepareAvx2};
        return {&SumPlain, &SumPlain, &PreparePlain};
    }();
    return best;
}

// The sum with divisions through reciprocals where that gives the same bits (see above), else
// with true division from the red points themselves. A sum that reaches `bound` may stop there.
double Sum(const TransformTerms& t, int first, int part, const double* px, const double* py, const double* rest,
           const AlignmentPairs& pairs, std::size_t count, double bound) {
    const double D = 1 - t.kBH * t.kBV;
    const bool divisorsInRange = DivisorInRange(D) && DivisorInRange(t.sBH) && DivisorInRange(t.sBV);
    const double* bx = pairs.blueX.data();
    const double* by = pairs.blueY.data();
    if (divisorsInRange) {
        const double sum = Best().fast(t, first, part, px, py, rest, bx, by, count, bound);
        if (sum <= std::numeric_limits<double>::max()) return sum;  // else an overflow somewhere
    }
    return Best().exact(t, 0, 0, pairs.redX.data(), pairs.redY.data(), nullptr, bx, by, count, bound);
}

}  // namespace

Objective::Objective(AlignmentPairs pairs) : pairs_(pairs), focus_(std::make_unique<Focus>()) {}
Objective::~Objective() = default;
Objective::Objective(Objective&&) noexcept = default;

double Objective::SumOfTerms(const double* fullVector, std::size_t count, double bound) const {
    const Focus& f = *focus_;
    if (f.valid && count == pairs_.size()) {
        // The focused vector but for the focused entry: its terms but one, and the kept stage.
        bool same = true;
        for (int i = 0; i < ParameterCount && same; ++i)
            same = i == f.entryA || std::memcmp(&fullVector[i], &f.base[i], sizeof(double)) == 0;
        if (same) {
            TransformTerms t = f.terms;
            t.update(fullVector, f.entryA);
            return Sum(t, f.first, f.part, f.x.data(), f.y.data(), f.rest.data(), pairs_, count, bound);
        }
    }
    return Sum(TransformTerms::From(fullVector), 0, 0, pairs_.redX.data(), pairs_.redY.data(), nullptr, pairs_, count,
               bound);
}

void Objective::focus(std::span<const double> base, std::size_t k, int level) const {
    Focus& f = *focus_;
    f.valid = false;
    // Only the full fit has pairs enough to be worth it, and only full vectors are focused.
    if (level != 2 || base.size() != ParameterCount || k >= ParameterCount || pairs_.size() < 16) return;
    std::copy(base.begin(), base.end(), f.base.begin());
    f.entryA = static_cast<int>(k);
    f.first = FirstStageOf(f.entryA);
    f.part = k == BScaleH ? 1 : k == BScaleV ? 2 : 0;
    f.terms = TransformTerms::From(f.base.data());
    const TransformTerms& t = f.terms;
    const std::size_t n = pairs_.size();
    f.x.resize(n);
    f.y.resize(n);
    f.rest.resize(n);
    Best().prepare(t, f.first, f.part, pairs_.redX.data(), pairs_.redY.data(), pairs_.blueX.data(),
                   pairs_.blueY.data(), f.x.data(), f.y.data(), f.rest.data(), n);
    f.valid = true;
}

double Objective::operator()(std::span<const double> candidate, int level) const {
    return below(candidate, level, std::numeric_limits<double>::infinity());
}

double Objective::below(std::span<const double> candidate, int level, double bound) const {
    const int n = pairs_.upperBound();
    switch (level) {
        case 0: {
            if (n != 0) ShowMessage("error 0 in SolverPlugin");
            ParameterVector full = DefaultParameters;
            std::copy_n(candidate.begin(), std::min<std::size_t>(2, candidate.size()), full.begin());
            return SumOfTerms(full.data(), std::min<std::size_t>(1, pairs_.size()), bound);
        }
        case 1: {
            if (n != 1) ShowMessage("error 1 in SolverPlugin");
            ParameterVector full = DefaultParameters;
            std::copy_n(candidate.begin(), std::min<std::size_t>(4, candidate.size()), full.begin());
            if (candidate.size() >= 4) full[BScaleV] = candidate[3];
            return SumOfTerms(full.data(), std::min<std::size_t>(2, pairs_.size()), bound);
        }
        case 2: {
            for (int k = BSkewH; k <= RSkewV && k < static_cast<int>(candidate.size()); ++k) {
                if (candidate[k] < -FittedSkewLimit || candidate[k] > FittedSkewLimit)
                    return SkewPenalty;
            }
            if (candidate.size() == ParameterCount) return SumOfTerms(candidate.data(), pairs_.size(), bound);
            // A vector of another length goes through AnyShift pair by pair, which reports it.
            double sum = 0.0;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                double x = pairs_.redX[i], y = pairs_.redY[i];
                AnyShift(candidate, x, y, RedSide, true);
                const double dx = pairs_.blueX[i] - x;
                const double dy = pairs_.blueY[i] - y;
                sum += dx * dx + dy * dy;
            }
            return sum;
        }
        default:
            return 0.0;
    }
}

double SolverPlugin(std::span<const double> candidate, int level, const AlignmentPairs& pairs) {
    return Objective(pairs)(candidate, level);
}

}  // namespace geometry
