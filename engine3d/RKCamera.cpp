/*
 * Turns a camera's placement, viewport and view window into the numbers that map object points to
 * the screen, and uses them to project points and to classify spheres, points and faces. Activate
 * comes first in a frame: it derives the scale and centre and makes the camera current.
 * SetObjectTransform then composes the matrices for each object, which the transforming and
 * classifying calls read, and EndFrame hands the clip rectangle back. The current camera and the
 * saved rectangle are shared by all cameras, so one frame must end before another begins.
 */
#include "engine3d/RKCamera.h"

#include <cmath>

#include "engine3d/RKLight.h"
#include "engine3d/RKPart.h"
#include "foundation/Maths.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"

RKCamera* gCurrentCamera = nullptr;

namespace {

// The surface's clip rectangle from before the last Activate, handed back at the frame's end.
RectI gSavedClipRect(0, 0, 0, 0);
// Set by an Activate that found a surface and cleared by EndFrame, so EndFrame without such an
// Activate leaves the clip rectangle alone.
bool gHaveSavedClip = false;

// Half the side of the square a point stands for on the screen, in pixels.
constexpr f32 kPointHalfSize = 3.0f;

inline i32 Round(f32 v) {
  i32 r;
  FloatToIntRound(&v, &r);
  return r;
}

// Squares in f64, so large f32 values do not overflow. A zero vector stays zero instead of
// becoming NaN; as a side plane it then gives distance 0 for every point.
Point2F Normalised(f32 a, f32 b) {
  const f64 length = std::sqrt(static_cast<f64>(a) * a + static_cast<f64>(b) * b);
  if (length == 0.0) return Point2F(0.0f, 0.0f);
  return Point2F(static_cast<f32>(a / length), static_cast<f32>(b / length));
}

// The sideways coordinate goes first and the depth second: x for the left and right planes, z for
// the top and bottom ones.
inline f32 Dot(const Point2F& n, f32 a, f32 y) { return n.x * a + n.y * y; }

// Moves by bytes, not elements, so points can sit inside larger records. The stride must keep T
// aligned; 0 stays in place.
template <typename T>
T* Step(T* p, i32 stride) {
  return reinterpret_cast<T*>(reinterpret_cast<u8*>(p) + stride);
}
template <typename T>
const T* Step(const T* p, i32 stride) {
  return reinterpret_cast<const T*>(reinterpret_cast<const u8*>(p) + stride);
}

Point3F ToFloat(const Point3I& p) {
  return Point3F(static_cast<f32>(p.x), static_cast<f32>(p.y), static_cast<f32>(p.z));
}

}  // namespace

// ---- Camera base ----

RKCamera::RKCamera() : viewport(0, 0, 0, 0) {
  worldToCamera.Identity();
  worldToCamera.kind = kRotationIdentity;
  scaleMatrix.Identity();
  // SetObjectTransform later writes the projection scale into the diagonal without touching kind,
  // so the matrix must not pass for an identity or a rotation.
  scaleMatrix.kind = kRotationGeneral;
  objectTransform.objectToCamera.Identity();
  objectTransform.objectToWorld.Identity();
  objectTransform.objectToScreen.Identity();
  objectTransform.eyeInObject.Set(0.0f, 0.0f, 0.0f);
}

void RKCamera::Activate() {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  if (surface) {
    // Copied by value before SetClipRect replaces the surface's rectangle.
    gSavedClipRect = *surface->GetClipRectPtr();
    gHaveSavedClip = true;
    surface->SetClipRect(&viewport);
  }
  // A following camera takes its placement from its own context at each activation, which
  // overwrites what SetViewTransform set.
  if (followContext) {
    worldToCamera = *context.GetTransform();
    worldToCamera.Inverse();
    gTransformCache.Synchronise(this);
  }
  const i32 bits = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  // A bit count outside 1 to 16 is taken as 0, giving scale 1 and a valid shift; 4 bits give 16.
  subpixelScale = static_cast<f32>(1 << (bits > 0 && bits <= 16 ? bits : 0));
  const f32 s = subpixelScale;
  // A window without width or height has no projection; it is taken as one unit wide.
  f32 width = window[kWindowRight] - window[kWindowLeft];
  f32 height = window[kWindowBottom] - window[kWindowTop];
  if (width == 0.0f) width = 1.0f;
  // Minus one keeps the usual sign: bottom is less than top, and the negated s in scaleY makes the
  // result positive.
  if (height == 0.0f) height = -1.0f;
  const f32 scaleX = static_cast<f32>(viewport.Right() - viewport.Left()) * s / width;
  const f32 scaleY = static_cast<f32>(viewport.Bottom() - viewport.Top()) * (-s) / height;
  // Example: a 640 by 480 viewport at 0, 0, a window from -1 to 1 both ways and no sub-pixel bits
  // give scales 320 and 240 and the centre 320, 240. With 4 bits all four are 16 times larger.
  projectionScale.Set(scaleX, 1.0f, scaleY);
  // The viewport's corner is in pixels, the projection in sub-pixel units.
  screenCentre.Set(static_cast<f32>(viewport.Left()) * s - scaleX * window[kWindowLeft],
                   static_cast<f32>(viewport.Top()) * s + scaleY * window[kWindowTop]);
  gCurrentCamera = this;
  // The block still holds the matrices of the last object drawn, composed with an earlier view.
  objectTransformSet = 0;
  gTransformCache.OnActivate();
}

// Needs the projection scale and worldToCamera of the current activation. Points are row vectors,
// so products read left to right: object to world, to camera, then scaled. The middle scale is 1,
// so y in objectToScreen space is still the camera depth, and only the division by it remains for
// projecting.
void RKCamera::SetObjectTransform(const Matrix3F& objectToWorld) {
  scaleMatrix.Element(0, 0) = projectionScale.x;
  scaleMatrix.Element(1, 1) = 1.0f;
  scaleMatrix.Element(2, 2) = projectionScale.z;
  objectTransform.objectToWorld = objectToWorld;
  Matrix3F::Multiply(objectToWorld, worldToCamera, objectTransform.objectToCamera);
  Matrix3F::Multiply(objectTransform.objectToCamera, scaleMatrix, objectTransform.objectToScreen);
  Matrix3F inverse = objectTransform.objectToCamera;
  inverse.Inverse();
  // The eye is the origin of camera space, so the translation of the inverse is its place in the
  // object.
  objectTransform.eyeInObject = inverse.t;
  objectTransformSet = 1;
  if (RKLightSet* lights = GetCurrentLightSet()) lights->PrepareForObject();
}

// The object transform block is not recomposed here; it keeps the old view until the next
// SetObjectTransform.
void RKCamera::SetViewTransform(const Matrix3F& cameraToWorld) {
  worldToCamera = cameraToWorld;
  worldToCamera.Inverse();
  gTransformCache.Synchronise(this);
}

void RKCamera::EndFrame() {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  if (surface && gHaveSavedClip) surface->SetClipRect(&gSavedClipRect);
  gHaveSavedClip = false;
  gCurrentCamera = nullptr;
}

// ---- Perspective camera ----

RKPerspectiveCamera::RKPerspectiveCamera(const RectI& viewport_, const f32 window_[4],
                                         f32 nearDistance_, f32 focalDistance_, u8 followContext_) {
  // Only stores the settings. The scale, centre and side planes follow from them in Activate,
  // which must run before anything is projected or classified.
  viewport = viewport_;
  for (int i = 0; i < 4; ++i) window[i] = window_[i];
  nearDistance = nearDistance_;
  focalDistance = focalDistance_;
  followContext = followContext_;
  objectTransformSet = 0;
}

void RKPerspectiveCamera::SetWindow(const f32 window_[4], f32 focalDistance_) {
  for (int i = 0; i < 4; ++i) window[i] = window_[i];
  focalDistance = focalDistance_;
}

void RKPerspectiveCamera::Activate() {
  RKCamera::Activate();
  // The base sets the scale afresh each time, so the focal distance does not build up over frames.
  // The centre needs no such factor, since the window is measured on the projection plane itself.
  projectionScale.x *= focalDistance;
  projectionScale.z *= focalDistance;
  // Each plane runs through the eye and one window edge, with its normal pointing inwards. With
  // focal distance 1 and left edge -1 the normal is about (0.707, 0.707): x -2 at depth 1 gives
  // -0.707, outside, and x 0 gives 0.707, inside.
  planeLeft = Normalised(focalDistance, -window[kWindowLeft]);
  planeRight = Normalised(-focalDistance, window[kWindowRight]);
  planeTop = Normalised(-focalDistance, window[kWindowTop]);
  planeBottom = Normalised(focalDistance, -window[kWindowBottom]);
}

// Projection divides by the depth: the caller keeps points behind the eye away (a zero
// depth gives a saturated, never an undefined, coordinate).
void RKPerspectiveCamera::ProjectPoints(i32 count, const Point3F* points, RKProjectedPoint* out) {
  const f32 sx = projectionScale.x;
  const f32 sy = projectionScale.z;
  for (i32 i = 0; i < count; ++i) {
    const Point3F& p = points[i];
    const f32 inv = 1.0f / p.y;
    out[i].x = Round(p.x * sx * inv + screenCentre.x);
    out[i].y = Round(screenCentre.y - p.z * sy * inv);
    out[i].depth = Round(p.y);
    out[i].invDepth = inv;
  }
}

void RKPerspectiveCamera::ProjectPointsI(i32 count, const Point3I* points, RKProjectedPoint* out) {
  for (i32 i = 0; i < count; ++i) ProjectPointI(points[i], &out[i]);
}

RKProjectedPoint* RKPerspectiveCamera::ProjectPoint(const Point3F& p, RKProjectedPoint* out) {
  const f32 inv = 1.0f / p.y;
  out->x = Round(p.x * projectionScale.x * inv + screenCentre.x);
  out->y = Round(screenCentre.y - p.z * projectionScale.z * inv);
  out->depth = Round(p.y);
  out->invDepth = inv;
  return out;
}

RKProjectedPoint* RKPerspectiveCamera::ProjectPointI(const Point3I& p, RKProjectedPoint* out) {
  const f32 depth = static_cast<f32>(p.y);
  const f32 inv = 1.0f / depth;
  out->x = Round(static_cast<f32>(p.x) * projectionScale.x * inv + screenCentre.x);
  out->y = Round(screenCentre.y - static_cast<f32>(p.z) * projectionScale.z * inv);
  // Keeps the integer depth exactly, where a trip through f32 could round values beyond 24 bits.
  out->depth = p.y;
  out->invDepth = inv;
  return out;
}

// Takes the larger axis scale, so the result does not fall short on either axis. It is in
// sub-pixel units, and depth must not be zero: size 2 at depth 10 with scales 320 and 240 gives
// 64.
f32 RKPerspectiveCamera::ProjectSize(f32 size, f32 depth) {
  const f32 scale = projectionScale.x > projectionScale.z ? projectionScale.x : projectionScale.z;
  return size * scale / depth;
}

f32 RKPerspectiveCamera::ProjectSizeI(i32 size, i32 depth) {
  return ProjectSize(static_cast<f32>(size), static_cast<f32>(depth));
}

// For points that already went through objectToScreen; using ProjectPoint on them would apply the
// projection scale twice.
RKProjectedPoint* RKPerspectiveCamera::ProjectScaledPoint(const Point3F& p, RKProjectedPoint* out) {
  const f32 inv = 1.0f / p.y;
  out->x = Round(p.x * inv + screenCentre.x);
  out->y = Round(screenCentre.y - p.z * inv);
  out->depth = Round(p.y);
  out->invDepth = inv;
  return out;
}

// Works in two modes. With flags, every transformed point is stored in scaled, if given, and only
// those at or beyond the near distance are projected. Without flags, scaled is not written and
// every point is projected whatever its depth, so the caller must know that all lie in front of
// the eye.
void RKPerspectiveCamera::TransformProjectPoints(i32 count, const Point3F* points, Point3F* scaled,
                                                 RKProjectedPoint* projected, i32 inStride,
                                                 i32 scaledStride, i32 projectedStride, u8* flags,
                                                 u8* anyBehind) {
  const Matrix3F& m = objectTransform.objectToScreen;
  const Point3F* in = points;
  Point3F* s = scaled;
  RKProjectedPoint* out = projected;
  for (i32 i = 0; i < count; ++i) {
    Point3F t;
    Point3F::MultiplyMatrix3F(*in, m, t);
    if (flags) {
      // Stored before the near test, so points behind the plane are available too. Their slots are
      // still stepped over, which keeps all the arrays in line.
      if (s) *s = t;
      if (t.y >= nearDistance) {
        flags[i] = 0;
        ProjectScaledPoint(t, out);
      } else {
        flags[i] = 1;
        // Only ever set here, so the caller clears it before the first call and may gather several
        // calls in it.
        if (anyBehind) *anyBehind = 1;
      }
      if (s) s = Step(s, scaledStride);
    } else {
      ProjectScaledPoint(t, out);
    }
    in = Step(in, inStride);
    out = Step(out, projectedStride);
  }
}

void RKPerspectiveCamera::TransformProjectPointsI(i32 count, const Point3I* points, Point3F* scaled,
                                                  RKProjectedPoint* projected, i32 inStride,
                                                  i32 scaledStride, i32 projectedStride, u8* flags,
                                                  u8* anyBehind) {
  const Point3I* in = points;
  Point3F* s = scaled;
  RKProjectedPoint* out = projected;
  for (i32 i = 0; i < count; ++i) {
    const Point3F p = ToFloat(*in);
    // One point per call with zero strides; this loop does the stepping. The inner index is always
    // 0, hence the address of flags[i].
    TransformProjectPoints(1, &p, s, out, 0, 0, 0, flags ? &flags[i] : nullptr, anyBehind);
    in = Step(in, inStride);
    if (s && flags) s = Step(s, scaledStride);
    out = Step(out, projectedStride);
  }
}

RKProjectedPoint* RKPerspectiveCamera::TransformProjectPoint(const Point3F& point,
                                                             RKProjectedPoint* out) {
  Point3F t;
  Point3F::MultiplyMatrix3F(point, objectTransform.objectToScreen, t);
  return ProjectScaledPoint(t, out);
}

RKProjectedPoint* RKPerspectiveCamera::TransformProjectPointI(const Point3I& point,
                                                              RKProjectedPoint* out) {
  return TransformProjectPoint(ToFloat(point), out);
}

// Outside is returned at once, without other bits; otherwise the crossing bits add up, so a sphere
// over the near plane and a side gives 6. At distance -0.707 from a side, radius 1 crosses and
// radius 0.5 is outside. Near a corner of the view a sphere may count as crossing though no part
// of it is visible.
u32 RKPerspectiveCamera::ClassifyCameraSphere(const Point3F& c, f32 r) const {
  if (c.y + r < nearDistance) return kClassifyOutside;
  u32 code = kClassifyInside;
  if (c.y - r < nearDistance) code |= kClassifyCrossesNear;
  const f32 d[4] = {Dot(planeLeft, c.x, c.y), Dot(planeRight, c.x, c.y), Dot(planeBottom, c.z, c.y),
                    Dot(planeTop, c.z, c.y)};
  for (f32 distance : d) {
    if (distance < -r) return kClassifyOutside;
    if (distance < r) code |= kClassifyCrossesSide;
  }
  return code;
}

u32 RKPerspectiveCamera::ClassifySphere(const Point3F& centre, f32 radius) {
  Point3F c;
  Point3F::MultiplyMatrix3F(centre, objectTransform.objectToCamera, c);
  // The radius is passed on unchanged, which holds only while objectToCamera does not scale.
  return ClassifyCameraSphere(c, radius);
}

u32 RKPerspectiveCamera::ClassifySphereI(const Point3I& centre, i32 radius) {
  return ClassifySphere(ToFloat(centre), static_cast<f32>(radius));
}

// Tests in object space against eyeInObject, so the face needs no transforming. Only the sign
// counts: the normal need not have unit length, and a face seen edge-on is front.
u32 RKPerspectiveCamera::FaceOrientation(const RKFaceRecord& face) {
  const Point3F& e = objectTransform.eyeInObject;
  const f32 d = (e.x - face.point.x) * face.normal.x + (e.y - face.point.y) * face.normal.y +
                (e.z - face.point.z) * face.normal.z;
  return d >= 0.0f ? kFaceFront : kFaceBack;
}

// The square a point covers is measured in the same sub-pixel units as the projection, so
// the viewport's pixel edges are scaled to them.
u32 RKPerspectiveCamera::ClassifyObjectPoint(const Point3F& point) {
  Point3F c;
  Point3F::MultiplyMatrix3F(point, objectTransform.objectToCamera, c);
  if (c.y < nearDistance) return kClassifyOutside;
  // Reached only when the near distance is zero or less; avoids dividing by zero.
  if (c.y == 0.0f) c.y = 1.0f;
  RKProjectedPoint p;
  ProjectPoint(c, &p);
  const f32 s = subpixelScale;
  const f32 half = kPointHalfSize * s;
  const f32 left = static_cast<f32>(p.x) - half;
  const f32 right = static_cast<f32>(p.x) + half;
  const f32 top = static_cast<f32>(p.y) - half;
  const f32 bottom = static_cast<f32>(p.y) + half;
  const f32 vl = static_cast<f32>(viewport.Left()) * s;
  const f32 vt = static_cast<f32>(viewport.Top()) * s;
  const f32 vr = static_cast<f32>(viewport.Right()) * s;
  const f32 vb = static_cast<f32>(viewport.Bottom()) * s;
  // With a viewport from 0 to 640 and no sub-pixel bits, x -4 spans -7 to -1 and is outside, x 3
  // spans 0 to 6 and counts as crossing because touching an edge is enough, and x 4 is inside.
  if (right < vl || bottom < vt || left > vr || top > vb) return kClassifyOutside;
  if (right >= vr || bottom >= vb || left <= vl || top <= vt) return kClassifyCrossesSide;
  return kClassifyInside;
}

u32 RKPerspectiveCamera::ClassifyPoint(const Point3F& point) { return ClassifyObjectPoint(point); }

u32 RKPerspectiveCamera::ClassifyPointI(const Point3I& point) {
  return ClassifyObjectPoint(ToFloat(point));
}
