// The periodic path on structures: a SMILES repeat unit's cell is the model of its polymer (the
// ring of M units has the bands at M k points), an extended XYZ cell's heteroatoms take the
// parameter set's h and k, and what cannot be a cell is refused with the reason.

#include "compute/periodic_calculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "compute/modelling.h"
#include "compute/settings.h"

namespace tavolen {
namespace {

CalcSettings settings_for(const std::string& params = "streitwieser", bool named = false) {
  SettingsRequest request;
  request.params = params;
  request.params_named = named;
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(request, error);
  EXPECT_TRUE(settings) << error.message;
  return settings ? *settings : CalcSettings{};
}

// The ring of `units` repeat units as one SMILES: each unit's ring digits of its own, the first
// unit's head closing the macrocycle with the last unit's tail. `unit` holds the head as "{H}",
// the tail as "{T}" and its own ring digit as "{R}".
std::string ring_of(const std::string& unit, int units) {
  std::string smiles;
  for (int u = 0; u < units; ++u) {
    std::string piece = unit;
    const auto put = [&](const std::string& slot, const std::string& text) {
      for (std::size_t at = piece.find(slot); at != std::string::npos; at = piece.find(slot))
        piece.replace(at, slot.size(), text);
    };
    put("{R}", "%" + std::to_string(10 + u));
    put("{H}", u == 0 ? "%99" : "");
    put("{T}", u == units - 1 ? "%99" : "");
    smiles += (u == 0 ? "" : "-") + piece;
  }
  return smiles;
}

std::string repeat_unit(const std::string& unit) {
  std::string piece = unit;
  piece.replace(piece.find("{H}"), 3, "");
  piece.replace(piece.find("{T}"), 3, "");
  for (std::size_t at = piece.find("{R}"); at != std::string::npos; at = piece.find("{R}"))
    piece.replace(at, 3, "1");
  return "[*]" + piece + "[*]";
}

struct RingCase {
  std::string name;
  std::string unit;  // with {H}, {T}, {R} as ring_of takes them
  std::string params;
};

void PrintTo(const RingCase& c, std::ostream* out) {
  *out << c.name;
}

class RepeatUnitRings : public ::testing::TestWithParam<RingCase> {};

TEST_P(RepeatUnitRings, TheRingOfMUnitsHasTheBandsAtMKPoints) {
  const RingCase& c = GetParam();
  const CalcSettings settings = settings_for(c.params);
  const PeriodicModel cell = periodic_model_of(smiles_job(repeat_unit(c.unit)), settings);
  for (const int units : {3, 4, 6}) {
    const std::string ring = ring_of(c.unit, units);
    const Calculation finite = calculate_job(smiles_job(ring), settings);
    std::vector<Fraction3> points;
    for (int m = 0; m < units; ++m)
      points.push_back({static_cast<double>(m) / units, 0, 0});
    std::vector<double> sampled = bands_on(cell.cell, points, BandOptions{});
    std::sort(sampled.begin(), sampled.end(), std::greater<>());
    const std::vector<double>& levels = finite.results.Eigenvalues;
    ASSERT_EQ(sampled.size(), levels.size()) << ring;
    for (std::size_t i = 0; i < levels.size(); ++i)
      EXPECT_NEAR(sampled[i], levels[i], 1e-9) << ring << " level " << i + 1;
    EXPECT_EQ(cell.cell.electrons * units, finite.model.electrons) << ring;
  }
}

// The head of each unit is the atom after the first [*], the tail the one before the second: the
// last atom written, so that the next unit bonds to it.
INSTANTIATE_TEST_SUITE_P(
    Polymers, RepeatUnitRings,
    ::testing::Values(RingCase{"polyacetylene", "C{H}=CC=C{T}", "streitwieser"},
                      RingCase{"poly-para-phenylene", "c{H}{R}ccc{T}(cc{R})", "streitwieser"},
                      RingCase{"polythiophene", "c{H}{R}ccc{T}(s{R})", "van-catledge"},
                      RingCase{"polypyrrole", "c{H}{R}ccc{T}([nH]{R})", "streitwieser"},
                      RingCase{"polyaniline", "c{H}{R}ccc(cc{R})N{T}", "streitwieser"}),
    [](const ::testing::TestParamInfo<RingCase>& param) {
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST(PeriodicPath, AnExtendedXyzCellsHeteroatomsTakeTheParameterSet) {
  // Polymethineimine, (CH=N)n: a carbon with its hydrogen and a pyridine-type N a cell.
  MoleculeJob job;
  job.kind = InputKind::kXyz;
  job.name = "pmi.xyz";
  job.text =
      "3\nLattice=\"2.40 0 0 0 10 0 0 0 10\" pbc=\"T F F\" polymethineimine\n"
      "C 0.0 0.0 0.0\nN 1.18 0.60 0.0\nH 0.0 -1.08 0.0\n";
  const CalcSettings settings = settings_for("streitwieser", true);
  const PeriodicModel cell = periodic_model_of(job, settings);
  ASSERT_EQ(cell.cell.orbitals(), 2);
  const std::optional<AtomParameters> nitrogen = settings.params.atom("N\xC2\xB7");
  ASSERT_TRUE(nitrogen);
  EXPECT_EQ(cell.cell.h, (std::vector<double>{0.0, nitrogen->h}));
  ASSERT_EQ(cell.cell.hoppings.size(), 2u);
  for (const Hopping& bond : cell.cell.hoppings)
    EXPECT_EQ(bond.k, nitrogen->k);
  EXPECT_EQ(cell.cell.electrons, 2);
  EXPECT_EQ(cell.params, "streitwieser");
}

TEST(PeriodicPath, TwoEndsOrBandsAskedForMakeACell) {
  CalcSettings settings = settings_for();
  EXPECT_TRUE(takes_periodic_path(smiles_job("[*]C=C[*]"), settings));
  EXPECT_FALSE(takes_periodic_path(smiles_job("*C=C"), settings));
  EXPECT_FALSE(takes_periodic_path(smiles_job("C=C"), settings));
  settings.bands.path_steps = 10;
  EXPECT_TRUE(takes_periodic_path(smiles_job("C=C"), settings));
}

TEST(PeriodicPath, RefusesWhatIsNoRepeatUnit) {
  struct Case {
    const char* smiles;
    const char* message;
  };
  const Case cases[] = {
      {"C=C[*]", "it has 1"},
      {"[*]C=C", "it has 1"},
      {"[*]C([*])=C[*]", "it has 3"},
      {"[*][*]", "the two [*] ends are bonded to each other"},
      {"[*]=CC=[*]", "the bond to [*] end 1 is not single"},
      {"[*]CC[*]", "no pi"},
  };
  const CalcSettings settings = settings_for();
  for (const Case& c : cases) {
    try {
      periodic_model_of(smiles_job(c.smiles), settings);
      ADD_FAILURE() << c.smiles << ": not refused";
    } catch (const MessageError& error) {
      EXPECT_NE(error.message().english().find(c.message), std::string::npos)
          << c.smiles << ": " << error.message().english();
    }
  }
}

TEST(PeriodicPath, CountsElectronsACellWithChargeAndElectrons) {
  CalcSettings settings = settings_for();
  settings.changes.charge = 1;
  const PeriodicCalculation cation = calculate_periodic(smiles_job("[*]C=CC=C[*]"), settings);
  EXPECT_EQ(cation.bands.electrons, 3);
  EXPECT_FALSE(cation.bands.gap);
  settings.changes.charge.reset();
  settings.electrons = 2;
  const PeriodicCalculation two = calculate_periodic(smiles_job("[*]C=CC=C[*]"), settings);
  EXPECT_EQ(two.bands.electrons, 2);
  ASSERT_TRUE(two.bands.gap);
  settings.electrons.reset();
  settings.changes.twists = {{1, 2}};
  EXPECT_THROW(calculate_periodic(smiles_job("[*]C=C[*]"), settings), UsageRefusal);
}

}  // namespace
}  // namespace tavolen
