/*
 * Walks a pair of polygon edges down the screen as a chain of small stages, each returning the
 * next one to run. Begin binds one Walker instance into RasterState; Entry then loads the running
 * values, Loop publishes a scanline to the span stage, and Step advances the edges and loops until
 * segmentEnd. Leave stores the running values back, so an edge that outlasts the segment carries
 * on in the next. The per-span walkers put Gradient in front of the filler to work out the d/dx
 * steps.
 */
#include "graphics/raster/EdgeWalkers.h"

#include "graphics/raster/SpanStages.h"

RasterState gRasterState;

namespace {

// What a walker carries.
enum : u32 {
  kShade = 1,       // Gouraud shade
  kTex = 2,         // u and v
  kPersp = 4,       // w as well
  kHazePair = 8,    // haze on both edges, averaged into one shade row per scanline
  kHazePixel = 16,  // haze interpolated per pixel
  kPerSpan = 32,    // the d/dx steps come from the span's two ends
};

// K is a sum of the flags above, so each instance holds just the code for the values it carries.
// Where a value runs depends on the kind: perspective walkers step spanU, spanV and spanW
// themselves, affine ones step runU and runV, and shade runs in spanShade except in the untextured
// per-span walker, which steps leftShade. Entry, Step and Leave must agree on that choice.
template <u32 K>
struct Walker {
  static constexpr bool shade = (K & kShade) != 0;
  static constexpr bool tex = (K & kTex) != 0;
  static constexpr bool persp = (K & kPersp) != 0;
  static constexpr bool hazePair = (K & kHazePair) != 0;
  static constexpr bool hazePixel = (K & kHazePixel) != 0;
  static constexpr bool perSpan = (K & kPerSpan) != 0;

  // destRow must arrive pointing at row 0, because the first scanline's offset is added here; a
  // second call for the same polygon would add it again. fillerEntry must already be set, as the
  // constant-gradient walkers copy it now.
  static void Begin(RasterState& s) {
    s.destRow += static_cast<std::ptrdiff_t>(s.scanline) * s.destStride;
    s.stopWalk = &Stop;
    s.walkEdges = &Entry;
    s.nextScanline = &Step;
    s.spanFiller = perSpan ? &Gradient : s.fillerEntry;
    // Without a continuation, a filled span leads straight to the next scanline. One already set
    // is kept, and regionRow becomes the row within spanRegion: scanline 12 with top 10 gives 2.
    if (!s.spanContinue) {
      s.spanContinue = &Step;
    } else {
      s.regionRow = s.spanRegion ? s.scanline - s.spanRegion->top : 0;
    }
  }

  // Walk entry: picks up the running values of the edges that continue.
  static RasterNext Entry(RasterState& s) {
    if constexpr (shade && (tex || !perSpan)) s.spanShade = s.leftShade;
    if constexpr (hazePixel && !perSpan) s.spanHaze = s.leftHaze;
    if constexpr (tex && !persp) {
      s.runU = s.leftU;
      s.runV = s.leftV;
      if constexpr (perSpan) {
        s.runRightU = s.rightU;
        s.runRightV = s.rightV;
      }
    }
    if constexpr (persp) {
      s.spanU = s.leftU;
      s.spanV = s.leftV;
      s.spanW = s.leftW;
    }
    return Loop(s);
  }

  static RasterNext Loop(RasterState& s) {
    // segmentEnd is exclusive, so a segment with no rows leaves at once. The test is for equality,
    // so scanline must not be past segmentEnd on entry.
    if (s.scanline == s.segmentEnd) return Leave(s);
    s.spanY = s.scanline;
    s.edgeX = s.leftX;
    const i32 width = WrapSub(s.rightX, s.leftX);
    if constexpr (perSpan && tex) {
      // An empty textured span goes straight to Step: the edges still advance, and Gradient does
      // not divide by a zero width.
      if (width == 0) return {&Step};
    }
    s.spanWidth = width;
    if constexpr (!perSpan) {
      if constexpr (tex && !persp) {
        s.spanU = s.runU;
        s.spanV = s.runV;
      }
      if constexpr (hazePair) s.spanHazeRow = HazeRowOf(s, s.leftHaze, s.rightHaze);
    } else {
      if constexpr (shade && !tex) s.spanShade = s.leftShade;
      if constexpr (hazePixel && !tex) s.spanHaze = s.leftHaze;
      // Re-arms Gradient, which unhooks itself after the first piece of a scanline.
      s.spanFiller = &Gradient;
    }
    return {s.spanStage};
  }

  // Runs once per visible scanline, before the first piece reaches the filler.
  static RasterNext Gradient(RasterState& s) {
    if constexpr (perSpan) {
      // spanWidth is 16.16, so r is one over the width in pixels: for 4 pixels, 0x40000, r is
      // 0.25, and a shade difference of 0x80000 becomes a step of 0x20000.
      const f64 r = 65536.0 / static_cast<f64>(s.spanWidth);
      if constexpr (shade) {
        const i32 left = tex ? s.spanShade : s.leftShade;
        s.spanShadeStepX = FloatToIntTrunc(static_cast<f64>(WrapSub(s.rightShade, left)) * r);
      }
      if constexpr (hazePixel) {
        if constexpr (tex) s.spanHaze = s.leftHaze;
        s.spanHazeStepX = FloatToIntTrunc(static_cast<f64>(WrapSub(s.rightHaze, s.leftHaze)) * r);
      }
      if constexpr (tex && !persp) {
        const f64 du = (static_cast<f64>(s.runRightU) - s.runU) * r;
        const f64 dv = (static_cast<f64>(s.runRightV) - s.runV) * r;
        s.spanUStepX = static_cast<f32>(du);
        s.spanVStepX = static_cast<f32>(dv);
        s.spanUStepXInt = FloatToIntTrunc(du);
        s.spanVStepXInt = FloatToIntTrunc(dv);
        s.spanU = s.runU;
        s.spanV = s.runV;
      }
      if constexpr (persp) {
        s.spanUStepX = static_cast<f32>((static_cast<f64>(s.rightU) - s.spanU) * r);
        s.spanVStepX = static_cast<f32>((static_cast<f64>(s.rightV) - s.spanV) * r);
        s.spanWStepX = static_cast<f32>((static_cast<f64>(s.rightW) - s.spanW) * r);
      }
      // Done here and not in Loop, so a scanline that never reaches the filler skips the work.
      if constexpr (hazePair) s.spanHazeRow = HazeRowOf(s, s.leftHaze, s.rightHaze);
    }
    // Further pieces of this scanline go straight to the filler and share the steps found above.
    s.spanFiller = s.fillerEntry;
    return {s.fillerEntry};
  }

  // Also runs for skipped spans, so the edge values always belong to the row in scanline.
  static RasterNext Step(RasterState& s) {
    s.scanline = WrapAdd(s.scanline, 1);
    s.leftX = WrapAdd(s.leftX, s.leftXStep);
    s.rightX = WrapAdd(s.rightX, s.rightXStep);
    s.destRow += s.destStride;
    if (s.spanRegion) ++s.regionRow;
    if constexpr (shade) {
      if constexpr (perSpan && !tex) {
        s.leftShade = WrapAdd(s.leftShade, s.leftShadeStep);
      } else {
        s.spanShade = WrapAdd(s.spanShade, s.leftShadeStep);
      }
      if constexpr (perSpan) s.rightShade = WrapAdd(s.rightShade, s.rightShadeStep);
    }
    if constexpr (hazePixel) {
      if constexpr (perSpan) {
        s.leftHaze = WrapAdd(s.leftHaze, s.leftHazeStep);
        s.rightHaze = WrapAdd(s.rightHaze, s.rightHazeStep);
      } else {
        s.spanHaze = WrapAdd(s.spanHaze, s.leftHazeStep);
      }
    }
    if constexpr (tex && !persp) {
      s.runU += s.leftUStep;
      s.runV += s.leftVStep;
      if constexpr (perSpan) {
        s.runRightU += s.rightUStep;
        s.runRightV += s.rightVStep;
      }
    }
    if constexpr (persp) {
      s.spanU += s.leftUStep;
      s.spanV += s.leftVStep;
      s.spanW += s.leftWStep;
      if constexpr (perSpan) {
        s.rightU += s.rightUStep;
        s.rightV += s.rightVStep;
        s.rightW += s.rightWStep;
      }
    }
    if constexpr (hazePair) {
      s.leftHaze = WrapAdd(s.leftHaze, s.leftHazeStep);
      s.rightHaze = WrapAdd(s.rightHaze, s.rightHazeStep);
    }
    return Loop(s);
  }

  // Ends the segment early, leaving scanline where a full walk would have left it for the set-up
  // to read.
  static RasterNext Stop(RasterState& s) {
    s.scanline = s.segmentEnd;
    return Leave(s);
  }

  // Hands the running values back so that a continuing edge resumes where it stopped.
  static RasterNext Leave(RasterState& s) {
    // The mirror of Entry. Values stepped in place, such as rightShade and the haze pair, need no
    // copy back.
    if constexpr (shade && (tex || !perSpan)) s.leftShade = s.spanShade;
    if constexpr (hazePixel && !perSpan) s.leftHaze = s.spanHaze;
    if constexpr (tex && !persp) {
      s.leftU = s.runU;
      s.leftV = s.runV;
      if constexpr (perSpan) {
        s.rightU = s.runRightU;
        s.rightV = s.runRightV;
      }
    }
    if constexpr (persp) {
      s.leftU = s.spanU;
      s.leftV = s.spanV;
      s.leftW = s.spanW;
    }
    return {nullptr};
  }
};

}  // namespace

void WalkFlat(RasterState& s) { Walker<0>::Begin(s); }
void WalkShade(RasterState& s) { Walker<kShade>::Begin(s); }
void WalkHazePixel(RasterState& s) { Walker<kHazePixel>::Begin(s); }
// The textured walkers without per-pixel haze all carry the haze pair, even for a polygon without
// haze; the set-up zeroes the haze values in that case.
void WalkAffine(RasterState& s) { Walker<kTex | kHazePair>::Begin(s); }
void WalkAffineShade(RasterState& s) { Walker<kShade | kTex | kHazePair>::Begin(s); }
void WalkPerspective(RasterState& s) { Walker<kTex | kPersp | kHazePair>::Begin(s); }
void WalkPerspectiveShade(RasterState& s) { Walker<kShade | kTex | kPersp | kHazePair>::Begin(s); }
void WalkPerspectiveHazePixel(RasterState& s) { Walker<kTex | kPersp | kHazePixel>::Begin(s); }
void WalkShadeSpan(RasterState& s) { Walker<kShade | kPerSpan>::Begin(s); }
void WalkHazePixelSpan(RasterState& s) { Walker<kHazePixel | kPerSpan>::Begin(s); }
void WalkAffineSpan(RasterState& s) { Walker<kTex | kHazePair | kPerSpan>::Begin(s); }
void WalkAffineShadeSpan(RasterState& s) { Walker<kShade | kTex | kHazePair | kPerSpan>::Begin(s); }
void WalkPerspectiveSpan(RasterState& s) { Walker<kTex | kPersp | kHazePair | kPerSpan>::Begin(s); }
void WalkPerspectiveShadeSpan(RasterState& s) {
  Walker<kShade | kTex | kPersp | kHazePair | kPerSpan>::Begin(s);
}
void WalkPerspectiveHazePixelSpan(RasterState& s) {
  Walker<kTex | kPersp | kHazePixel | kPerSpan>::Begin(s);
}

// A slot number adds up the values of kShade, kTex, kPersp and kHazePixel: slot 22 is 16 + 4 + 2.
// A null slot, such as 4, perspective without texture, makes the polygon set-ups return without
// drawing.
const WalkerBegin WalkerTableA[32] = {
    &WalkFlat,
    &WalkShade,
    &WalkAffine,
    &WalkAffineShade,
    nullptr,
    nullptr,
    &WalkPerspective,
    &WalkPerspectiveShade,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &WalkHazePixel,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &WalkPerspectiveHazePixel,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Must keep the slot order of WalkerTableA, since both are looked up with the same index. Slot 0
// is WalkFlat in both, as it has no values that need d/dx steps.
const WalkerBegin WalkerTableB[32] = {
    &WalkFlat,
    &WalkShadeSpan,
    &WalkAffineSpan,
    &WalkAffineShadeSpan,
    nullptr,
    nullptr,
    &WalkPerspectiveSpan,
    &WalkPerspectiveShadeSpan,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &WalkHazePixelSpan,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &WalkPerspectiveHazePixelSpan,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
