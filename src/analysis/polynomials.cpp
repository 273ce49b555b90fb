#include "analysis/polynomials.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

namespace tavolen {
namespace {

// Quadruple precision, in software: the reference arithmetic of the sums over matchings, which
// the hardware's double-double reproduces to some 32 digits at a small fraction of the cost.
__extension__ typedef __float128 Quad;

using QuadPolynomial = std::vector<Quad>;  // ascending powers

struct Graph {
  int n = 0;
  std::vector<double> h;
  std::vector<std::vector<std::pair<int, double>>> neighbours;  // (atom, k^2)
};

Graph graph_of(const SquareMatrix& matrix) {
  Graph graph;
  graph.n = matrix.order;
  graph.h.resize(static_cast<std::size_t>(graph.n));
  graph.neighbours.resize(static_cast<std::size_t>(graph.n));
  for (int i = 1; i <= graph.n; ++i) {
    graph.h[static_cast<std::size_t>(i) - 1] = matrix(i, i);
    for (int j = 1; j <= graph.n; ++j) {
      if (j != i && matrix(i, j) != 0.0)
        graph.neighbours[static_cast<std::size_t>(i) - 1].emplace_back(j - 1,
                                                                       matrix(i, j) * matrix(i, j));
    }
  }
  return graph;
}

// Reverse Cuthill-McKee: a breadth-first order from a vertex of least degree in each component,
// reversed. Bonds then join atoms close in the order, so that few partial matchings are open at
// any point of it.
std::vector<int> narrow_order(const Graph& graph) {
  const auto n = static_cast<std::size_t>(graph.n);
  std::vector<int> order;
  std::vector<bool> seen(n, false);
  std::vector<int> by_degree(n);
  for (std::size_t i = 0; i < n; ++i)
    by_degree[i] = static_cast<int>(i);
  const auto degree = [&](int v) { return graph.neighbours[static_cast<std::size_t>(v)].size(); };
  std::stable_sort(by_degree.begin(), by_degree.end(),
                   [&](int a, int b) { return degree(a) < degree(b); });
  for (int start : by_degree) {
    if (seen[static_cast<std::size_t>(start)]) continue;
    std::deque<int> queue{start};
    seen[static_cast<std::size_t>(start)] = true;
    while (!queue.empty()) {
      const int v = queue.front();
      queue.pop_front();
      order.push_back(v);
      std::vector<int> next;
      for (const auto& [u, weight] : graph.neighbours[static_cast<std::size_t>(v)])
        if (!seen[static_cast<std::size_t>(u)]) {
          seen[static_cast<std::size_t>(u)] = true;
          next.push_back(u);
        }
      std::stable_sort(next.begin(), next.end(),
                       [&](int a, int b) { return degree(a) < degree(b); });
      for (int u : next)
        queue.push_back(u);
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Double-double numbers (an unevaluated sum hi + lo, some 32 digits) on the hardware's own
// arithmetic: the whole polynomial evaluated near a root keeps the digits its cancellations
// take, at a fraction of the cost of the emulated quadruple precision.
struct DoubleDouble {
  double hi = 0;
  double lo = 0;
};

DoubleDouble quick_two_sum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

DoubleDouble two_sum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

DoubleDouble operator+(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble high = two_sum(x.hi, y.hi);
  const DoubleDouble low = two_sum(x.lo, y.lo);
  const DoubleDouble first = quick_two_sum(high.hi, high.lo + low.hi);
  return quick_two_sum(first.hi, first.lo + low.lo);
}

DoubleDouble operator*(DoubleDouble x, DoubleDouble y) {
  const double product = x.hi * y.hi;
  const double error = std::fma(x.hi, y.hi, -product) + (x.hi * y.lo + x.lo * y.hi);
  return quick_two_sum(product, error);
}

DoubleDouble double_double(long double value) {
  const auto hi = static_cast<double>(value);
  return {hi, static_cast<double>(value - static_cast<long double>(hi))};
}

DoubleDouble double_double(Quad value) {
  const auto hi = static_cast<double>(value);
  return {hi, static_cast<double>(value - static_cast<Quad>(hi))};
}

long double extended(DoubleDouble value) {
  return static_cast<long double>(value.hi) + static_cast<long double>(value.lo);
}

// A double-double times a double: one exact product and the low part's.
DoubleDouble operator*(double a, DoubleDouble x) {
  const double product = a * x.hi;
  const double error = std::fma(a, x.hi, -product) + a * x.lo;
  return quick_two_sum(product, error);
}

DoubleDouble double_double(std::int64_t value) {
  const auto hi = static_cast<double>(value);
  return {hi, static_cast<double>(static_cast<long double>(value) - static_cast<long double>(hi))};
}

// The three arithmetics of the sums over matchings. Each gives the coefficient type, the
// factor type (an atom's h, a bond's k^2) and `add(target, factor, value)`: target += factor x
// value, false when the result cannot be held.
struct QuadArithmetic {
  using Number = Quad;
  using Factor = Quad;
  static Factor factor(double value) { return static_cast<Quad>(value); }
  static bool add(Number& target, Factor f, Number value) {
    target += f * value;
    return true;
  }
};

struct DoubleDoubleArithmetic {
  using Number = DoubleDouble;
  using Factor = double;
  static Factor factor(double value) { return value; }
  static bool add(Number& target, Factor f, Number value) {
    // Most factors are 1 (a unit step up in the power) or -1 (a bond of k = 1).
    if (f == 1.0) {
      target = target + value;
    } else if (f == -1.0) {
      target = target + DoubleDouble{-value.hi, -value.lo};
    } else {
      target = target + f * value;
    }
    return true;
  }
};

// Exact integers, for a graph whose h and k^2 are whole numbers once scaled (integer_scale): the
// coefficients are then whole numbers too, held exactly until one no longer fits 64 bits.
struct IntegerArithmetic {
  using Number = std::int64_t;
  using Factor = std::int64_t;
  static bool add(Number& target, Factor f, Number value) {
    Number product = 0;
    return !__builtin_mul_overflow(f, value, &product) &&
           !__builtin_add_overflow(target, product, &target);
  }
};

// The partial sums over matchings after the atoms before position i: each state is the set of
// later atoms already matched to an earlier one, as bits from position i on, with the
// polynomial of its matchings (ascending powers, `stride` coefficients each).
template <typename Number>
struct Layer {
  std::unordered_map<std::uint64_t, std::size_t> index;
  std::vector<Number> coefficients;

  Number* state(std::uint64_t mask, std::size_t stride) {
    const auto [where, added] = index.try_emplace(mask, index.size());
    if (added) coefficients.resize(coefficients.size() + stride, Number{});
    return coefficients.data() + where->second * stride;
  }
};

// The atoms of each connected part of the graph, ascending.
std::vector<std::vector<int>> connected_parts(const Graph& graph) {
  std::vector<std::vector<int>> parts;
  std::vector<bool> seen(static_cast<std::size_t>(graph.n), false);
  for (int start = 0; start < graph.n; ++start) {
    if (seen[static_cast<std::size_t>(start)]) continue;
    std::vector<int> part{start};
    seen[static_cast<std::size_t>(start)] = true;
    for (std::size_t next = 0; next < part.size(); ++next)
      for (const auto& [u, weight] : graph.neighbours[static_cast<std::size_t>(part[next])])
        if (!seen[static_cast<std::size_t>(u)]) {
          seen[static_cast<std::size_t>(u)] = true;
          part.push_back(u);
        }
    std::sort(part.begin(), part.end());
    parts.push_back(std::move(part));
  }
  return parts;
}

// The graph of the atoms `atoms` alone, numbered from 0 in their order.
Graph part_of(const Graph& graph, const std::vector<int>& atoms) {
  std::vector<int> number(static_cast<std::size_t>(graph.n), -1);
  for (std::size_t i = 0; i < atoms.size(); ++i)
    number[static_cast<std::size_t>(atoms[i])] = static_cast<int>(i);
  Graph part;
  part.n = static_cast<int>(atoms.size());
  for (int atom : atoms) {
    part.h.push_back(graph.h[static_cast<std::size_t>(atom)]);
    auto& neighbours = part.neighbours.emplace_back();
    for (const auto& [u, weight] : graph.neighbours[static_cast<std::size_t>(atom)])
      neighbours.emplace_back(number[static_cast<std::size_t>(u)], weight);
  }
  return part;
}

std::vector<DoubleDouble> product(const std::vector<DoubleDouble>& a,
                                  const std::vector<DoubleDouble>& b) {
  std::vector<DoubleDouble> result(a.size() + b.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j)
      result[i + j] = result[i + j] + a[i] * b[j];
  return result;
}

// The order of the atoms along which the matchings are summed, and each atom's place in it;
// false when a bond joins atoms more than 64 places apart, which the states cannot hold.
bool summing_order(const Graph& graph, std::vector<int>& order,
                   std::vector<std::size_t>& position) {
  order = narrow_order(graph);
  const auto n = static_cast<std::size_t>(graph.n);
  position.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    position[static_cast<std::size_t>(order[i])] = i;
  for (std::size_t v = 0; v < n; ++v)
    for (const auto& [u, weight] : graph.neighbours[v])
      if (position[static_cast<std::size_t>(u)] > position[v] + 63) return false;
  return true;
}

// The sum over the matchings of one connected graph in `Arithmetic`, the factors h and k^2 given
// for each atom and each of its bonds; `work` counts the operations of every part against the
// budget. None past a budget, or when a coefficient cannot be held.
template <typename Arithmetic>
std::optional<std::vector<typename Arithmetic::Number>> matching_sum(
    const Graph& graph, const std::vector<typename Arithmetic::Factor>& h,
    const std::vector<std::vector<typename Arithmetic::Factor>>& weights, double& work) {
  using Number = typename Arithmetic::Number;
  using Factor = typename Arithmetic::Factor;
  std::vector<int> order;
  std::vector<std::size_t> position;
  if (!summing_order(graph, order, position)) return std::nullopt;
  const auto n = static_cast<std::size_t>(graph.n);
  const std::size_t stride = n + 1;
  const Factor one = Factor(1);
  Layer<Number> current;
  current.state(0, stride)[0] = Number{1};
  bool held = true;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::size_t>(order[i]);
    const Factor minus_h = -h[v];
    Layer<Number> next;
    for (const auto& [mask, slot] : current.index) {
      const std::size_t degree = i + 1;
      work += static_cast<double>(degree) * (1.0 + static_cast<double>(graph.neighbours[v].size()));
      if ((mask & 1U) != 0) {
        const Number* poly = current.coefficients.data() + slot * stride;
        Number* target = next.state(mask >> 1, stride);
        for (std::size_t p = 0; p < degree; ++p)
          held &= Arithmetic::add(target[p], one, poly[p]);
        continue;
      }
      const Number* poly = current.coefficients.data() + slot * stride;
      Number* unmatched = next.state(mask >> 1, stride);
      for (std::size_t p = 0; p < degree; ++p) {
        held &= Arithmetic::add(unmatched[p + 1], one, poly[p]);
        if (minus_h != Factor(0)) held &= Arithmetic::add(unmatched[p], minus_h, poly[p]);
      }
      const auto& bonds = graph.neighbours[v];
      for (std::size_t b = 0; b < bonds.size(); ++b) {
        const auto u = static_cast<std::size_t>(bonds[b].first);
        const std::size_t offset = position[u] - i;
        if (position[u] < i || ((mask >> offset) & 1U) != 0) continue;
        Number* matched = next.state((mask | (std::uint64_t{1} << offset)) >> 1, stride);
        const Factor factor = -weights[v][b];
        for (std::size_t p = 0; p < degree; ++p)
          held &= Arithmetic::add(matched[p], factor, poly[p]);
      }
    }
    if (!held || next.index.size() > kMatchingStateBudget || work > kMatchingWorkBudget)
      return std::nullopt;
    current = std::move(next);
  }
  return std::vector<Number>(current.coefficients.begin(),
                             current.coefficients.begin() + static_cast<std::ptrdiff_t>(stride));
}

long double real_abs(long double value) {
  return std::fabs(value);
}
long double real_sqrt(long double value) {
  return value <= 0 ? 0.0L : std::sqrt(value);
}

template <typename Real>
struct Evaluation {
  Real p = 0;
  Real first = 0;
  Real second = 0;
};

template <typename Real>
Evaluation<Real> evaluate(const std::vector<Real>& poly, Real x) {
  Evaluation<Real> e;
  for (std::size_t i = poly.size(); i-- > 0;) {
    e.second = e.second * x + e.first;
    e.first = e.first * x + e.p;
    e.p = e.p * x + poly[i];
  }
  e.second *= 2;
  return e;
}

// Laguerre's iteration, which converges from any start to a root of a polynomial whose roots are
// all real, as those of a matching polynomial are; it stops once a step is below `tolerance`
// relative to the root.
template <typename Real>
Real laguerre_root(const std::vector<Real>& poly, Real x, Real tolerance, int steps) {
  const auto degree = static_cast<Real>(poly.size() - 1);
  for (int step = 0; step < steps; ++step) {
    const Evaluation<Real> e = evaluate(poly, x);
    if (e.p == 0) return x;
    const Real g = e.first / e.p;
    const Real hh = g * g - e.second / e.p;
    const Real root = real_sqrt((degree - 1) * (degree * hh - g * g));
    const Real denominator = real_abs(g + root) > real_abs(g - root) ? g + root : g - root;
    const Real change = denominator == 0 ? Real(1e-3) : degree / denominator;
    x -= change;
    if (real_abs(change) <= real_abs(x) * tolerance + tolerance * Real(1e-2)) return x;
  }
  return x;
}

// Divides (x - root) out of the polynomial (ascending powers), the remainder dropped.
template <typename Real>
std::vector<Real> deflate(const std::vector<Real>& poly, Real root) {
  std::vector<Real> quotient(poly.size() - 1);
  Real carry = poly.back();
  for (std::size_t i = poly.size() - 1; i-- > 0;) {
    quotient[i] = carry;
    carry = poly[i] + carry * root;
  }
  return quotient;
}

// Laguerre's steps on the whole polynomial from a root found on a deflated one: the polynomial
// and its derivatives in double-double, the step from them in extended precision, until it no
// longer moves the root at extended precision.
long double polished_root(const std::vector<DoubleDouble>& whole, long double x, int steps) {
  const auto degree = static_cast<long double>(whole.size() - 1);
  const long double tolerance = 4 * std::numeric_limits<long double>::epsilon();
  for (int step = 0; step < steps; ++step) {
    const DoubleDouble at = double_double(x);
    DoubleDouble p, first, second;
    for (std::size_t i = whole.size(); i-- > 0;) {
      second = second * at + first;
      first = first * at + p;
      p = p * at + whole[i];
    }
    const long double value = extended(p);
    if (value == 0) return x;
    const long double g = extended(first) / value;
    const long double hh = g * g - 2 * extended(second) / value;
    const long double root = real_sqrt((degree - 1) * (degree * hh - g * g));
    const long double denominator = std::fabs(g + root) > std::fabs(g - root) ? g + root : g - root;
    if (denominator == 0) return x;
    const long double change = degree / denominator;
    x -= change;
    if (std::fabs(change) <= std::fabs(x) * tolerance + tolerance * 1e-2L) return x;
  }
  return x;
}

// Each root is found in extended precision, which the hardware computes, on the deflated
// polynomial, then polished in double-double on the whole one.
std::vector<double> real_roots(std::vector<DoubleDouble> whole) {
  std::vector<double> roots;
  while (whole.size() > 1 && whole.front().hi == 0) {
    roots.push_back(0.0);
    whole.erase(whole.begin());
  }
  std::vector<long double> deflated;
  for (DoubleDouble c : whole)
    deflated.push_back(extended(c));
  while (deflated.size() > 1) {
    long double root = laguerre_root(deflated, 0.0L, 1e-17L, 200);
    // Polished on the undeflated polynomial, unless that would move it to a neighbouring root.
    const long double polished = polished_root(whole, root, 8);
    if (std::fabs(polished - root) < 1e-9L) root = polished;
    roots.push_back(static_cast<double>(root));
    deflated = deflate(deflated, root);
  }
  std::sort(roots.begin(), roots.end(), std::greater<>());
  return roots;
}

bool integer_matrix(const SquareMatrix& matrix) {
  return std::all_of(matrix.values.begin(), matrix.values.end(),
                     [](double v) { return v == std::round(v); });
}

std::vector<double> highest_first(const QuadPolynomial& poly) {
  std::vector<double> coefficients;
  for (std::size_t i = poly.size(); i-- > 0;)
    coefficients.push_back(static_cast<double>(poly[i]) + 0.0);
  return coefficients;
}

std::vector<double> highest_first(const std::vector<DoubleDouble>& poly) {
  std::vector<double> coefficients;
  for (std::size_t i = poly.size(); i-- > 0;)
    coefficients.push_back(poly[i].hi + 0.0);
  return coefficients;
}

// Whole factors this far from zero keep the coefficients of a molecule of a few dozen atoms
// inside 64 bits; a larger one, or one that overflows, goes to double-double.
constexpr double kLargestWholeFactor = 64.0;

bool whole_factor(double value) {
  return value == std::round(value) && std::fabs(value) <= kLargestWholeFactor;
}

// The power of two D (1, 2 or 4) that makes every D h and every D^2 k^2 of the graph a small
// whole number, or 0 when none does. Then M(x) = D^-n M'(D x), M' the matching polynomial of
// the scaled factors, whose coefficients are whole and exact, the scaling exact too.
int integer_scale(const Graph& graph) {
  for (const int scale : {1, 2, 4}) {
    const auto d = static_cast<double>(scale);
    bool whole = true;
    for (std::size_t v = 0; v < graph.h.size() && whole; ++v) {
      whole = whole_factor(d * graph.h[v]);
      for (const auto& [u, weight] : graph.neighbours[v])
        whole = whole && whole_factor(d * d * weight);
    }
    if (whole) return scale;
  }
  return 0;
}

// The factors h and k^2 of a graph's atoms and bonds in an arithmetic's own type, scaled.
template <typename Factor, typename Convert>
void factors_of(const Graph& graph, Convert convert, std::vector<Factor>& h,
                std::vector<std::vector<Factor>>& weights) {
  h.clear();
  weights.clear();
  for (std::size_t v = 0; v < graph.h.size(); ++v) {
    h.push_back(convert(graph.h[v], 1));
    auto& row = weights.emplace_back();
    for (const auto& [u, weight] : graph.neighbours[v])
      row.push_back(convert(weight, 2));
  }
}

// The matching polynomial of a graph whose factors are whole once scaled by `scale`, in exact
// 64-bit integers; none when a coefficient overflows (`overflowed`) or past a budget.
std::optional<std::vector<DoubleDouble>> integer_sum(const Graph& graph, int scale, double& work,
                                                     bool& overflowed) {
  std::vector<std::int64_t> h;
  std::vector<std::vector<std::int64_t>> weights;
  factors_of(
      graph,
      [scale](double value, int power) {
        return static_cast<std::int64_t>(
            std::ldexp(value, power * std::countr_zero(static_cast<unsigned>(scale))));
      },
      h, weights);
  const double before = work;
  const auto sum = matching_sum<IntegerArithmetic>(graph, h, weights, work);
  overflowed = !sum && work <= kMatchingWorkBudget;
  if (!sum) {
    if (overflowed) work = before;
    return std::nullopt;
  }
  const int shift = std::countr_zero(static_cast<unsigned>(scale));
  const auto n = static_cast<int>(sum->size()) - 1;
  std::vector<DoubleDouble> poly;
  for (std::size_t p = 0; p < sum->size(); ++p) {
    const DoubleDouble whole = double_double((*sum)[p]);
    const int power = shift * (static_cast<int>(p) - n);
    poly.push_back({std::ldexp(whole.hi, power), std::ldexp(whole.lo, power)});
  }
  return poly;
}

// The matching polynomial of one connected graph in the cheapest arithmetic that holds it.
std::optional<std::vector<DoubleDouble>> part_polynomial(const Graph& graph,
                                                         MatchingArithmetic arithmetic,
                                                         double& work) {
  const auto same = [](double value, int) { return value; };
  if (arithmetic == MatchingArithmetic::kQuadruple) {
    std::vector<Quad> h;
    std::vector<std::vector<Quad>> weights;
    factors_of(
        graph, [](double value, int) { return static_cast<Quad>(value); }, h, weights);
    const auto sum = matching_sum<QuadArithmetic>(graph, h, weights, work);
    if (!sum) return std::nullopt;
    std::vector<DoubleDouble> poly;
    for (Quad c : *sum)
      poly.push_back(double_double(c));
    return poly;
  }
  if (const int scale = integer_scale(graph); scale != 0) {
    bool overflowed = false;
    auto poly = integer_sum(graph, scale, work, overflowed);
    if (poly || !overflowed) return poly;
  }
  std::vector<double> h;
  std::vector<std::vector<double>> weights;
  factors_of(graph, same, h, weights);
  return matching_sum<DoubleDoubleArithmetic>(graph, h, weights, work);
}

}  // namespace

// The matching polynomial of a graph of several parts is the product of theirs. Each part's
// roots are found on its own polynomial: a molecule of like parts (a salt of two benzoates)
// would otherwise give a polynomial of multiple roots, which no root finder gets to more
// than half the digits.
std::optional<MatchingPolynomial> matching_polynomial(const SquareMatrix& matrix,
                                                      MatchingArithmetic arithmetic) {
  const Graph graph = graph_of(matrix);
  std::vector<DoubleDouble> whole{{1.0, 0.0}};
  MatchingPolynomial matching;
  double work = 0.0;
  for (const std::vector<int>& atoms : connected_parts(graph)) {
    std::optional<std::vector<DoubleDouble>> poly =
        part_polynomial(part_of(graph, atoms), arithmetic, work);
    if (!poly) return std::nullopt;
    whole = product(whole, *poly);
    const std::vector<double> roots = real_roots(std::move(*poly));
    matching.roots.insert(matching.roots.end(), roots.begin(), roots.end());
  }
  std::sort(matching.roots.begin(), matching.roots.end(), std::greater<>());
  matching.coefficients = highest_first(whole);
  return matching;
}

std::vector<double> characteristic_polynomial(const SquareMatrix& matrix,
                                              const std::vector<double>& eigenvalues) {
  QuadPolynomial poly{Quad(1)};
  for (double x : eigenvalues) {
    QuadPolynomial product(poly.size() + 1, Quad(0));
    for (std::size_t p = 0; p < poly.size(); ++p) {
      product[p + 1] += poly[p];
      product[p] -= static_cast<Quad>(x) * poly[p];
    }
    poly = std::move(product);
  }
  std::vector<double> coefficients = highest_first(poly);
  if (integer_matrix(matrix)) {
    for (double& c : coefficients)
      c = std::round(c) + 0.0;
  }
  return coefficients;
}

}  // namespace tavolen
