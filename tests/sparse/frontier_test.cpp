#include "sparse/frontier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sparse/band_levels.h"
#include "sparse/dense_reference.h"
#include "sparse/graphene.h"

namespace tavolen {
namespace {

// The window's levels are promised to 1e-10 max(1, |x|).
constexpr double kEigenvalueTolerance = 1.0e-10;

struct FrontierCase {
  std::string name;
  std::string flake;
  double disorder;
  int electron_change;  ///< electrons = atoms + this
  int orbitals;
};

void PrintTo(const FrontierCase& c, std::ostream* out) {
  *out << c.name;
}

class FrontierAgainstDense : public ::testing::TestWithParam<FrontierCase> {};

// Every orbital of the window is the dense calculation's orbital of the same number, to
// 1e-10 max(1, |x|), with the occupation the whole dense spectrum's levels give it when grouped
// as the window groups them; HOMO and LUMO are the dense ones; the window's edges cut no level.
TEST_P(FrontierAgainstDense, WindowIsTheDenseSpectrumsSlice) {
  const FrontierCase& c = GetParam();
  const GrapheneFlake flake = build_graphene(c.flake);
  const SparseSymmetricMatrix matrix = flake_matrix(flake, c.disorder, 7);
  const std::int32_t electrons = matrix.order() + c.electron_change;
  FrontierOptions options;
  options.orbitals = c.orbitals;
  const FrontierWindow window = frontier_window(matrix, electrons, options);
  const HuckelResults dense = testing::dense_reference(matrix, electrons);
  const std::vector<double> all(dense.Eigenvalues.begin(),
                                dense.Eigenvalues.begin() + matrix.order());
  std::vector<BandLevel> levels = group_band_levels(all, options.band_tolerance);
  const BandFilling filling = fill_band_levels(levels, all.size(), electrons);

  ASSERT_GE(static_cast<int>(window.x.size()), c.orbitals);
  EXPECT_EQ(window.above + static_cast<std::int64_t>(window.x.size()) + window.below,
            matrix.order());
  for (std::size_t i = 0; i < window.x.size(); ++i) {
    const auto number = static_cast<std::size_t>(window.first) + i;
    const double exact = all[number - 1];
    EXPECT_NEAR(window.x[i], exact, kEigenvalueTolerance * std::max(1.0, std::fabs(exact)))
        << number;
    EXPECT_FLOAT_EQ(static_cast<float>(window.occupation[i]),
                    static_cast<float>(filling.occupation[number - 1]))
        << number;
  }
  EXPECT_EQ(window.homo, static_cast<std::int64_t>(filling.homo) + 1);
  EXPECT_EQ(window.lumo, static_cast<std::int64_t>(filling.lumo) + 1);
  // No level of the whole spectrum is cut by the window's edges.
  const auto last = static_cast<std::size_t>(window.first) + window.x.size() - 1;
  if (window.first > 1) {
    EXPECT_GT(dense.Eigenvalues[static_cast<std::size_t>(window.first) - 2] - window.x.front(),
              options.band_tolerance / 2);
  }
  if (static_cast<std::int64_t>(last) < matrix.order()) {
    EXPECT_GT(window.x.back() - dense.Eigenvalues[last], options.band_tolerance / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flakes, FrontierAgainstDense,
    ::testing::Values(FrontierCase{"clean_patch_even", "patch:30:30", 0.0, 0, 10},
                      FrontierCase{"disordered_patch_even", "patch:30:30", 1.0, 0, 10},
                      FrontierCase{"disordered_patch_odd", "patch:31:29", 0.5, 1, 12},
                      FrontierCase{"disordered_cation", "patch:25:30", 0.8, -1, 10},
                      FrontierCase{"coronene_like_hexagon", "hexagon:12", 0.0, 0, 8},
                      FrontierCase{"zigzag_triangle_zero_modes", "triangle:20", 0.0, 0, 6},
                      FrontierCase{"zigzag_ribbon", "ribbon:zigzag:8:40", 0.0, 0, 10},
                      FrontierCase{"armchair_ribbon_odd", "ribbon:armchair:9:30", 0.3, 1, 10},
                      FrontierCase{"small_dense_path", "triangle:3", 0.0, 0, 4},
                      FrontierCase{"triangle_band_wider_than_k", "triangle:30", 0.0, 0, 10},
                      FrontierCase{"triangle_k_wider_than_band", "triangle:24", 0.0, 0, 60},
                      FrontierCase{"triangle_anion", "triangle:26", 0.0, 3, 10},
                      FrontierCase{"split_band_hexagon", "hexagon:16", 0.0, 0, 10},
                      FrontierCase{"long_zigzag_ribbon", "ribbon:zigzag:6:120", 0.0, 0, 10}),
    [](const ::testing::TestParamInfo<FrontierCase>& param) { return param.param.name; });

// A triangulene of N rings a side has N - 1 zero modes and one electron an atom: the zero level
// straddles the Fermi level, the window holds all of it, and by the classic rule each of its
// orbitals holds one electron, the HOMO being its last.
TEST(FrontierWindow, HoldsTheWholeZeroModeBandOfATriangle) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("triangle:20"), 0.0, 0);
  const FrontierWindow window = frontier_window(matrix, matrix.order(), {});
  int zero_modes = 0;
  for (std::size_t i = 0; i < window.x.size(); ++i) {
    if (std::fabs(window.x[i]) > 1.0e-8) continue;
    ++zero_modes;
    EXPECT_DOUBLE_EQ(window.occupation[i], 1.0);
  }
  EXPECT_EQ(zero_modes, 19);
  EXPECT_NEAR(window.homo_x, 0.0, 1.0e-8);
  EXPECT_LT(window.lumo_x, -0.1);
  EXPECT_EQ(window.lumo, window.homo + 1);
}

// A bipartite flake at half filling has a spectrum symmetric about 0: its Fermi level is 0, and
// a HOMO in its band of zero modes is at 0 within the band, whichever way rounding splits it.
TEST(FrontierWindow, SymmetricSpectraHaveTheirFermiLevelAtZero) {
  for (const char* shape : {"triangle:27", "hexagon:16", "ribbon:zigzag:6:120", "patch:20:21"}) {
    const SparseSymmetricMatrix matrix = flake_matrix(build_graphene(shape), 0.0, 0);
    const FrontierWindow window = frontier_window(matrix, matrix.order(), {});
    EXPECT_NEAR(window.fermi, 0.0, 1.0e-12) << shape;
    if (window.somo != 0) {
      EXPECT_NEAR(window.homo_x, 0.0, 1.0e-12) << shape;
      EXPECT_LE(window.somo, window.homo) << shape;
    } else {
      EXPECT_NEAR(window.homo_x + window.lumo_x, 0.0, 1.0e-10) << shape;
    }
  }
}

// Asked for more orbitals than there are, the window is the whole spectrum.
TEST(FrontierWindow, WiderThanTheSpectrumIsAllOfIt) {
  const SparseSymmetricMatrix benzene = flake_matrix(build_graphene("hexagon:1"), 0.0, 0);
  FrontierOptions options;
  options.orbitals = 50;
  const FrontierWindow window = frontier_window(benzene, 6, options);
  EXPECT_EQ(window.x.size(), 6U);
  EXPECT_EQ(window.above + window.below, 0);
  EXPECT_EQ(window.homo, 3);
  EXPECT_EQ(window.lumo, 4);
}

// The levels 1 and -1 about a Fermi level of 0 are equally near it; which of them a run finds a
// hair nearer is rounding, and must not move the window's edges.
TEST(FrontierWindow, EdgesDoNotMoveWithRoundingBetweenPairedLevels) {
  const auto window_first = [](double hair) {
    const std::vector<SparseEntry> diagonal = {{0, 0, 2.0},  {1, 1, 1.0},         {2, 2, 0.5},
                                               {3, 3, -0.5}, {4, 4, -1.0 + hair}, {5, 5, -2.0}};
    FrontierOptions options;
    options.orbitals = 3;
    return frontier_window(SparseSymmetricMatrix::from_entries(6, diagonal), 6, options).first;
  };
  EXPECT_EQ(window_first(1.0e-12), window_first(-1.0e-12));
  EXPECT_EQ(window_first(0.0), window_first(1.0e-12));
  // Of the equally near levels 1 and -1 the window takes the upper one: orbitals 2 to 4.
  EXPECT_EQ(window_first(0.0), 2);
}

TEST(FrontierWindow, RefusesElectronCountsWithoutAFrontier) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("patch:3:3"), 0.0, 0);
  EXPECT_THROW(frontier_window(matrix, 0), SparseError);
  EXPECT_THROW(frontier_window(matrix, 2 * matrix.order()), SparseError);
  EXPECT_THROW(frontier_window(matrix, 2 * matrix.order() + 1), SparseError);
  // Five electrons on the allyl chain's three orbitals leave none empty: no LUMO.
  const SparseSymmetricMatrix allyl =
      SparseSymmetricMatrix::from_entries(3, {{1, 0, 1.0}, {2, 1, 1.0}});
  try {
    frontier_window(allyl, 5);
    ADD_FAILURE() << "5 electrons on 3 orbitals not refused";
  } catch (const SparseError& error) {
    EXPECT_NE(std::string(error.what()).find("no empty orbital"), std::string::npos)
        << error.what();
  }
  EXPECT_NO_THROW(frontier_window(allyl, 4));
}

// Copies of one flake side by side: each level comes as many times as there are copies, and
// the search finds one copy at a time. The window must still be the dense spectrum's slice,
// every copy of its levels in it, numbered by the counts beyond its edges. Twenty copies of a
// small flake make levels of multiplicity twenty in an order too small for a wide Krylov basis.
struct CopiesCase {
  std::string name;
  std::string flake;
  std::int32_t copies;
  int electron_change;  ///< electrons = atoms + this
  int orbitals;
};

void PrintTo(const CopiesCase& c, std::ostream* out) {
  *out << c.name;
}

class FrontierOfCopies : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(FrontierOfCopies, GiveEveryCopyOfEachLevel) {
  const CopiesCase& c = GetParam();
  const SparseSymmetricMatrix flake = flake_matrix(build_graphene(c.flake), 0.0, 0);
  std::vector<SparseEntry> entries;
  for (std::int32_t copy = 0; copy < c.copies; ++copy)
    for (SparseEntry entry : flake.lower_entries()) {
      entry.row += copy * flake.order();
      entry.column += copy * flake.order();
      entries.push_back(entry);
    }
  const SparseSymmetricMatrix matrix =
      SparseSymmetricMatrix::from_entries(c.copies * flake.order(), entries);
  const std::int32_t electrons = matrix.order() + c.electron_change;
  FrontierOptions options;
  options.orbitals = c.orbitals;
  const FrontierWindow window = frontier_window(matrix, electrons, options);
  const HuckelResults dense = testing::dense_reference(matrix, electrons);
  ASSERT_GE(static_cast<int>(window.x.size()), c.orbitals);
  EXPECT_EQ(window.x.size() % static_cast<std::size_t>(c.copies), 0U);
  for (std::size_t i = 0; i < window.x.size(); ++i) {
    const auto number = static_cast<std::size_t>(window.first) + i;
    EXPECT_NEAR(window.x[i], dense.Eigenvalues[number - 1], kEigenvalueTolerance) << number;
  }
  EXPECT_EQ(window.homo, dense.Homo);
  EXPECT_EQ(window.lumo, dense.Lumo);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, FrontierOfCopies,
    ::testing::Values(CopiesCase{"five_ribbons", "ribbon:armchair:5:10", 5, 0, 10},
                      CopiesCase{"twenty_hexagons_cation", "hexagon:2", 20, -3, 2},
                      CopiesCase{"twenty_hexagons_wide_window", "hexagon:2", 20, 0, 12}),
    [](const ::testing::TestParamInfo<CopiesCase>& param) { return param.param.name; });

TEST(FrontierWindow, VectorsAreEigenvectors) {
  const SparseSymmetricMatrix matrix = flake_matrix(build_graphene("patch:25:25"), 0.5, 3);
  FrontierOptions options;
  options.vectors = true;
  const FrontierWindow window = frontier_window(matrix, matrix.order(), options);
  const auto n = static_cast<std::size_t>(matrix.order());
  ASSERT_EQ(window.vectors.size(), n * window.x.size());
  std::vector<double> product(n);
  for (std::size_t k = 0; k < window.x.size(); ++k) {
    const double* v = window.vectors.data() + k * n;
    matrix.multiply_rows(v, product.data(), 0, matrix.order());
    double residual = 0.0;
    double norm = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      residual = std::max(residual, std::fabs(product[i] - window.x[k] * v[i]));
      norm += v[i] * v[i];
    }
    EXPECT_LT(residual, 1.0e-8) << k;
    EXPECT_NEAR(norm, 1.0, 1.0e-10) << k;
  }
}

}  // namespace
}  // namespace tavolen
