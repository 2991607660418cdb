// The Glide tests' fixture: the display fixture's host window, the built-in board at its
// defaults, and Glide closed again at the end whatever the test left open.
#pragma once

#include <gtest/gtest.h>

#include "graphics/glide/FXSurface.h"
#include "graphics/glide/GlideApi.h"
#include "graphics/tests/DisplayTestUtil.h"
#include "platform/display/GlideDevice.h"

namespace glidetest {

class GlideFixture : public displaytest::DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_TRUE(LoadGlideApi());
    plat::glide::ResetBoard();
    plat::glide::Board().boards = 1;
  }
  void TearDown() override {
    DisplayFixture::TearDown();
    ShutdownGlide();
    gGlideApi.grGlideShutdown();
    plat::glide::ResetBoard();
  }
  // Opens the board directly, as the probe does.
  void OpenBoard() {
    gGlideApi.grGlideInit();
    ASSERT_TRUE(gGlideApi.grSstWinOpen(nullptr, 7, 0, 0, 0, 2, 1));
  }
  static u16 Back(int x, int y) { return plat::glide::BufferPixels(1)[y * 640 + x]; }
  static u16 Front(int x, int y) { return plat::glide::BufferPixels(0)[y * 640 + x]; }
  static u16 Depth(int x, int y) { return plat::glide::BufferPixels(2)[y * 640 + x]; }
  static constexpr u16 Rgb565(u32 r, u32 g, u32 b) {
    return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
  // A vertex at a pixel centre of (x, y), with colour and alpha.
  static GlideVertex V(float x, float y, float r = 255, float g = 255, float b = 255,
                       float a = 255) {
    GlideVertex v;
    v.x = x;
    v.y = y;
    v.r = r;
    v.g = g;
    v.b = b;
    v.a = a;
    v.oow = v.tmu[0].oow = 1.0f;
    return v;
  }
  // Colour = the constant colour, opaque.
  static void ConstantColourMode(u32 argb) {
    gGlideApi.grColorCombine(1, 0, 1, 0, 0);
    gGlideApi.grAlphaCombine(1, 0, 1, 0, 0);
    gGlideApi.grAlphaBlendFunction(4, 0, 4, 0);
    gGlideApi.grConstantColorValue(argb);
  }
};

}  // namespace glidetest
