// Where the sun and the moon stand: apparent geocentric right ascension and declination from
// the solar theory and the moon's periodic series, the moon's distance and its shift by
// parallax to a place on the ground, the sidereal time, and the turn of an equatorial
// direction into azimuth and elevation. Times are UTC instants in seconds since 1970 as
// doubles; angles are degrees, longitudes east positive.
#pragma once

namespace ephemeris {

struct Equatorial {
  double rightAscension = 0;  // 0..360
  double declination = 0;
  double distanceKm = 0;
};

struct Horizontal {
  double azimuth = 0;  // from north through east, 0..360
  double elevation = 0;
};

// Julian date of a UTC instant, and the dynamical time's lead over it (seconds).
double JulianDate(double utcSeconds);
double DeltaT(double utcSeconds);

// Greenwich apparent sidereal time, degrees.
double SiderealTime(double utcSeconds);

Equatorial Sun(double utcSeconds);
Equatorial Moon(double utcSeconds);
// The moon's ecliptic longitude, latitude (degrees) and distance (km), geometric, of date.
void MoonEcliptic(double utcSeconds, double* longitude, double* latitude, double* distanceKm);

// The body as seen from the place: parallax for its distance (none when distance is 0).
Equatorial Topocentric(const Equatorial& body, double utcSeconds, double latitude,
                       double longitudeEast);
Horizontal ToHorizontal(const Equatorial& body, double localSiderealTime, double latitude);

// The elongation of the moon from the sun, 0..360 measured eastwards along the ecliptic.
double MoonElongation(double utcSeconds);

}  // namespace ephemeris
