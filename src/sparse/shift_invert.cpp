#include "sparse/shift_invert.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>

#include "huckel/parallel.h"
#include "sparse/matrix.h"

namespace tavolen {
namespace {

// The start block is drawn from this seed: the same matrix gives the same pairs run after run.
constexpr std::uint64_t kStartSeed = 0x7a5e11;
// A new direction shorter than this, relative to the image it came from, lies in the basis
// already (the Krylov space has closed on an invariant subspace) and is replaced by a random one.
constexpr double kDependent = 1.0e-12;
// The widest block a search takes of itself, and the room its basis may take beyond the wanted
// pairs (at a million atoms each column is 8 MB).
constexpr Eigen::Index kWidestBlock = 64;
constexpr double kBasisBytes = 1.0e9;
// Cholesky QR serves a block whose R has diagonal entries no further apart than this; a worse
// conditioned one goes through Householder reflections.
constexpr double kWellConditioned = 1.0e-5;

// The products with the tall basis go by bands of rows on every core; a band's partial sums are
// added in the bands' order, so the result is the same on any number of cores.
constexpr Eigen::Index kBand = 8192;
// Fewer bands than this go on this thread alone: starting threads would cost more.
constexpr std::int32_t kParallelBands = 8;

std::int32_t band_count(Eigen::Index rows) {
  return static_cast<std::int32_t>((rows + kBand - 1) / kBand);
}

template <typename Work>
void on_bands(Eigen::Index rows, const Work& work) {
  on_every_core(band_count(rows), kParallelBands, [&](std::int32_t begin, std::int32_t end) {
    for (std::int32_t band = begin; band < end; ++band) {
      const Eigen::Index first = band * kBand;
      work(band, first, std::min(kBand, rows - first));
    }
  });
}

// The sum of a band's partial products, in the bands' order.
Eigen::MatrixXd sum_of(const std::vector<Eigen::MatrixXd>& parts, Eigen::Index rows,
                       Eigen::Index columns) {
  Eigen::MatrixXd sum = Eigen::MatrixXd::Zero(rows, columns);
  for (const Eigen::MatrixXd& part : parts)
    sum += part;
  return sum;
}

// basis^T w.
Eigen::MatrixXd transposed_product(const Eigen::Ref<const Eigen::MatrixXd>& basis,
                                   const Eigen::Ref<const Eigen::MatrixXd>& w) {
  std::vector<Eigen::MatrixXd> parts(static_cast<std::size_t>(band_count(basis.rows())));
  on_bands(basis.rows(), [&](std::int32_t band, Eigen::Index first, Eigen::Index rows) {
    parts[static_cast<std::size_t>(band)].noalias() =
        basis.middleRows(first, rows).transpose() * w.middleRows(first, rows);
  });
  return sum_of(parts, basis.cols(), w.cols());
}

// w -= basis c; with `then_project`, returns basis^T w of the new w from the same pass over the
// rows (the basis is read once for both).
Eigen::MatrixXd subtract_product(const Eigen::Ref<const Eigen::MatrixXd>& basis,
                                 const Eigen::MatrixXd& c, Eigen::Ref<Eigen::MatrixXd> w,
                                 bool then_project) {
  std::vector<Eigen::MatrixXd> parts(static_cast<std::size_t>(band_count(basis.rows())));
  on_bands(basis.rows(), [&](std::int32_t band, Eigen::Index first, Eigen::Index rows) {
    w.middleRows(first, rows).noalias() -= basis.middleRows(first, rows) * c;
    if (then_project)
      parts[static_cast<std::size_t>(band)].noalias() =
          basis.middleRows(first, rows).transpose() * w.middleRows(first, rows);
  });
  if (!then_project) return {};
  return sum_of(parts, basis.cols(), w.cols());
}

// Removes from the columns of w their components along the orthonormal columns of `basis`
// twice over (classical Gram-Schmidt repeated, which keeps them orthogonal to rounding), and
// returns the coefficients taken: three passes over the basis, the second pass's projection
// taken with the first one's subtraction.
Eigen::MatrixXd remove_components(const Eigen::Ref<const Eigen::MatrixXd>& basis,
                                  Eigen::Ref<Eigen::MatrixXd> w) {
  if (basis.cols() == 0) return Eigen::MatrixXd::Zero(0, w.cols());
  const Eigen::MatrixXd first = transposed_product(basis, w);
  const Eigen::MatrixXd second = subtract_product(basis, first, w, true);
  subtract_product(basis, second, w, false);
  return first + second;
}

// A Krylov basis V of (H - sigma I)^-1 (complement of `deflated`) grown a block at a time, with
// the projection T = V^T (H - sigma I)^-1 V. The first `known` columns have their images in T;
// columns [known, used) are the block to be multiplied next.
class BlockKrylov {
 public:
  BlockKrylov(ShiftedFactorization& factorization, Deflated deflated, Eigen::Index block,
              Eigen::Index capacity)
      : factorization_(factorization),
        deflated_(deflated.data, factorization.order(), deflated.count),
        block_(block),
        capacity_(capacity),
        basis_(factorization.order(), capacity),
        projection_(Eigen::MatrixXd::Zero(capacity, capacity)),
        random_(kStartSeed) {
    auto start = basis_.leftCols(block_);
    fill_random(start);
    orthonormalize(start, 0);
    used_ = block_;
  }

  bool full() const { return used_ + block_ > capacity_; }
  Eigen::Index known() const { return known_; }

  // Multiplies the pending block by (H - sigma I)^-1 (one solve for all its vectors) and adds
  // the orthonormalized image to the basis.
  void expand() {
    const Eigen::Index width = used_ - known_;
    auto image = basis_.middleCols(used_, width);
    image = basis_.middleCols(known_, width);
    factorization_.solve_block(image.data(), static_cast<int>(width));
    const Eigen::MatrixXd r = orthonormalize(image, used_);
    projection_.block(0, known_, used_, width) = coefficients_;
    projection_.block(known_, 0, width, used_) = coefficients_.transpose();
    projection_.block(used_, known_, width, width) = r;
    projection_.block(known_, used_, width, width) = r.transpose();
    known_ = used_;
    used_ += width;
  }

  // The Ritz pairs of the known columns, largest |theta| first, with their residuals.
  struct Ritz {
    Eigen::VectorXd theta;
    Eigen::MatrixXd y;
    Eigen::VectorXd residual;
  };
  Ritz ritz() const {
    const Eigen::Index m = known_;
    const Eigen::MatrixXd t = projection_.topLeftCorner(m, m);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver((t + t.transpose()) / 2.0);
    std::vector<Eigen::Index> order(static_cast<std::size_t>(m));
    std::iota(order.begin(), order.end(), Eigen::Index{0});
    std::stable_sort(order.begin(), order.end(), [&](Eigen::Index a, Eigen::Index b) {
      return std::fabs(solver.eigenvalues()(a)) > std::fabs(solver.eigenvalues()(b));
    });
    Ritz ritz{Eigen::VectorXd(m), Eigen::MatrixXd(m, m), Eigen::VectorXd(m)};
    for (Eigen::Index i = 0; i < m; ++i) {
      ritz.theta(i) = solver.eigenvalues()(order[static_cast<std::size_t>(i)]);
      ritz.y.col(i) = solver.eigenvectors().col(order[static_cast<std::size_t>(i)]);
    }
    ritz.residual = (coupling() * ritz.y).colwise().norm().transpose();
    return ritz;
  }

  // Keeps the first `keep` Ritz vectors and the pending block: a Krylov-Schur restart.
  void restart(const Ritz& ritz, Eigen::Index keep) {
    const Eigen::Index m = known_;
    const Eigen::Index width = used_ - known_;
    const Eigen::MatrixXd kept_coupling = coupling() * ritz.y.leftCols(keep);
    to_ritz_vectors(ritz.y.leftCols(keep));
    std::copy(basis_.col(m).data(), basis_.col(m).data() + basis_.rows() * width,
              basis_.col(keep).data());
    projection_.setZero();
    projection_.topLeftCorner(keep, keep).diagonal() = ritz.theta.head(keep);
    projection_.block(keep, 0, width, keep) = kept_coupling;
    projection_.block(0, keep, keep, width) = kept_coupling.transpose();
    known_ = keep;
    used_ = keep + width;
  }

  // The first `count` Ritz vectors, by columns.
  std::vector<double> vectors(const Ritz& ritz, Eigen::Index count) const {
    std::vector<double> stored(static_cast<std::size_t>(basis_.rows() * count));
    Eigen::Map<Eigen::MatrixXd> vectors(stored.data(), basis_.rows(), count);
    on_bands(basis_.rows(), [&](std::int32_t, Eigen::Index first, Eigen::Index rows) {
      vectors.middleRows(first, rows).noalias() =
          basis_.block(first, 0, rows, known_) * ritz.y.leftCols(count);
    });
    return stored;
  }

 private:
  Eigen::MatrixXd coupling() const { return projection_.block(known_, 0, used_ - known_, known_); }

  template <typename Block>
  void fill_random(Block& w) {
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (Eigen::Index j = 0; j < w.cols(); ++j)
      for (Eigen::Index i = 0; i < w.rows(); ++i)
        w(i, j) = uniform(random_);
  }

  // Makes the columns of w orthonormal and orthogonal to `deflated` and to the basis's first
  // `before` columns; keeps the coefficients along the basis in coefficients_ and returns R of
  // w = Q R.
  template <typename Block>
  Eigen::MatrixXd orthonormalize(Block& w, Eigen::Index before) {
    const double scale = std::max(w.colwise().norm().maxCoeff(), 1.0);
    remove_components(deflated_, w);
    coefficients_ = remove_components(basis_.leftCols(before), w);
    Eigen::MatrixXd r;
    if (cholesky_qr(w, r, scale, before)) return r;
    return householder_qr(w, before, scale);
  }

  // w = Q R by Cholesky's factor of the Gram matrix, twice over (the second pass restores the
  // orthogonality the first leaves at the square of w's condition); false, w untouched, when w is
  // too ill-conditioned for it.
  template <typename Block>
  bool cholesky_qr(Block& w, Eigen::MatrixXd& r, double scale, Eigen::Index before) {
    const Eigen::Index width = w.cols();
    r = Eigen::MatrixXd::Identity(width, width);
    for (int pass = 0; pass < 2; ++pass) {
      const Eigen::LLT<Eigen::MatrixXd> llt(transposed_product(w, w));
      if (llt.info() != Eigen::Success && pass == 1) {
        r = householder_qr(w, before, 1.0) * r;
        return true;
      }
      if (llt.info() != Eigen::Success) return false;
      const Eigen::MatrixXd u = llt.matrixU();
      const double largest = u.diagonal().maxCoeff();
      if (pass == 0 &&
          (largest <= kDependent * scale || u.diagonal().minCoeff() <= kWellConditioned * largest))
        return false;
      const Eigen::MatrixXd inverse =
          u.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(width, width));
      on_bands(w.rows(), [&](std::int32_t, Eigen::Index first, Eigen::Index rows) {
        const Eigen::MatrixXd turned = w.middleRows(first, rows) * inverse;
        w.middleRows(first, rows) = turned;
      });
      r = u * r;
    }
    return true;
  }

  // w = Q R by Householder reflections, for an ill-conditioned w: a direction that has vanished
  // is replaced by a random one orthogonal to the rest (its R row ~ 0).
  template <typename Block>
  Eigen::MatrixXd householder_qr(Block& w, Eigen::Index before, double scale) {
    const Eigen::Index width = w.cols();
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(w);
    const Eigen::MatrixXd r = qr.matrixQR().topRows(width).triangularView<Eigen::Upper>();
    w = qr.householderQ() * Eigen::MatrixXd::Identity(w.rows(), width);
    bool vanished = false;
    for (Eigen::Index i = 0; i < width; ++i) {
      if (std::fabs(r(i, i)) > kDependent * scale) continue;
      auto column = w.col(i);
      fill_random(column);
      vanished = true;
    }
    if (!vanished) return r;
    remove_components(deflated_, w);
    remove_components(basis_.leftCols(before), w);
    const Eigen::HouseholderQR<Eigen::MatrixXd> again(w);
    const Eigen::MatrixXd r2 = again.matrixQR().topRows(width).triangularView<Eigen::Upper>();
    w = again.householderQ() * Eigen::MatrixXd::Identity(w.rows(), width);
    return r2 * r;
  }

  // The basis's first columns become V y, in place: each band of rows is turned on its own.
  void to_ritz_vectors(const Eigen::Ref<const Eigen::MatrixXd>& y) {
    on_bands(basis_.rows(), [&](std::int32_t, Eigen::Index first, Eigen::Index rows) {
      const Eigen::MatrixXd turned = basis_.block(first, 0, rows, y.rows()) * y;
      basis_.block(first, 0, rows, y.cols()) = turned;
    });
  }

  ShiftedFactorization& factorization_;
  Eigen::Map<const Eigen::MatrixXd> deflated_;
  Eigen::Index block_;
  Eigen::Index capacity_;
  Eigen::MatrixXd basis_;
  Eigen::MatrixXd projection_;
  Eigen::MatrixXd coefficients_;
  std::mt19937_64 random_;
  Eigen::Index known_ = 0;
  Eigen::Index used_ = 0;
};

// The leading Ritz pairs (largest |theta| first) that have converged.
Eigen::Index converged_lead(const BlockKrylov::Ritz& ritz, double tolerance) {
  Eigen::Index lead = 0;
  while (lead < ritz.theta.size() && ritz.residual(lead) <= tolerance * std::fabs(ritz.theta(lead)))
    ++lead;
  return lead;
}

}  // namespace

EigenPairs nearest_eigenpairs(ShiftedFactorization& factorization, Deflated deflated,
                              std::int64_t wanted, const ShiftInvertOptions& options) {
  const Eigen::Index room = factorization.order() - deflated.count;
  // A wide search (a band of many near-degenerate orbitals) takes wider blocks.
  const Eigen::Index widest = std::max(options.block, kWidestBlock);
  const Eigen::Index block =
      std::max<Eigen::Index>(1, std::min({std::max(options.block, wanted / 8), widest, room / 8}));
  // A basis of three times the wanted pairs (at least three blocks beyond them), as far as
  // kBasisBytes allow, restarted with the wanted Ritz vectors and half the rest.
  const auto affordable =
      static_cast<Eigen::Index>(kBasisBytes / (8.0 * static_cast<double>(factorization.order())));
  const Eigen::Index extra =
      std::clamp(2 * wanted, 3 * block, std::max(3 * block, affordable - wanted));
  const Eigen::Index capacity = std::min(room, (wanted + extra + block - 1) / block * block);
  if (wanted < 1 || capacity < wanted + 2 * block)
    throw NoSearchRoom(
        "no room left for the frontier window's shift-invert search: " + std::to_string(wanted) +
        " pairs wanted of an order of " + std::to_string(room));
  const Eigen::Index keep = wanted + (capacity - wanted - block) / 2;
  BlockKrylov krylov(factorization, deflated, block, capacity);
  std::vector<double> estimates;
  Eigen::Index looked = 0;  // the basis's size when the Ritz pairs were last looked at
  for (int restart = 0; restart <= options.restarts;) {
    krylov.expand();
    // Ritz pairs cost little beside a solve when the basis is small: they are looked at after
    // every block, or after an eighth of a large basis.
    if (krylov.known() < wanted) continue;
    if (!krylov.full() && krylov.known() - looked < std::max(block, krylov.known() / 8)) continue;
    looked = krylov.known();
    const BlockKrylov::Ritz ritz = krylov.ritz();
    const Eigen::Index lead = converged_lead(ritz, options.tolerance);
    if (lead >= wanted || lead == krylov.known()) {
      EigenPairs pairs;
      for (Eigen::Index i = 0; i < lead; ++i)
        pairs.values.push_back(factorization.sigma() + 1.0 / ritz.theta(i));
      pairs.vectors = krylov.vectors(ritz, lead);
      return pairs;
    }
    if (!krylov.full()) continue;
    estimates.clear();
    for (Eigen::Index i = 0; i < std::min(ritz.theta.size(), 2 * wanted); ++i)
      estimates.push_back(factorization.sigma() + 1.0 / ritz.theta(i));
    krylov.restart(ritz, std::min(krylov.known() - block, keep));
    looked = 0;
    ++restart;
  }
  throw SearchNotConverged(
      "the shift-invert search did not converge near x = " + std::to_string(factorization.sigma()),
      factorization.sigma(), std::move(estimates));
}

}  // namespace tavolen
