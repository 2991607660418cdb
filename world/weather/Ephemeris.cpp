/*
 * Computes the places of the sun and moon from time alone, with no stored state, so calls may come
 * in any order. An instant becomes centuries of dynamical time, the series turn those into
 * ecliptic longitude, latitude and distance, and FromEcliptic tilts the result into right
 * ascension and declination. Topocentric can then shift a body for an observer on the ground, and
 * ToHorizontal turns it into azimuth and elevation. Angles pass between the functions in degrees
 * and become radians only inside the trigonometry.
 */
#include "world/weather/Ephemeris.h"

#include <cmath>

namespace ephemeris {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
// The Julian date of 1 January 1970, 0h; Julian days begin at noon, hence the half.
constexpr double kUnixEpochJd = 2440587.5;
// The Julian date of 1 January 2000, 12h, from which the series count their time.
constexpr double kJ2000 = 2451545.0;
constexpr double kEarthRadiusKm = 6378.14;

// fmod keeps the sign of its argument, so a negative remainder is lifted by a turn: -30 becomes
// 330, and 725 becomes 5.
double Norm360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}
double SinD(double a) { return std::sin(a * kRad); }
double CosD(double a) { return std::cos(a * kRad); }

// Julian centuries of dynamical time since J2000.
double CenturiesTT(double utcSeconds) {
  return (JulianDate(utcSeconds + DeltaT(utcSeconds)) - kJ2000) / 36525.0;
}

// The two fields are of different kinds: longitude is a small correction to be added, while
// obliquity is the whole tilt of the axis with its correction already in it.
struct Nutation {
  double longitude;  // degrees
  double obliquity;  // true obliquity, degrees
};

// Sums the largest periodic terms, driven by the moon's node and the mean longitudes of sun and
// moon. The coefficients are arc seconds, hence the division by 3600; the leading 17.20 is less
// than 0.005 degree.
Nutation NutationOf(double t) {
  const double omega = 125.04452 - 1934.136261 * t + 0.0020708 * t * t;
  const double sunL = 280.4665 + 36000.7698 * t;
  const double moonL = 218.3165 + 481267.8813 * t;
  const double dPsi = (-17.20 * SinD(omega) - 1.32 * SinD(2 * sunL) - 0.23 * SinD(2 * moonL) +
                       0.21 * SinD(2 * omega)) /
                      3600.0;
  const double dEps = (9.20 * CosD(omega) + 0.57 * CosD(2 * sunL) + 0.10 * CosD(2 * moonL) -
                       0.09 * CosD(2 * omega)) /
                      3600.0;
  const double mean = 23.0 + 26.0 / 60.0 + 21.448 / 3600.0 -
                      (46.8150 * t + 0.00059 * t * t - 0.001813 * t * t * t) / 3600.0;
  return {dPsi, mean + dEps};
}

// Rotates the direction about the equinox by the obliquity. atan2 settles the quadrant, which a
// plain arctangent would lose. With longitude 90, latitude 0 and obliquity 23.44 the right
// ascension is 90 and the declination 23.44.
Equatorial FromEcliptic(double longitude, double latitude, double obliquity, double distance) {
  const double l = longitude * kRad, b = latitude * kRad, e = obliquity * kRad;
  Equatorial out;
  out.rightAscension = Norm360(
      std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l)) / kRad);
  out.declination =
      std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l)) / kRad;
  out.distanceKm = distance;
  return out;
}

// The moon's periodic terms: multiples of D, M, M' and F; longitude (1e-6 degree) and
// distance (1e-3 km).
struct LongitudeTerm {
  signed char d, m, mp, f;
  int l, r;
};
// In l the terms are factors of a sine, in r of a cosine. The first row adds 6.288774 degrees
// times sin M' to the longitude and takes 20905.355 km times cos M' from the distance.
constexpr LongitudeTerm kLongitudeTerms[] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
};

// Like LongitudeTerm, but with the one sine factor b, in 1e-6 degree, for the latitude.
struct LatitudeTerm {
  signed char d, m, mp, f;
  int b;
};
constexpr LatitudeTerm kLatitudeTerms[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},  {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

// Terms that contain the sun's anomaly M shrink as the earth's orbit grows rounder: once for a
// multiple of 1, squared for 2, whatever the sign. The e passed in is the factor near 1 from
// MoonEcliptic, not the eccentricity itself.
double Eccentricity(double e, int m) { return m == 0 ? 1.0 : (m == 1 || m == -1) ? e : e * e; }

}  // namespace

double JulianDate(double utcSeconds) { return utcSeconds / 86400.0 + kUnixEpochJd; }

// Polynomial fits of the measured values for the second half of the twentieth century and
// their extrapolation to the middle of the twenty-first.
double DeltaT(double utcSeconds) {
  // The mean Gregorian year is exact enough here, since the result changes by only about a second
  // or less in a year.
  const double year = 1970.0 + utcSeconds / (365.2425 * 86400.0);
  if (year < 1961) {
    const double t = year - 1950;
    return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
  }
  if (year < 1986) {
    // Each branch counts t from its own year, which belongs to its coefficients; the two can't be
    // changed apart. In 2000 the next branch has t = 0 and gives 63.86 seconds.
    const double t = year - 1975;
    return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
  }
  if (year < 2005) {
    const double t = year - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
           0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
  }
  const double t = year - 2000;
  return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

// The earth's turning follows clock time, so the days are counted without DeltaT; adding its 64
// seconds or so of the year 2000 would turn the sky by about 0.27 degree. Only the nutation takes
// dynamical time. Its last term makes the mean sidereal time apparent.
double SiderealTime(double utcSeconds) {
  const double d = JulianDate(utcSeconds) - kJ2000;
  const double t = d / 36525.0;
  const double mean =
      280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
  const Nutation n = NutationOf(CenturiesTT(utcSeconds));
  return Norm360(mean + n.longitude * CosD(n.obliquity));
}

// Starts from the mean longitude and adds the equation of centre, c, which accounts for the uneven
// speed along the ellipse. The sun's ecliptic latitude is taken as 0.
Equatorial Sun(double utcSeconds) {
  const double t = CenturiesTT(utcSeconds);
  const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
  const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
  const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * SinD(m) +
                   (0.019993 - 0.000101 * t) * SinD(2 * m) + 0.000289 * SinD(3 * m);
  const double trueLongitude = l0 + c;
  const double anomaly = m + c;
  // The ellipse's distance in astronomical units: at anomaly 0 it is smallest, about 0.983. The
  // return line turns it into km.
  const double radius = 1.000001018 * (1 - e * e) / (1 + e * CosD(anomaly));
  const Nutation n = NutationOf(t);
  // Aberration (20.4955 arc seconds at the mean distance) and nutation make it apparent.
  const double longitude = trueLongitude + n.longitude - 20.4898 / 3600.0 / radius;
  return FromEcliptic(longitude, 0.0, n.obliquity, radius * 149597870.7);
}

// Builds five mean angles, then adds the periodic terms of both tables. The longitude is without
// nutation, which Moon adds and MoonElongation relies on being absent. Each output pointer may be
// null.
void MoonEcliptic(double utcSeconds, double* longitude, double* latitude, double* distanceKm) {
  const double t = CenturiesTT(utcSeconds);
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  const double lp =
      218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0;
  const double d =
      297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0;
  const double mp =
      134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0;
  const double f =
      93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0;
  const double a1 = 119.75 + 131.849 * t, a2 = 53.09 + 479264.290 * t, a3 = 313.45 + 481266.484 * t;
  const double e = 1 - 0.002516 * t - 0.0000074 * t2;
  double sl = 0, sr = 0, sb = 0;
  for (const LongitudeTerm& k : kLongitudeTerms) {
    // A row's multiples choose its angle: 2, 0, -1, 0 stands for 2D - M'.
    const double arg = k.d * d + k.m * m + k.mp * mp + k.f * f;
    const double factor = Eccentricity(e, k.m);
    sl += k.l * factor * SinD(arg);
    sr += k.r * factor * CosD(arg);
  }
  for (const LatitudeTerm& k : kLatitudeTerms)
    sb += k.b * Eccentricity(e, k.m) * SinD(k.d * d + k.m * m + k.mp * mp + k.f * f);
  // Small terms whose angles don't fit the tables' four multiples; they take no eccentricity
  // factor.
  sl += 3958 * SinD(a1) + 1962 * SinD(lp - f) + 318 * SinD(a2);
  sb += -2235 * SinD(lp) + 382 * SinD(a3) + 175 * SinD(a1 - f) + 175 * SinD(a1 + f) +
        127 * SinD(lp - mp) - 115 * SinD(lp + mp);
  if (longitude) *longitude = Norm360(lp + sl / 1e6);
  if (latitude) *latitude = sb / 1e6;
  // The distance sum is in thousandths of a km, unlike the angle sums, which are in millionths of
  // a degree.
  if (distanceKm) *distanceKm = 385000.56 + sr / 1000.0;
}

Equatorial Moon(double utcSeconds) {
  double longitude = 0, latitude = 0, distance = 0;
  MoonEcliptic(utcSeconds, &longitude, &latitude, &distance);
  const Nutation n = NutationOf(CenturiesTT(utcSeconds));
  return FromEcliptic(longitude + n.longitude, latitude, n.obliquity, distance);
}

// Takes the observer's offset from the earth's centre away from the body's direction. The distance
// is copied unchanged, so it remains the one from the earth's centre.
Equatorial Topocentric(const Equatorial& body, double utcSeconds, double latitude,
                       double longitudeEast) {
  if (body.distanceKm <= 0) return body;
  // The observer's place on the spheroid at sea level.
  const double u = std::atan(0.99664719 * std::tan(latitude * kRad));
  const double rhoSin = 0.99664719 * std::sin(u), rhoCos = std::cos(u);
  // The sine of the horizontal parallax: at 384,400 km it is about 0.0166, close to one degree,
  // while for the sun it is tiny.
  const double sinPi = kEarthRadiusKm / body.distanceKm;
  const double hourAngle = (SiderealTime(utcSeconds) + longitudeEast - body.rightAscension) * kRad;
  const double dec = body.declination * kRad;
  const double denominator = std::cos(dec) - rhoCos * sinPi * std::cos(hourAngle);
  const double shift = std::atan2(-rhoCos * sinPi * std::sin(hourAngle), denominator);
  Equatorial out = body;
  out.rightAscension = Norm360(body.rightAscension + shift / kRad);
  // The declination needs the shift just found, so the right ascension must be worked out first.
  out.declination =
      std::atan2((std::sin(dec) - rhoSin * sinPi) * std::cos(shift), denominator) / kRad;
  return out;
}

// Expects the local sidereal time, which is SiderealTime plus the east longitude, in degrees. The
// direction is split into east, north and up: a body on the meridian with declination 0, seen from
// latitude 50, has north -0.766 and up 0.643, thus azimuth 180 and elevation 40.
Horizontal ToHorizontal(const Equatorial& body, double localSiderealTime, double latitude) {
  const double h = (localSiderealTime - body.rightAscension) * kRad;
  const double dec = body.declination * kRad, lat = latitude * kRad;
  const double east = -std::cos(dec) * std::sin(h);
  const double north = std::cos(lat) * std::sin(dec) - std::sin(lat) * std::cos(dec) * std::cos(h);
  const double up = std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(h);
  Horizontal out;
  out.azimuth = Norm360(std::atan2(east, north) / kRad);
  // atan2 stays precise near the zenith and can't leave its domain through rounding, as an arcsine
  // could.
  out.elevation = std::atan2(up, std::hypot(east, north)) / kRad;
  return out;
}

double MoonElongation(double utcSeconds) {
  double moon = 0;
  MoonEcliptic(utcSeconds, &moon, nullptr, nullptr);
  const Equatorial sun = Sun(utcSeconds);
  // The sun's ecliptic longitude again from its place (the series above give it directly
  // only for the moon).
  const double t = CenturiesTT(utcSeconds);
  const Nutation n = NutationOf(t);
  const double ra = sun.rightAscension * kRad, dec = sun.declination * kRad;
  const double eps = n.obliquity * kRad;
  // The reverse of the turn in FromEcliptic. Sun has nutation in its longitude and MoonEcliptic
  // has not, so it is taken out again before the two are compared.
  const double sunLongitude =
      std::atan2(std::sin(ra) * std::cos(eps) + std::tan(dec) * std::sin(eps), std::cos(ra)) /
          kRad -
      n.longitude;
  // Near 0 the moon is new, near 180 full. With the moon at 10 and the sun at -10, which is 350,
  // the result is 20.
  return Norm360(moon - sunLongitude);
}

}  // namespace ephemeris
