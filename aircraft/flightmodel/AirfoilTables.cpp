// The two airfoil tables, generated while the program is compiled.
//
// Generator: each column is a monotone piecewise-cubic Hermite curve (Fritsch and Carlson's
// slopes: the weighted harmonic mean of the neighbouring secants, 0 at a local extreme,
// the end secant at either end) through the knots below, evaluated at every row angle.
// A Hermite curve takes each knot's value exactly, and being monotone between knots it
// puts every extreme of the curve on a knot. The knots are the rows the aircraft's data
// gives, plus a few of our own that give the curve a real wing's shape: a straight lift
// slope through the middle (-5 to 5 degrees) that bends gently toward either stall, a rounded top
// into the stall at the given maximum, the sharp fall after it, and past 30 degrees the flat
// plate's broad second hump that falls to no lift edge-on at 90 degrees (drag rising as twice the
// square of the sine). Row angles are formed as (row - 270) / 10 so that each is the double nearest
// its decimal and the searches meet boundaries such as 0.3 degrees predictably.
#include "aircraft/flightmodel/AirfoilTables.h"

#include <array>

namespace {

struct Knot {
  double x, y;
};

// Given rows: -15, -5, 0, 5, 10, 14.9, 16, 20, 30 and the ends; ours: -75 to -20, -10, 45 to 75.
constexpr Knot kLiftA[] = {{-90, 0.0},   {-75, -0.26}, {-60, -0.48},    {-45, -0.62},  {-30, -0.6},
                           {-20, -0.75}, {-15, -1.1},  {-10, -0.77},    {-5, -0.26},   {0, 0.25},
                           {5, 0.76},    {10, 1.27},   {14.9, 1.59862}, {16, 1.41595}, {20, 0.7},
                           {30, 0.6},    {45, 0.62},   {60, 0.48},      {75, 0.26},    {90, 0.0}};
constexpr Knot kDragA[] = {
    {-90, 1.28},   {-60, 0.96},   {-45, 0.64},  {-30, 0.21199}, {-20, 0.03398},  {-15, 0.01865},
    {-5, 0.00686}, {0, 0.00601},  {5, 0.00735}, {10, 0.012},    {14.9, 0.02049}, {16, 0.02298},
    {20, 0.03398}, {30, 0.21199}, {45, 0.64},   {60, 0.96},     {90, 1.28}};
// Given rows: -16, 0, 5, 10, 15, 18, 20, 30 and the ends; ours: -75 to -20, -10, 45 to 75.
constexpr Knot kLiftB[] = {{-90, 0.0},  {-75, -0.3},   {-60, -0.55}, {-45, -0.72}, {-30, -0.7},
                           {-20, -0.8}, {-16, -0.9},   {-10, -0.63}, {0, 0.35},    {5, 0.84},
                           {10, 1.33},  {15, 1.57435}, {18, 1.6},    {20, 1.5},    {30, 1.28571},
                           {45, 1.0},   {60, 0.72},    {75, 0.38},   {90, 0.0}};
constexpr Knot kDragB[] = {{-90, 1.28},    {-60, 0.96},    {-45, 0.64},   {-30, 0.26117},
                           {-20, 0.09137}, {-16, 0.02827}, {0, 0.00299},  {5, 0.00474},
                           {10, 0.016},    {15, 0.04111},  {18, 0.06761}, {20, 0.09137},
                           {30, 0.26117},  {45, 0.64},     {60, 0.96},    {90, 1.28}};

constexpr double Secant(const Knot* k, int i) {
  return (k[i + 1].y - k[i].y) / (k[i + 1].x - k[i].x);
}

template <int N>
constexpr double Slope(const Knot (&k)[N], int i) {
  if (i == 0) return Secant(k, 0);
  if (i == N - 1) return Secant(k, N - 2);
  double before = Secant(k, i - 1), after = Secant(k, i);
  if (before == 0 || after == 0 || (before < 0) != (after < 0)) return 0;
  double hBefore = k[i].x - k[i - 1].x, hAfter = k[i + 1].x - k[i].x;
  double w1 = 2 * hAfter + hBefore, w2 = hAfter + 2 * hBefore;
  return (w1 + w2) / (w1 / before + w2 / after);
}

template <int N>
constexpr double Curve(const Knot (&k)[N], double x) {
  if (x >= k[N - 1].x) return k[N - 1].y;
  int i = 0;
  while (i + 2 < N && x >= k[i + 1].x) ++i;
  double h = k[i + 1].x - k[i].x;
  double t = (x - k[i].x) / h;
  double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * k[i].y + (t3 - 2 * t2 + t) * h * Slope(k, i) +
         (-2 * t3 + 3 * t2) * k[i + 1].y + (t3 - t2) * h * Slope(k, i + 1);
}

constexpr double RowAngle(int row) {
  if (row <= 70) return -90 + row;
  if (row >= 470) return 20 + (row - 470);
  return (row - kAirfoilZeroRow) / 10.0;
}

template <int L, int D>
constexpr AirfoilTable Generate(const Knot (&lift)[L], const Knot (&drag)[D]) {
  AirfoilTable rows{};
  for (int r = 0; r < kAirfoilRows; ++r) {
    double a = RowAngle(r);
    rows[r] = {a, Curve(lift, a), Curve(drag, a)};
  }
  return rows;
}

}  // namespace

constinit const AirfoilTable kAirfoilTableA = Generate(kLiftA, kDragA);
constinit const AirfoilTable kAirfoilTableB = Generate(kLiftB, kDragB);
