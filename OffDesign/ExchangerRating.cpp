// Counter-flow exchanger of fixed conductance: the duty at which the required
// conductance, summed over equal-duty segments with their log-mean
// temperature differences, equals the conductance available.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"

namespace OffDesignProps {
thread_local std::uint64_t calls = 0;
}

namespace {

using OffDesignSolver::ExchangerStream;

constexpr int kTableSteps = 24; // 25 temperatures per stream
constexpr int kSegments = 14;   // 15 stations along the exchanger

// Enthalpy of a stream at temperature T; a failed CO2 call gives 0.
double enthalpyAt(const ExchangerStream& stream, double T) {
    switch (stream.kind) {
    case ExchangerStream::Kind::co2:
        try {
            return OffDesignProps::TP(T, stream.pressure).h;
        } catch (const CO2Error&) {
            return 0;
        }
    case ExchangerStream::Kind::fluid:
        return stream.heatFluid->enthalpy(T);
    case ExchangerStream::Kind::flue:
        return stream.combustion->flueEnthalpy(T);
    }
    return 0;
}

// Temperatures of one stream at equally spaced enthalpies, read back by
// linear interpolation on the fractional index; the end segments extend.
struct TemperatureTable {
    double start = 0;
    double step = 0;
    std::array<double, kTableSteps + 1> T{};

    TemperatureTable(const ExchangerStream& stream, double hA, double hB) {
        start = std::min(hA, hB);
        step = std::abs(hA - hB) / kTableSteps;
        for (int i = 0; i <= kTableSteps; ++i) {
            T[i] = OffDesignSolver::fluidTemperature(start + i * step, stream).value_or(0.0);
        }
    }

    double at(double h) const {
        if (step == 0) return 0;
        const double index = (h - start) / step;
        const double segment = std::floor(index);
        int j = 0; // also for a non-finite index
        if (segment > kTableSteps - 1) {
            j = kTableSteps - 1;
        } else if (segment > 0) {
            j = static_cast<int>(segment);
        }
        return T[j] + (index - j) * (T[j + 1] - T[j]);
    }
};

} // namespace

namespace OffDesignSolver {

std::optional<double> fluidTemperature(double h, const ExchangerStream& stream) {
    switch (stream.kind) {
    case ExchangerStream::Kind::co2:
        try {
            return OffDesignProps::PH(stream.pressure, h).T;
        } catch (const CO2Error&) {
            return std::nullopt;
        }
    case ExchangerStream::Kind::fluid:
        return stream.heatFluid->temperature(h);
    case ExchangerStream::Kind::flue: {
        double lo = 200.0;
        double hi = 3600.0;
        for (int i = 0; i < 55; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (stream.combustion->flueEnthalpy(mid) > h) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        return 0.5 * (lo + hi);
    }
    }
    return std::nullopt;
}

namespace {

// The two streams of one rating with their temperature tables over the
// largest duty the inlets allow.
class Rating {
public:
    Rating(const ExchangerStream& hot, const ExchangerStream& cold, double hHotIn, double mHot, double hColdIn,
           double mCold)
        : hHotIn_(hHotIn), mHot_(mHot), hColdIn_(hColdIn), mCold_(mCold) {
        if (!(mHot > 0 && mCold > 0)) return;
        const std::optional<double> Thi = fluidTemperature(hHotIn, hot);
        const std::optional<double> Tci = fluidTemperature(hColdIn, cold);
        if (!Thi || !Tci || *Thi <= *Tci + 0.01) return;
        // Each stream brought to the other's inlet temperature.
        const double hHotAtColdIn = enthalpyAt(hot, *Tci);
        const double hColdAtHotIn = enthalpyAt(cold, *Thi);
        Qmax_ = std::min(mCold * (hColdAtHotIn - hColdIn), mHot * (hHotIn - hHotAtColdIn));
        if (!(Qmax_ > 0)) {
            Qmax_ = 0;
            return;
        }
        hotTable_.emplace(hot, hHotIn, hHotAtColdIn);
        coldTable_.emplace(cold, hColdAtHotIn, hColdIn);
    }

    // Largest duty; 0 when the streams exchange nothing.
    double Qmax() const { return Qmax_; }

    // Conductance needed for duty Q; none when the profiles touch (pinch).
    std::optional<double> required(double Q) const {
        const double dQ = Q / kSegments;
        double previous = 0;
        double sum = 0;
        for (int k = 0; k <= kSegments; ++k) {
            const double Thot = hotTable_->at(hHotIn_ - k * dQ / mHot_);
            const double Tcold = coldTable_->at(hColdIn_ + (Q - k * dQ) / mCold_);
            const double dT = Thot - Tcold;
            if (!(dT > 1e-4)) return std::nullopt;
            if (k > 0) {
                const double lmtd = std::abs(dT - previous) < 1e-6 ? dT : (dT - previous) / std::log(dT / previous);
                sum += dQ / lmtd;
            }
            previous = dT;
        }
        return sum;
    }

private:
    double hHotIn_, mHot_, hColdIn_, mCold_;
    double Qmax_ = 0;
    std::optional<TemperatureTable> hotTable_;
    std::optional<TemperatureTable> coldTable_;
};

} // namespace

double rateExchanger(const ExchangerStream& hot, const ExchangerStream& cold, double hHotIn, double mHot,
                     double hColdIn, double mCold, double UA) {
    if (!(UA > 0 && mHot > 0 && mCold > 0)) return 0;
    const Rating rating(hot, cold, hHotIn, mHot, hColdIn, mCold);
    const double Qmax = rating.Qmax();
    if (!(Qmax > 0)) return 0;

    const double Q1 = 0.99999 * Qmax;
    const std::optional<double> atQ1 = rating.required(Q1);
    if ((atQ1 && *atQ1 <= UA) || (!atQ1 && std::isinf(UA))) return Q1;

    double lo = 0;
    double hi = Q1;
    for (int i = 0; i < 40 && hi - lo >= 1e-5 * Qmax; ++i) {
        const double mid = 0.5 * (lo + hi);
        const std::optional<double> need = rating.required(mid);
        if (!need || *need >= UA) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return 0.5 * (lo + hi);
}

std::optional<double> requiredConductance(const ExchangerStream& hot, const ExchangerStream& cold, double hHotIn,
                                          double mHot, double hColdIn, double mCold, double Q) {
    const Rating rating(hot, cold, hHotIn, mHot, hColdIn, mCold);
    if (!(Q > 0 && Q < 0.99999 * rating.Qmax())) return std::nullopt;
    const std::optional<double> UA = rating.required(Q);
    if (!UA || !std::isfinite(*UA) || !(*UA > 0)) return std::nullopt;
    return UA;
}

std::uint64_t propertyCallCount() { return OffDesignProps::calls; }

} // namespace OffDesignSolver
