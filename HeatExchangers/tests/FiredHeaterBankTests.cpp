// The convection bank of the direct-fired heater on fixed inputs: the flue of
// the standard burner (15 % excess air, no preheat) entering at a chosen
// bridgewall temperature, 0.42 kg/s of flue over 4.3 kg/s of CO2 at 248 bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/FiredHeaterConvection.hpp"

namespace {

using namespace FiredHeaterDesigner;

constexpr double pi = std::numbers::pi;
constexpr double p = 24.8e6;

ConvectionInputs handOver(double T_bw = 1300, double Q_conv = 320e3) {
    ConvectionInputs in;
    in.combustion = Combustion::compute(FiredHeaterSpec{});
    in.T_bw = T_bw;
    in.Q_conv = Q_conv;
    in.T_ri = 736;
    in.h_ri = CO2::thermoTP(in.T_ri, p).h;
    in.h_ci = CO2::thermoTP(677, p).h;
    in.D = 1.7;
    in.P_d = 1.1 * p;
    in.m_g = 0.42;
    in.m_c = 4.3;
    in.p = p;
    in.material = HXMaterial::named("Alloy 617");
    return in;
}

const HXSettings settings{};

// The row of the same start that the bank would try with this fin.
RowStart startOf(const ConvectionInputs& in, const ConvectionBank& bank, std::size_t index) {
    RowStart s;
    s.h_g = in.combustion.flueEnthalpy(in.T_bw);
    s.h_c = in.h_ri;
    for (std::size_t k = 0; k < index; ++k) {
        s.Q_done += bank.rows[k].Qr;
        s.h_g -= bank.rows[k].Qr / in.m_g;
        s.h_c -= bank.rows[k].Qr / in.m_c;
    }
    s.T_g1 = in.combustion.flueTemperature(s.h_g);
    const CO2State c = CO2::statePH(in.p, s.h_c);
    s.T_c1 = c.T;
    s.rho_c1 = c.rho;
    s.mu_c1 = c.viscosity.value_or(4e-5);
    return s;
}

TEST(FiredHeaterBank, LayoutOfTheBox) {
    const ConvectionInputs in = handOver();
    const BankLayout b = bankLayout(in, settings);
    EXPECT_EQ(b.d_c, settings.convTubeOD);
    EXPECT_GE(b.t_c, 0.0035);
    EXPECT_NEAR(b.t_c * 1e4, std::round(b.t_c * 1e4), 1e-9);
    EXPECT_NEAR(b.d_ic, b.d_c - 2 * b.t_c, 1e-15);
    EXPECT_NEAR(b.S_T, 2 * b.d_c, 1e-15);
    EXPECT_NEAR(b.S_L, b.S_T * std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(b.W, b.n_r * b.S_T, 1e-15);
    EXPECT_NEAR(b.D_f, b.d_c + 2 * settings.convFinHeight, 1e-15);
    // Fins add area: the fin share of the finned surface, and far more than bare.
    EXPECT_GT(b.A_of, 5 * b.A_ob);
    EXPECT_GT(b.phi_f, 0.8);
    EXPECT_LT(b.phi_f, 1);
    EXPECT_LT(b.A_ff, b.A_fb);

    // Tube length: the setting, else the firebox diameter held to 1.5...6 m.
    for (const auto& [setting, D, L] : {std::tuple{0.0, 1.2, 1.5}, {0.0, 7.0, 6.0}, {0.0, 3.0, 3.0}, {2.5, 7.0, 2.5}}) {
        ConvectionInputs c = in;
        c.D = D;
        HXSettings s;
        s.convTubeLength = setting;
        EXPECT_EQ(bankLayout(c, s).L, L) << setting << " " << D;
    }
}

TEST(FiredHeaterBank, TubesPerRowAndCO2Streams) {
    // At least two tubes per row, whatever the flue flow.
    // 1.5 kg/(m²·s) through the gaps of a 1.7 m row of 60.3 mm tubes at
    // twice their diameter: 0.42 kg/s needs 2.73 tubes, 4.2 kg/s 27.3.
    for (const auto& [m_g, tubes] : {std::pair{1e-4, 2}, {0.2, 2}, {0.42, 3}, {4.2, 27}}) {
        ConvectionInputs in = handOver();
        in.m_g = m_g;
        EXPECT_EQ(bankLayout(in, settings).n_r, tubes) << m_g;
    }
    // One CO2 stream below 1.5 tube loads of 600 kg/(m²·s), two at 1.5; never
    // more streams than tubes in a row.
    ConvectionInputs in = handOver();
    const BankLayout b = bankLayout(in, settings);
    const double load = 600 * (pi * b.d_ic * b.d_ic / 4);
    const auto streams = [&](double loads) {
        ConvectionInputs c = in;
        c.m_c = loads * load;
        if (c.m_c / load < loads) c.m_c = std::nextafter(c.m_c, 1e9);
        return bankLayout(c, settings);
    };
    EXPECT_EQ(streams(0.2).n_cs, 1);
    EXPECT_EQ(streams(1.49).n_cs, 1);
    EXPECT_EQ(streams(1.5).n_cs, 2);
    EXPECT_EQ(streams(2.4).n_cs, 2);
    EXPECT_EQ(streams(50).n_cs, b.n_r);
    const BankLayout two = streams(1.5);
    EXPECT_NEAR(two.G_c, 1.5 * load / (2 * pi * two.d_ic * two.d_ic / 4), 1e-9);
}

TEST(FiredHeaterBank, NoDutyNoRowsAndATinyDutyAPartOfOne) {
    const ConvectionBank none = convectionBank(handOver(1300, 0), settings);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.shieldCount, 0);
    EXPECT_EQ(none.duty, 0);
    EXPECT_EQ(none.area, 0);
    EXPECT_EQ(none.dpFlue, 0);
    EXPECT_EQ(none.dpCO2, 0);
    EXPECT_EQ(none.maxTip, 0);
    EXPECT_EQ(none.maxMetal, 0);
    EXPECT_EQ(none.finList, "");
    EXPECT_EQ(none.finMass, 0);
    EXPECT_EQ(none.tubeCount, 0);
    EXPECT_FALSE(none.shortfall);
    EXPECT_GT(none.layout.n_r, 0); // the box is still laid out

    const ConvectionBank tiny = convectionBank(handOver(1300, 50), settings);
    ASSERT_EQ(tiny.rows.size(), 1u);
    EXPECT_LT(tiny.rows[0].frac, 0.01);
    EXPECT_DOUBLE_EQ(tiny.duty, 50);
    EXPECT_FALSE(tiny.shortfall);
}

TEST(FiredHeaterBank, RowsAddUpAndFollowOneAnother) {
    const ConvectionInputs in = handOver();
    const ConvectionBank bank = convectionBank(in, settings);
    const BankLayout& b = bank.layout;
    ASSERT_GT(bank.rows.size(), 3u);
    EXPECT_FALSE(bank.shortfall);
    EXPECT_NEAR(bank.duty, in.Q_conv, 1e-4 * in.Q_conv);

    double duty = 0, area = 0, dpG = 0, dpC = 0, tip = 0, metal = 0, finMass = 0;
    int bare = 0;
    for (std::size_t k = 0; k < bank.rows.size(); ++k) {
        const Row& r = bank.rows[k];
        SCOPED_TRACE(k);
        duty += r.Qr;
        area += r.area;
        dpG += r.dpG;
        dpC += r.dpC;
        tip = std::max(tip, r.tip);
        metal = std::max(metal, r.metal);
        bare += r.bare;
        if (k > 0) {
            EXPECT_NEAR(r.Tg1, bank.rows[k - 1].Tg2, 1e-6);
            EXPECT_NEAR(r.Tc1, bank.rows[k - 1].Tc2, 1e-6);
        }
        // The flue cools and the CO2 warms by the row's heat.
        EXPECT_NEAR(in.combustion.flueEnthalpy(r.Tg1) - in.combustion.flueEnthalpy(r.Tg2), r.Qr / in.m_g,
                    1e-6 * r.Qr / in.m_g);
        EXPECT_NEAR(CO2::thermoTP(r.Tc1, p).h - CO2::thermoTP(r.Tc2, p).h, r.Qr / in.m_c, 1e-6 * r.Qr / in.m_c);
        EXPECT_LT(r.Tc1, r.metal);
        EXPECT_EQ(r.bare, r.fin == "Bare");
        EXPECT_EQ(r.bare, r.tip == 0);
        const double outside = r.bare ? b.A_ob : b.A_of;
        EXPECT_NEAR(r.area, outside * b.n_r * b.L * r.frac, 1e-9 * r.area);
        if (!r.bare) {
            const auto m = std::find_if(finMaterials.begin(), finMaterials.end(),
                                        [&](const FinMaterial& f) { return f.name == r.fin; });
            ASSERT_NE(m, finMaterials.end());
            finMass += r.frac * b.n_r * b.L * b.N_f * (pi / 4) * (b.D_f * b.D_f - b.d_c * b.d_c) *
                       settings.convFinThickness * m->density;
        }
        EXPECT_EQ(r.frac == 1, k + 1 < bank.rows.size());
    }
    EXPECT_NEAR(bank.duty, duty, 1e-9 * duty);
    EXPECT_NEAR(bank.area, area, 1e-9 * area);
    EXPECT_NEAR(bank.dpFlue, dpG, 1e-9 * dpG);
    EXPECT_EQ(bank.maxTip, tip);
    EXPECT_EQ(bank.maxMetal, metal);
    EXPECT_EQ(bank.shieldCount, bare);
    EXPECT_NEAR(bank.finMass, finMass, 1e-9 * finMass);
    const double rho_ci = CO2::statePH(p, in.h_ci).rho;
    const double bends = 0.5 * double(bank.rows.size()) * b.G_c * b.G_c / (2 * rho_ci);
    EXPECT_NEAR(bank.dpCO2, dpC + bends, 1e-9 * bank.dpCO2);
    EXPECT_EQ(bank.tubeCount, int(bank.rows.size()) * b.n_r);
    EXPECT_NEAR(bank.insideArea, pi * b.d_ic * b.L * bank.tubeCount, 1e-9 * bank.insideArea);

    // Two shield rows, then fins; the list sorted by text ("1" before "C").
    EXPECT_TRUE(bank.rows[0].bare && bank.rows[1].bare);
    EXPECT_FALSE(bank.rows[2].bare);
    EXPECT_EQ(bank.finList, "11–13 Cr + Carbon steel");
}

// Each row takes the first fin material of the table whose tip stays within
// its limit, else bare tubes.
TEST(FiredHeaterBank, FinsByTheirTipLimits) {
    for (double T_bw : {1300.0, 1700.0, 2000.0}) {
        SCOPED_TRACE(T_bw);
        HXSettings s;
        s.shieldRows = 0;
        const ConvectionInputs in = handOver(T_bw, 600e3);
        const ConvectionBank bank = convectionBank(in, s);
        std::set<std::string> seen;
        for (std::size_t k = 0; k < bank.rows.size(); ++k) {
            const Row& r = bank.rows[k];
            const RowStart start = startOf(in, bank, k);
            for (const FinMaterial& fin : finMaterials) {
                const Row tried = convectionRow(in, s, bank.layout, start, &fin);
                if (tried.tip <= fin.maxTip) {
                    EXPECT_EQ(r.fin, fin.name) << "row " << k;
                    EXPECT_NEAR(r.tip, tried.tip, 1e-6);
                    break;
                }
                EXPECT_NE(r.fin, fin.name) << "row " << k;
            }
            seen.insert(r.fin);
        }
        if (T_bw == 2000) {
            // Above 815 °C no fin will do: the first row stays bare.
            EXPECT_EQ(bank.rows.front().fin, "Bare");
            EXPECT_GT(bank.rows.front().Tg1, 1088.15);
        }
        if (T_bw == 1300) {
            EXPECT_TRUE(seen.count("11–13 Cr"));
            EXPECT_TRUE(seen.count("Carbon steel"));
        }
    }
    // More shield rows than the bank needs: every row bare, no fin list.
    HXSettings allBare;
    allBare.shieldRows = 200;
    const ConvectionBank bare = convectionBank(handOver(), allBare);
    EXPECT_EQ(bare.shieldCount, int(bare.rows.size()));
    EXPECT_EQ(bare.finList, "");
    EXPECT_EQ(bare.finMass, 0);
    EXPECT_EQ(bare.maxTip, 0);
}

TEST(FiredHeaterBank, LastRowIsPartial) {
    const ConvectionInputs in = handOver();
    const ConvectionBank bank = convectionBank(in, settings);
    const Row& last = bank.rows.back();
    ASSERT_LT(last.frac, 1);
    // The same row had the duty not ended there.
    ConvectionInputs more = in;
    more.Q_conv = 10 * in.Q_conv;
    const Row full = convectionRow(more, settings, bank.layout, startOf(in, bank, bank.rows.size() - 1),
                                   last.bare ? nullptr : &*std::find_if(finMaterials.begin(), finMaterials.end(),
                                                                        [&](const FinMaterial& f) {
                                                                            return f.name == last.fin;
                                                                        }));
    EXPECT_EQ(full.frac, 1);
    EXPECT_GT(full.Qr, last.Qr);
    EXPECT_LT(last.area, full.area);
    EXPECT_LT(last.dpG, full.dpG);
    EXPECT_LT(last.dpC, full.dpC);
    // The coefficient is per unit area: it does not shrink with the row.
    EXPECT_NEAR(last.U, full.U, 0.05 * full.U);
}

TEST(FiredHeaterBank, StopsAtEightyRows) {
    ConvectionInputs in = handOver(1300, 5e6);
    const ConvectionBank bank = convectionBank(in, settings);
    EXPECT_EQ(bank.rows.size(), 80u);
    EXPECT_TRUE(bank.shortfall);
    EXPECT_LT(bank.duty, in.Q_conv);
    for (const Row& r : bank.rows) EXPECT_EQ(r.frac, 1);
}

TEST(FiredHeaterBank, FailedCO2StateEndsTheBank) {
    // The CO2 leaving the bank is beyond the property range (above 2000 K).
    ConvectionInputs in = handOver();
    in.h_ri = CO2::thermoTP(1999, p).h + 1e6;
    const ConvectionBank bank = convectionBank(in, settings);
    EXPECT_TRUE(bank.rows.empty());
    EXPECT_TRUE(bank.shortfall);
}

} // namespace
