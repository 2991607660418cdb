/*
 * Rounds a scanline's 16.16 edges to a half-open pixel range and cuts it to the clip window and,
 * in two of the stages, to the free runs of a region row. A stage returns the next routine instead
 * of calling it: the filler with pieceStart and pieceEnd set, nextScanline when nothing is
 * visible, or stopWalk below the region. If a span meets several runs, the rest is parked in the
 * resume fields and spanContinue names the routine that takes it up. A setup function has to run
 * before the walk, as it installs the stage and resets regionState.
 */
#include "graphics/raster/SpanStages.h"

#include <algorithm>

namespace {

// The pixel range [start, end) of the scanline, kept inside the clip window.
bool RoundSpan(const RasterState& s, i32* start, i32* end) {
  if (s.spanY < s.clipTop || s.spanY > s.clipBottom) return false;
  // Both edges round up, so edges at 2.5 and 5.5 give 3 and 6, the pixels 3, 4 and 5. Spans that
  // share an edge therefore neither overlap nor leave a gap.
  i32 a = CeilPixel16(s.edgeX) >> 16;
  i32 b = CeilPixel16(WrapAdd(s.edgeX, s.spanWidth)) >> 16;
  if (!(a < b)) return false;
  a = std::max(a, s.clipLeft);
  // clipRight is the last visible pixel, while b is one past the end.
  b = std::min(b, s.clipRight + 1);
  if (a >= b) return false;
  *start = a;
  *end = b;
  return true;
}

RasterNext EnterFiller(RasterState& s, i32 start, i32 end) {
  s.pieceStart = ShiftLeft(start, 16);
  s.pieceEnd = ShiftLeft(end, 16);
  return {s.spanFiller};
}

// The region row of the current scanline, or null outside the table.
SpanRun** RegionRowHead(const RasterState& s) {
  const SpanRegion* region = s.spanRegion;
  if (!region || !region->rowRuns || s.regionRow < 0 || s.regionRow >= region->rows) return nullptr;
  return &region->rowRuns[s.regionRow];
}

// Shared state switch of the clip and cover stages: true when the scanline is inside the
// region (the caller goes on), else *next is where to go.
bool EnterRegionRow(RasterState& s, RasterNext* next) {
  switch (s.regionState) {
    case RegionStageState::FirstScanline:
      // Set once per walk; the later states use regionRow as it stands, so whatever steps spanY
      // has to step it too. It is negative when the walk starts above the region.
      s.regionRow = s.spanY - s.regionTop;
      if (s.spanY < s.regionTop) {
        s.regionState = RegionStageState::Above;
        *next = {s.nextScanline};
        return false;
      }
      s.regionState = RegionStageState::Inside;
      break;
    case RegionStageState::Above:
      if (s.spanY < s.regionTop) {
        *next = {s.nextScanline};
        return false;
      }
      s.regionState = RegionStageState::Inside;
      break;
    case RegionStageState::Inside:
      break;
    case RegionStageState::Below:
      *next = {s.stopWalk};
      return false;
  }
  // Also tested right after the first scanline, so a walk that starts below the region stops at
  // once.
  if (s.spanY >= s.regionBelow) {
    s.regionState = RegionStageState::Below;
    *next = {s.stopWalk};
    return false;
  }
  return true;
}

// ---- Clip stage ----

RasterNext ClipResume(RasterState& s);
RasterNext CoverResume(RasterState& s);

// Needs the runs sorted by x. A span [2, 12) over the runs 0..4 and 8..20 gives the piece [2, 5)
// and then resumes as [8, 12).
RasterNext ClipFind(RasterState& s, i32 start, i32 end, SpanRun* run) {
  while (run && run->right < start) run = run->next;
  if (!run) return {s.nextScanline};
  const i32 pieceStart = std::max(start, run->left);
  i32 pieceEnd = end;
  s.spanContinue = s.nextScanline;
  if (end > run->right) {
    SpanRun* successor = run->next;
    // A successor that starts exactly at end resumes too; that pass finds an empty piece and goes
    // to the next scanline.
    if (successor && successor->left <= end) {
      s.resumeEnd = end;
      s.resumeStart = successor->left;
      s.resumeRun = successor;
      s.spanContinue = &ClipResume;
    }
    pieceEnd = run->right + 1;
  }
  if (pieceStart >= pieceEnd) return {s.nextScanline};
  return EnterFiller(s, pieceStart, pieceEnd);
}

RasterNext ClipResume(RasterState& s) {
  return ClipFind(s, s.resumeStart, s.resumeEnd, s.resumeRun);
}

RasterNext SpanStageClip(RasterState& s) {
  RasterNext next{nullptr};
  if (!EnterRegionRow(s, &next)) return next;
  i32 start, end;
  if (!RoundSpan(s, &start, &end)) return {s.nextScanline};
  SpanRun** head = RegionRowHead(s);
  if (!head || !*head) return {s.nextScanline};
  return ClipFind(s, start, end, *head);
}

// ---- Cover stage ----

RasterNext CoverFind(RasterState& s, i32 start, i32 end, SpanRun** link) {
  // Works on the link that leads to the run, so a used-up run can be unhooked whether the row head
  // or another run points to it.
  SpanRun* run;
  while ((run = *link) != nullptr && run->right < start) link = &run->next;
  if (!run) return {s.nextScanline};
  if (end <= run->left) return {s.nextScanline};
  const i32 oldLeft = run->left;
  const i32 oldRight = run->right;
  i32 pieceStart = start;
  // The span covers the run's left part: run 5..20 under [0, 10) becomes 10..20, and the piece is
  // [5, 10).
  if (start <= run->left) {
    run->left = end;
    pieceStart = oldLeft;
  }
  s.spanContinue = s.nextScanline;
  i32 pieceEnd = end;
  if (end > oldRight) {
    SpanRun* successor = run->next;
    const bool resume = successor && successor->left < end;
    pieceEnd = oldRight + 1;
    // Cuts off the run's right part. If the left part was covered as well, left already equals end
    // and the run turns empty: 5..8 under [0, 12) becomes 12..4.
    run->right = pieceStart - 1;
    SpanRun** resumeLink = &run->next;
    if (run->right < run->left) {
      *link = run->next;
      // The empty run goes to the head of the free list for later splits. Its next then leads into
      // that list, so the resume has to start from link, which now holds the successor.
      run->next = s.regionFreeNodes;
      s.regionFreeNodes = run;
      resumeLink = link;
      run = nullptr;
    }
    if (resume) {
      s.resumeEnd = end;
      s.resumeStart = successor->left;
      s.resumeLink = resumeLink;
      s.spanContinue = &CoverResume;
    }
  }
  if (pieceStart >= pieceEnd) return {s.nextScanline};
  // Free pixels remain on both sides, so the run needs a second record: 0..20 under [5, 10)
  // becomes 0..4 and 10..20. A run trimmed above fails one of the two range tests. Without a free
  // record the run stays whole.
  if (run && pieceStart > run->left && pieceEnd <= run->right && s.regionFreeNodes) {
    SpanRun* piece = s.regionFreeNodes;
    s.regionFreeNodes = piece->next;
    piece->left = pieceEnd;
    piece->right = run->right;
    piece->next = run->next;
    run->next = piece;
    run->right = pieceStart - 1;
  }
  return EnterFiller(s, pieceStart, pieceEnd);
}

// resumeLink points into the row's list, so that list must not change between two pieces of a
// span.
RasterNext CoverResume(RasterState& s) {
  return CoverFind(s, s.resumeStart, s.resumeEnd, s.resumeLink);
}

RasterNext SpanStageCover(RasterState& s) {
  RasterNext next{nullptr};
  if (!EnterRegionRow(s, &next)) return next;
  i32 start, end;
  if (!RoundSpan(s, &start, &end)) return {s.nextScanline};
  SpanRun** head = RegionRowHead(s);
  if (!head || !*head) return {s.nextScanline};
  return CoverFind(s, start, end, head);
}

// Without a region both bounds are 0, so the walk stops at its first scanline from 0 on and draws
// nothing.
void RegionStageSetup(RasterState& s, RasterRoutine stage, RasterRoutine resume) {
  s.regionTop = s.spanRegion ? s.spanRegion->top : 0;
  s.regionBelow = s.spanRegion ? s.spanRegion->top + s.spanRegion->rows : 0;
  s.regionState = RegionStageState::FirstScanline;
  s.spanStage = stage;
  s.spanContinue = resume;
}

// Passes the vertices at or above the scanline, so that the edge from the result to its prev ends
// below it. The guard ends the search when no vertex lies lower.
EdgeVertex* MoveLeft(EdgeVertex* left, i32 scanline, i32 n) {
  for (i32 guard = 0; guard < n && left->prev->row <= scanline; ++guard) left = left->prev;
  return left;
}

EdgeVertex* MoveRight(EdgeVertex* right, i32 scanline, i32 n) {
  for (i32 guard = 0; guard < n && right->next->row <= scanline; ++guard) right = right->next;
  return right;
}

}  // namespace

RasterNext SpanStagePlain(RasterState& s) {
  i32 start, end;
  if (!RoundSpan(s, &start, &end)) return {s.nextScanline};
  return EnterFiller(s, start, end);
}

void SpanStagePlainSetup(RasterState& s) {
  s.spanStage = &SpanStagePlain;
  // A plain span is a single piece, so there is nothing to resume.
  s.spanContinue = nullptr;
}

void SpanStageClipSetup(RasterState& s) { RegionStageSetup(s, &SpanStageClip, &ClipResume); }

void SpanStageCoverSetup(RasterState& s) { RegionStageSetup(s, &SpanStageCover, &CoverResume); }

// Steps local copies of the edges and stores them after a full miss, which is how a hit leaves the
// state alone.
i32 SpanRegionHitTest(RasterState& s, const SpanRegion& region, i32 row) {
  i32 scanline = s.scanline;
  i32 leftX = s.leftX;
  i32 rightX = s.rightX;
  for (; scanline < s.segmentEnd; ++scanline, ++row) {
    const i32 r = CeilPixel16(rightX) >> 16;
    const i32 l = CeilPixel16(leftX) >> 16;
    if (r > l && row >= 0 && row < region.rows && region.rowRuns) {
      const SpanRun* run = region.rowRuns[row];
      while (run && run->right < l) run = run->next;
      if (run && r >= run->left) return 1;
    }
    leftX = WrapAdd(leftX, s.leftXStep);
    rightX = WrapAdd(rightX, s.rightXStep);
  }
  s.leftX = leftX;
  s.rightX = rightX;
  s.scanline = s.segmentEnd;
  return 0;
}

// Uses s as scratch space: scanline, segmentEnd and the edge fields are overwritten and must be
// set up again before drawing.
bool PolygonTouchesRegion(RasterState& s, const RasterPolygon& polygon, const SpanRegion& region) {
  EdgeVertex ring[kPolygonRingSlots];
  const i32 n = ConvertToRing(polygon, ring, kPolygonRingSlots, false);
  if (n < 3) return false;
  EdgeVertex* top = &ring[0];
  i32 bottom = ring[0].row;
  for (i32 i = 1; i < n; ++i) {
    if (ring[i].row < top->row) top = &ring[i];
    bottom = std::max(bottom, ring[i].row);
  }
  EdgeVertex* left = top;
  // A flat top can hold several vertices; the left edge starts at its last one along prev, the
  // right edge at its last one along next. Coming back to top means that all rows are equal and no
  // scanline is covered.
  for (i32 guard = 0; left->prev->row == left->row; ++guard) {
    left = left->prev;
    if (left == top || guard >= n) return false;
  }
  EdgeVertex* right = top;
  for (i32 guard = 0; guard < n && right->next->row == right->row; ++guard) right = right->next;
  s.scanline = left->row;
  SetupEdgeX(*left, *left->prev, &s.leftX, &s.leftXStep);
  SetupEdgeX(*right, *right->next, &s.rightX, &s.rightXStep);
  EdgeVertex* leftEnd = left->prev;
  EdgeVertex* rightEnd = right->next;
  const i32 regionBottom = region.top + region.rows;
  for (i32 guard = 0; guard <= 2 * n + 2; ++guard) {
    s.segmentEnd = std::min(leftEnd->row, rightEnd->row);
    if (s.scanline >= regionBottom) return false;
    // Lowering bottom too lets the test after the scan end the loop once the region's last row is
    // done.
    if (s.segmentEnd > regionBottom) {
      s.segmentEnd = regionBottom;
      bottom = regionBottom;
    }
    if (s.segmentEnd <= region.top) {
      // Skips k scanlines in one step. A wrapping multiplication gives the same bits as k wrapping
      // additions, so the edges match a walk row by row.
      const i32 k = s.segmentEnd - s.scanline;
      s.leftX = WrapAdd(s.leftX, WrapMul(k, s.leftXStep));
      s.rightX = WrapAdd(s.rightX, WrapMul(k, s.rightXStep));
      s.scanline = s.segmentEnd;
    } else {
      if (s.scanline < region.top) {
        const i32 k = region.top - s.scanline;
        s.leftX = WrapAdd(s.leftX, WrapMul(k, s.leftXStep));
        s.rightX = WrapAdd(s.rightX, WrapMul(k, s.rightXStep));
        s.scanline = region.top;
      }
      if (SpanRegionHitTest(s, region, s.scanline - region.top)) return true;
    }
    if (s.scanline >= bottom) return false;
    if (leftEnd->row <= s.scanline) {
      left = MoveLeft(leftEnd, s.scanline, n);
      leftEnd = left->prev;
      SetupEdgeX(*left, *leftEnd, &s.leftX, &s.leftXStep);
    }
    if (rightEnd->row <= s.scanline) {
      right = MoveRight(rightEnd, s.scanline, n);
      rightEnd = right->next;
      SetupEdgeX(*right, *rightEnd, &s.rightX, &s.rightXStep);
    }
  }
  return false;
}
