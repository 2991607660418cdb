// The Direct3D-shaped device on the headless host: what it enumerates, its texture surfaces
// and their memory, the execute buffer's checks and recording, and its pixels against the
// Glide board's for the same triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/glide/tests/GlideTestUtil.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DisplayDriver.h"

namespace {

using namespace plat;

// A fixture for tests that talk to the device directly. SetUp leaves only `dd` and `d3d` ready; a
// test that draws calls OpenDevice first, then goes round the same path: Code builds an
// instruction stream, Stream puts it in the buffer, `device->Execute` runs it and Pixel reads the
// back buffer.
class D3DDeviceTest : public glidetest::GlideFixture {
 protected:
  // Tests change Direct3DSettings and the recording without restoring them, hence the resets here
  // and in TearDown. If an ASSERT fails, gtest skips the test body but still runs TearDown, which
  // copes with the pointers left null.
  void SetUp() override {
    GlideFixture::SetUp();
    display::ResetDriver();
    display::ResetDirect3D();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), kDdOk);
    ASSERT_EQ(dd->SetCooperativeLevel(window, 0x57), kDdOk);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), kDdOk);
    ASSERT_EQ(dd->QueryInterface(kIidDirect3D, reinterpret_cast<void**>(&d3d)), kDdOk);
  }
  // Releases what was made last first, with `dd` at the end, and skips whatever the test never
  // opened. Textures are not held by the fixture: a test must release its own, with every
  // interface queried from them, before it returns.
  void TearDown() override {
    if (buffer) buffer->Release();
    if (viewport) viewport->Release();
    if (device) device->Release();
    if (back) back->Release();
    if (front) front->Release();
    if (d3d) d3d->Release();
    if (dd) dd->Release();
    // Read before the resets below, so that the counts show what the test itself left behind.
    EXPECT_EQ(display::LiveSurfaceCount(), 0);
    EXPECT_EQ(display::TextureMemoryUsed(), 0u);
    display::ResetDirect3D();
    display::ResetDriver();
    GlideFixture::TearDown();
  }
  // The flip chain, the device on its back buffer and a whole-screen viewport.
  void OpenDevice(const Guid& guid = kGuidHardwareDevice) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = kDdsdCaps | kDdsdBackBufferCount;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = 0x6218;
    ASSERT_EQ(dd->CreateSurface(&desc, &front, nullptr), kDdOk);
    DdsCaps caps{kDdscapsBackBuffer};
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), kDdOk);
    // The device is queried from the back buffer, so that is the surface it draws on and the one
    // Pixel must read; nothing is flipped.
    ASSERT_EQ(back->QueryInterface(guid, reinterpret_cast<void**>(&device)), kDdOk);
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), kDdOk);
    ASSERT_EQ(device->AddViewport(viewport), kDdOk);
    D3dViewportDesc v;
    v.dwWidth = 640;
    v.dwHeight = 480;
    ASSERT_EQ(viewport->SetViewport(&v), kDdOk);
    D3dExecuteBufferDesc b;
    b.dwFlags = kD3ddebBufSize;
    // Stream does not check for room, so vertices and code together must fit in these 4096 bytes.
    // The largest stream used here has six 32-byte vertices and 64 bytes of code, 256 in all.
    b.dwBufferSize = 4096;
    ASSERT_EQ(device->CreateExecuteBuffer(&b, &buffer, nullptr), kDdOk);
  }
  // Returns null when the surface cannot be created, which is how a test sees that texture memory
  // has run out. Otherwise the caller owns the surface. `memory` is the extra capability bits that
  // place it in video or system memory.
  DirectDrawSurface* Texture(uint32_t w, uint32_t h, uint32_t memory, uint32_t alphaMask = 0x8000) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = kDdsdCaps | kDdsdWidth | kDdsdHeight | kDdsdPixelFormat;
    desc.dwWidth = w;
    desc.dwHeight = h;
    desc.ddsCaps.dwCaps = kDdscapsTexture | memory;
    desc.ddpfPixelFormat.dwFlags = kDdpfRgb | kDdpfAlphaPixels;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = alphaMask;
    DirectDrawSurface* s = nullptr;
    return dd->CreateSurface(&desc, &s, nullptr) == kDdOk ? s : nullptr;
  }
  // The callback is a plain function pointer, so only a lambda without captures can be passed.
  static void FillTexels(DirectDrawSurface* s, uint16_t (*texel)(int x, int y)) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, kDdlockWait, nullptr), kDdOk);
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
      // Rows are stepped by `lPitch`, which is in bytes and may exceed the width of the texels, so
      // the address is worked out on a byte pointer before the cast.
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) +
                                              static_cast<size_t>(y) * desc.lPitch);
      for (uint32_t x = 0; x < desc.dwWidth; ++x)
        row[x] = texel(static_cast<int>(x), static_cast<int>(y));
    }
    ASSERT_EQ(s->Unlock(nullptr), kDdOk);
  }

  // Writes vertices and an instruction stream into the buffer and sets its execute data.
  void Stream(const std::vector<D3dTlVertex>& vertices, const std::vector<uint8_t>& code) {
    D3dExecuteBufferDesc desc;
    ASSERT_EQ(buffer->Lock(&desc), kDdOk);
    auto* bytes = static_cast<uint8_t*>(desc.lpData);
    std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(D3dTlVertex));
    // The code follows the vertices directly: three vertices of 32 bytes put it at offset 96.
    const uint32_t codeAt = static_cast<uint32_t>(vertices.size() * sizeof(D3dTlVertex));
    std::memcpy(bytes + codeAt, code.data(), code.size());
    ASSERT_EQ(buffer->Unlock(), kDdOk);
    // Set again for each stream, because Execute finds the code by this offset and length, and
    // both change with the number of vertices and instructions.
    D3dExecuteData data;
    data.dwVertexCount = static_cast<uint32_t>(vertices.size());
    data.dwInstructionOffset = codeAt;
    data.dwInstructionLength = static_cast<uint32_t>(code.size());
    ASSERT_EQ(buffer->SetExecuteData(&data), kDdOk);
  }
  // Appends the value's bytes just as they lie in memory, so T must be a plain structure whose
  // layout is that of the stream.
  template <class T>
  static void Put(std::vector<uint8_t>& code, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    code.insert(code.end(), p, p + sizeof value);
  }
  // Writes only the 4-byte header. The caller must follow it with exactly `size * count` bytes,
  // since that is how a reader finds the next header: two triangles of 8 bytes put it 20 bytes
  // further on. The refusal test breaks this on purpose.
  static void Op(std::vector<uint8_t>& code, uint8_t opcode, uint8_t size, uint16_t count) {
    Put(code, D3dInstruction{opcode, size, count});
  }
  // Copies n vertices, sets the states and draws the triangles.
  static std::vector<uint8_t> Code(uint16_t n, const std::vector<D3dState>& states,
                                   const std::vector<D3dTriangle>& triangles) {
    std::vector<uint8_t> code;
    // The copy stands before the triangles because their indices refer to the copied vertices. `n`
    // is taken as given, so a test can ask for more vertices than it streams.
    Op(code, kD3dopProcessVertices, 16, 1);
    Put(code, D3dProcessVertices{kD3dprocessverticesCopy, 0, 0, n, 0});
    // With no states the instruction is left out altogether, rather than written with a count of
    // 0.
    if (!states.empty()) {
      Op(code, kD3dopStateRender, 8, static_cast<uint16_t>(states.size()));
      for (const D3dState& s : states) Put(code, s);
    }
    Op(code, kD3dopTriangle, 8, static_cast<uint16_t>(triangles.size()));
    for (const D3dTriangle& t : triangles) Put(code, t);
    Op(code, kD3dopExit, 0, 0);
    return code;
  }
  uint16_t Pixel(int x, int y) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof desc;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void. The coordinates are not checked; they must lie within 640 by 480.
    EXPECT_EQ(back->Lock(nullptr, &desc, kDdlockWait, nullptr), kDdOk);
    const uint16_t p = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) +
                                                         static_cast<size_t>(y) * desc.lPitch)[x];
    back->Unlock(nullptr);
    return p;
  }
  // The default specular has alpha 255, which means no fog: fog is full at alpha 0. The default
  // `rhw` of 1 makes perspective correction have no effect.
  static D3dTlVertex T(float x, float y, uint32_t colour, float tu = 0, float tv = 0, float rhw = 1,
                       uint32_t specular = 0xFF000000u, float z = 0.5f) {
    D3dTlVertex v;
    v.sx = x;
    v.sy = y;
    v.sz = z;
    v.rhw = rhw;
    v.color = colour;
    v.specular = specular;
    v.tu = tu;
    v.tv = tv;
    return v;
  }
  // The same vertex for the board: colour channels, fog amount in alpha, texels of a 16 wide
  // texture.
  static GlideVertex G(const D3dTlVertex& v, bool perspective, int texSize = 16) {
    // The half pixel makes up for the two devices' different pixel centres; without it they would
    // cover different pixels along the edges. The fog scale is turned round: a specular alpha of
    // 0x80, 128, becomes a fog amount of 127.
    GlideVertex g = V(v.sx + 0.5f, v.sy + 0.5f, static_cast<float>((v.color >> 16) & 0xFF),
                      static_cast<float>((v.color >> 8) & 0xFF), static_cast<float>(v.color & 0xFF),
                      static_cast<float>(255 - (v.specular >> 24)));
    // With perspective, the board takes texture coordinates already multiplied by 1/w and divides
    // them again at each pixel. With `q` at 1 that division changes nothing, and the coordinates
    // run evenly across the screen.
    const float q = perspective ? v.rhw : 1.0f;
    g.oow = g.tmu[0].oow = q;
    // The board's s runs 0..256 over the texture's longer side.
    g.tmu[0].sow = v.tu * 256.0f * q;
    // For example, `tv` 2 with `rhw` 0.5 gives 256 here; divided by the 0.5 in `oow` it is 512,
    // two whole heights of the texture.
    g.tmu[0].tow = v.tv * 256.0f * q;
    (void)texSize;
    return g;
  }

  // Each non-null pointer holds one reference that TearDown gives back, so a test must not release
  // these itself.
  DirectDraw* dd = nullptr;
  Direct3D* d3d = nullptr;
  DirectDrawSurface* front = nullptr;
  DirectDrawSurface* back = nullptr;
  Direct3DDevice* device = nullptr;
  Direct3DViewport* viewport = nullptr;
  Direct3DExecuteBuffer* buffer = nullptr;
};

// What the enumeration callbacks saw, in the order they were called. Entries at the same index in
// `guids` and the two model lists belong to one device, and those in `alphaMasks` and `bits` to
// one format.
struct Seen {
  std::vector<Guid> guids;
  std::vector<uint32_t> hardwareModels, emulationModels;
  std::vector<uint32_t> alphaMasks, bits;
};

// Copies the values out, so nothing points at the enumerator's data afterwards. The Ok result asks
// for the next device; a cancel would end the enumeration early and leave the lists short.
HResult CollectDevice(Guid* guid, const char*, const char*, D3dDeviceDesc* hw, D3dDeviceDesc* emu,
                      void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->guids.push_back(*guid);
  seen->hardwareModels.push_back(hw->dcmColorModel);
  seen->emulationModels.push_back(emu->dcmColorModel);
  return kD3denumretOk;
}

HResult CollectFormat(DdSurfaceDesc* desc, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->alphaMasks.push_back(desc->ddpfPixelFormat.dwRGBAlphaBitMask);
  seen->bits.push_back(desc->ddpfPixelFormat.dwRGBBitCount);
  return kD3denumretOk;
}

// A null guid stands for the primary display driver, the only one expected here.
int CountDriver(Guid* guid, const char*, const char*, void* context) {
  EXPECT_EQ(guid, nullptr);
  ++*static_cast<int*>(context);
  return kDdenumretOk;
}

TEST_F(D3DDeviceTest, TheDriverAndTheDevicesAreEnumeratedAndMonochromeIsAllTheSettingLeaves) {
  RegisterDirectDrawModule();
  ModuleHandle module = LoadLibrary("DDRAW.DLL");
  auto enumerate =
      reinterpret_cast<DirectDrawEnumerateProc>(GetProcAddress(module, "DirectDrawEnumerateA"));
  ASSERT_NE(enumerate, nullptr);
  int drivers = 0;
  EXPECT_EQ(enumerate(CountDriver, &drivers), kDdOk);
  EXPECT_EQ(drivers, 1);
  FreeLibrary(module);
  DdCaps caps, emulation;
  caps.dwSize = emulation.dwSize = sizeof(DdCaps);
  ASSERT_EQ(dd->GetCaps(&caps, &emulation), kDdOk);
  EXPECT_TRUE(caps.dwCaps & kDdcaps3D);

  Seen seen;
  ASSERT_EQ(d3d->EnumDevices(CollectDevice, &seen), kDdOk);
  ASSERT_EQ(seen.guids.size(), 2u);
  EXPECT_EQ(seen.emulationModels[0], kD3dColorRgb);
  EXPECT_EQ(seen.hardwareModels[1], kD3dColorRgb);
  // Either value being non-zero makes the OR non-zero, so this one check says that the first
  // device has no hardware model and the second no emulation model.
  EXPECT_EQ(seen.hardwareModels[0] | seen.emulationModels[1], 0u);

  OpenDevice();
  ASSERT_EQ(device->EnumTextureFormats(CollectFormat, &seen), kDdOk);
  EXPECT_EQ(seen.bits, (std::vector<uint32_t>{8, 16, 16, 16}));
  // Read together with `bits`: after the 8-bit format come three 16-bit ones with no alpha, one
  // bit of alpha and four bits of alpha.
  EXPECT_EQ(seen.alphaMasks, (std::vector<uint32_t>{0, 0, 0x8000, 0xF000}));

  display::Direct3DSettings().monochromeOnly = true;
  // A fresh record, because the callbacks append and `seen` still holds the first enumeration.
  Seen mono;
  ASSERT_EQ(d3d->EnumDevices(CollectDevice, &mono), kDdOk);
  ASSERT_EQ(mono.guids.size(), 1u);
  EXPECT_EQ(mono.hardwareModels[0], 0u);
  EXPECT_EQ(mono.emulationModels[0], kD3dColorMono);
  Direct3DDevice* none = nullptr;
  // The monochrome device is listed but cannot be opened on the back buffer. Nothing is handed
  // out, so there is nothing to release.
  EXPECT_EQ(back->QueryInterface(mono.guids[0], reinterpret_cast<void**>(&none)), kErrNoInterface);
  EXPECT_EQ(none, nullptr);
}

TEST_F(D3DDeviceTest, VideoTexturesTakeTheBudgetAndLoadKeepsTexelsAndKey) {
  // Room for exactly three textures: 16 by 16 texels of 2 bytes are 512 bytes each, 1536 together.
  display::Direct3DSettings().textureMemory = 3 * 16 * 16 * 2;
  DirectDrawSurface* video[3] = {Texture(16, 16, kDdscapsVideoMemory | kDdscapsAllocOnLoad),
                                 Texture(16, 16, kDdscapsVideoMemory),
                                 Texture(16, 16, kDdscapsVideoMemory)};
  for (DirectDrawSurface* s : video) ASSERT_NE(s, nullptr);
  EXPECT_EQ(display::TextureMemoryUsed(), 3u * 512u);
  // The budget is spent; system-memory textures are not counted.
  EXPECT_EQ(Texture(16, 16, kDdscapsVideoMemory), nullptr);
  DirectDrawSurface* system = Texture(16, 16, kDdscapsSystemMemory);
  ASSERT_NE(system, nullptr);
  // This slot is not used again; the end of the test releases only the first two.
  video[2]->Release();
  EXPECT_EQ(display::TextureMemoryUsed(), 2u * 512u);

  // Every texel gets a different value and only the top-left one is 0, so the key below matches
  // that texel alone.
  FillTexels(system, [](int x, int y) { return static_cast<uint16_t>(x + 16 * y); });
  DdColorKey key{0, 0};
  ASSERT_EQ(system->SetColorKey(kDdckeySrcBlt, &key), kDdOk);
  Direct3DTexture *from = nullptr, *to = nullptr;
  ASSERT_EQ(system->QueryInterface(kIidDirect3DTexture, reinterpret_cast<void**>(&from)), kDdOk);
  ASSERT_EQ(video[0]->QueryInterface(kIidDirect3DTexture, reinterpret_cast<void**>(&to)), kDdOk);
  // The key was set on the system texture only and before the load, so a transparent texel in the
  // drawing further down proves that Load carried it over.
  ASSERT_EQ(to->Load(from), kDdOk);
  OpenDevice();
  uint32_t handle = 0, again = 0;
  ASSERT_EQ(to->GetHandle(device, &handle), kDdOk);
  ASSERT_EQ(to->GetHandle(device, &again), kDdOk);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(handle, again);
  // A plain surface is no texture.
  Direct3DTexture* not_texture = nullptr;
  EXPECT_EQ(back->QueryInterface(kIidDirect3DTexture, reinterpret_cast<void**>(&not_texture)),
            kErrNoInterface);

  // Texel 0 is keyed: the top-left texel of a textured triangle leaves the clear colour.
  Stream({T(0, 0, 0xFFFFFFFF, 0, 0), T(32, 0, 0xFFFFFFFF, 1, 0), T(0, 32, 0xFFFFFFFF, 0, 1)},
         Code(3, {{kD3drsTextureHandle, handle}, {kD3drsTextureMapBlend, 2}}, {{0, 1, 2, 0}}));
  // The triangle stretches 16 texels over 32 pixels, two pixels to a texel. Pixel (0, 0) therefore
  // shows the keyed texel 0, and pixel (3, 0) shows texel 1, whose value is not the key.
  ASSERT_EQ(device->Execute(buffer, viewport, kD3dexecuteUnclipped), kDdOk);
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_NE(Pixel(3, 0), 0u);

  // The texture interfaces hold references of their own, so releasing the surfaces alone would
  // leave them counted as live in TearDown.
  from->Release();
  to->Release();
  system->Release();
  video[0]->Release();
  video[1]->Release();
}

TEST_F(D3DDeviceTest, BadStreamsAreRefusedAndGoodOnesRecorded) {
  OpenDevice();
  display::Direct3DRecording().on = true;
  const std::vector<D3dTlVertex> three = {T(10, 10, 0xFFFF0000), T(40, 10, 0xFFFF0000),
                                          T(10, 40, 0xFFFF0000)};
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
  };
  std::vector<Case> cases;
  // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
  cases.push_back({"an index past the vertices", Code(3, {}, {{0, 1, 3, 0}})});
  cases.push_back({"a copy past the vertices", Code(4, {}, {{0, 1, 2, 0}})});
  cases.push_back({"a state number past the table", Code(3, {{128, 1}}, {{0, 1, 2, 0}})});
  // The header promises 500 entries of 8 bytes, 4000 bytes, in a stream that is only 4 bytes long.
  std::vector<uint8_t> longCount;
  Op(longCount, kD3dopTriangle, 8, 500);  // far more entries than the stream holds
  cases.push_back({"a count past the stream", longCount});
  std::vector<uint8_t> wrongSize;
  Op(wrongSize, kD3dopTriangle, 6, 1);
  Put(wrongSize, D3dTriangle{0, 1, 2, 0});
  cases.push_back({"an entry size that is not the published one", wrongSize});
  std::vector<uint8_t> unknown;
  Op(unknown, 77, 0, 0);
  cases.push_back({"an unknown opcode", unknown});
  // Two bytes of a header that needs four.
  cases.push_back({"a cut header", {kD3dopTriangle, 8}});
  for (const Case& c : cases) {
    Stream(three, c.code);
    EXPECT_EQ(device->Execute(buffer, viewport, 0), kDdErrInvalidParams) << c.what;
  }
  // The pixel lies inside the triangle that several of these streams ask for, so it would be red
  // had one been drawn before the bad part was found.
  EXPECT_EQ(Pixel(20, 20), 0u) << "nothing of a refused stream is drawn";
  EXPECT_TRUE(display::Direct3DRecording().streams.empty());

  // Execute data reaching past the buffer is refused too.
  D3dExecuteData data;
  // 4000 + 200 is 4200, past the 4096 bytes of the buffer. SetExecuteData accepts this; the check
  // comes at Execute.
  data.dwInstructionOffset = 4000;
  data.dwInstructionLength = 200;
  ASSERT_EQ(buffer->SetExecuteData(&data), kDdOk);
  EXPECT_EQ(device->Execute(buffer, viewport, 0), kDdErrInvalidParams);
  // Cleared first so that only the vertex count is wrong: 200 vertices of 32 bytes need 6400
  // bytes.
  data = D3dExecuteData{};
  data.dwVertexCount = 200;
  ASSERT_EQ(buffer->SetExecuteData(&data), kDdOk);
  EXPECT_EQ(device->Execute(buffer, viewport, 0), kDdErrInvalidParams);

  const std::vector<uint8_t> good = Code(3, {{kD3drsShadeMode, kD3dshadeFlat}}, {{0, 1, 2, 0}});
  // Besides the good code, this puts valid execute data back in place of the bad values set above.
  Stream(three, good);
  D3dExecuteBufferDesc locked;
  ASSERT_EQ(buffer->Lock(&locked), kDdOk);
  // A buffer that is still locked cannot be executed. The same call succeeds after Unlock, and the
  // single recorded stream below shows that the refused attempt left no entry.
  EXPECT_EQ(device->Execute(buffer, viewport, 0), kDdErrSurfaceBusy);
  ASSERT_EQ(buffer->Unlock(), kDdOk);
  ASSERT_EQ(device->Execute(buffer, viewport, 0), kDdOk);
  EXPECT_EQ(Pixel(20, 20), Rgb565(255, 0, 0));
  const display::Direct3DRecord& r = display::Direct3DRecording();
  ASSERT_EQ(r.streams.size(), 1u);
  // The record holds the instruction bytes only, without the vertices in front of them.
  EXPECT_EQ(r.streams[0], good);
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0].state, kD3drsShadeMode);
}

TEST_F(D3DDeviceTest, ClearsFillTargetAndDepthWithTheBackgroundMaterial) {
  OpenDevice();
  Direct3DMaterial* material = nullptr;
  ASSERT_EQ(d3d->CreateMaterial(&material, nullptr), kDdOk);
  D3dMaterialDesc m;
  m.diffuse = {1.0f, 0.0f, 1.0f, 0.0f};
  ASSERT_EQ(material->SetMaterial(&m), kDdOk);
  uint32_t handle = 0;
  ASSERT_EQ(material->GetHandle(device, &handle), kDdOk);
  EXPECT_EQ(viewport->SetBackground(handle + 1000), kD3dErrBadHandle);
  ASSERT_EQ(viewport->SetBackground(handle), kDdOk);
  // The right and bottom edges are exclusive: 10 to 20 clears pixels 10 to 19.
  D3dRect rect{10, 10, 20, 20};
  ASSERT_EQ(viewport->Clear(1, &rect, kD3dclearTarget | kD3dclearZBuffer), kDdOk);
  EXPECT_EQ(Pixel(10, 10), Rgb565(255, 0, 255));
  EXPECT_EQ(Pixel(19, 19), Rgb565(255, 0, 255));
  EXPECT_EQ(Pixel(20, 20), 0u);

  // With depth on, a farther triangle behind a nearer one is hidden.
  const std::vector<D3dState> depthOn = {{kD3drsZEnable, 1}, {kD3drsZWriteEnable, 1}};
  // The near triangle, z 0.2 in green, comes first and the far one, z 0.8 in blue, second. Drawing
  // order alone would leave blue, so green at the end can only come from the depth test.
  Stream({T(0, 0, 0xFF00FF00, 0, 0, 1, 0xFF000000u, 0.2f),
          T(30, 0, 0xFF00FF00, 0, 0, 1, 0xFF000000u, 0.2f),
          T(0, 30, 0xFF00FF00, 0, 0, 1, 0xFF000000u, 0.2f),
          T(0, 0, 0xFF0000FF, 0, 0, 1, 0xFF000000u, 0.8f),
          T(30, 0, 0xFF0000FF, 0, 0, 1, 0xFF000000u, 0.8f),
          T(0, 30, 0xFF0000FF, 0, 0, 1, 0xFF000000u, 0.8f)},
         Code(6, depthOn, {{0, 1, 2, 0}, {3, 4, 5, 0}}));
  D3dRect all{0, 0, 640, 480};
  // The earlier clear reached only a 10 by 10 square of the depth buffer; the triangles need it
  // cleared everywhere they cover.
  ASSERT_EQ(viewport->Clear(1, &all, kD3dclearZBuffer), kDdOk);
  ASSERT_EQ(device->Execute(buffer, viewport, 0), kDdOk);
  EXPECT_EQ(Pixel(5, 5), Rgb565(0, 255, 0));
  material->Release();
}

// The pixels of both 3D devices for the same triangles.
TEST_F(D3DDeviceTest, TexturedShadedAndFoggedTrianglesMatchTheGlideBoard) {
  OpenDevice();
  OpenBoard();
  // A 16 by 16 texture of colours exact in both forms: 1-5-5-5 here, palette entries there.
  auto texel = [](int x, int y) {
    // Each channel stays within 5 bits, at most 30. Texel (3, 2) has red 6, green 4 and blue 5.
    return static_cast<uint16_t>(0x8000 | ((x * 2) << 10) | ((y * 2) << 5) | ((x + y) & 31));
  };
  DirectDrawSurface* tex = Texture(16, 16, kDdscapsSystemMemory);
  ASSERT_NE(tex, nullptr);
  FillTexels(tex, [](int x, int y) {
    // Must stay the same formula as `texel`, from which the board's palette is made, or the two
    // textures would differ.
    return static_cast<uint16_t>(0x8000 | ((x * 2) << 10) | ((y * 2) << 5) | ((x + y) & 31));
  });
  Direct3DTexture* texture = nullptr;
  ASSERT_EQ(tex->QueryInterface(kIidDirect3DTexture, reinterpret_cast<void**>(&texture)), kDdOk);
  uint32_t handle = 0;
  ASSERT_EQ(texture->GetHandle(device, &handle), kDdOk);
  // The board: one 8-bit level, texel (x, y) is palette index y * 16 + x.
  std::vector<uint8_t> indices(256);
  uint32_t table[256];
  // Widens 5 bits to 8 by repeating the top bits at the bottom, so that the ends of the range are
  // kept: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
  auto expand5 = [](uint32_t v) { return (v << 3) | (v >> 2); };
  for (int i = 0; i < 256; ++i) {
    indices[i] = static_cast<uint8_t>(i);
    const uint16_t p = texel(i % 16, i / 16);
    table[i] =
        0xFF000000u | expand5((p >> 10) & 31) << 16 | expand5((p >> 5) & 31) << 8 | expand5(p & 31);
  }
  GlideTexInfo info;
  info.smallLod = info.largeLod = 4;  // 16 texels
  info.aspect = 3;
  info.format = plat::glide::kTexFormatPalette8;
  info.data = indices.data();
  // The texels are only palette indices, so the board needs both the level and the table
  // downloaded; grTexSource then selects the level at the same address it was written to.
  gGlideApi.grTexDownloadMipMap(0, 0, 3, &info);
  gGlideApi.grTexDownloadTable(0, 2, table);
  gGlideApi.grTexSource(0, 0, 3, &info);

  struct Case {
    const char* what;
    bool textured, perspective, fog;
    std::vector<D3dTlVertex> v;
  };
  // The corners lie off the pixel grid on purpose, so that edge coverage and the starting values
  // of each row are compared as well. The textured case runs to 3 and 2 in its coordinates, which
  // also tests repeating.
  const std::vector<Case> cases = {
      {"Gouraud",
       false,
       false,
       false,
       {T(20.3f, 15.7f, 0xFFFF0000), T(300.5f, 60.2f, 0xFF00FF00), T(90.8f, 250.1f, 0xFF0000FF)}},
      {"textured in perspective",
       true,
       true,
       false,
       {T(20.3f, 15.7f, 0xFFFFFFFF, 0, 0, 1.0f), T(300.5f, 60.2f, 0xFFC0C0C0, 3, 0, 0.25f),
        T(90.8f, 250.1f, 0xFF808080, 0, 2, 0.5f)}},
      {"fogged",
       false,
       false,
       true,
       {T(20.3f, 15.7f, 0xFFFF8000, 0, 0, 1, 0xFF000000u),
        T(300.5f, 60.2f, 0xFFFF8000, 0, 0, 1, 0x80000000u),
        T(90.8f, 250.1f, 0xFFFF8000, 0, 0, 1, 0x00000000u)}},
  };
  for (const Case& c : cases) {
    D3dRect all{0, 0, 640, 480};
    ASSERT_EQ(viewport->Clear(1, &all, kD3dclearTarget), kDdOk);
    // All four states are written for each case, with 0 where one is off, so nothing set for the
    // previous case carries over into this one.
    Stream(c.v, Code(3,
                     {{kD3drsTextureHandle, c.textured ? handle : 0u},
                      {kD3drsTexturePerspective, c.perspective ? 1u : 0u},
                      {kD3drsFogEnable, c.fog ? 1u : 0u},
                      {kD3drsFogColor, 0x002040A0u}},
                     {{0, 1, 2, 0x0700}}));
    ASSERT_EQ(device->Execute(buffer, viewport, 0), kDdOk);

    gGlideApi.grBufferClear(0, 0, 0xFFFF);
    if (c.textured) {
      gGlideApi.grColorCombine(3, 1, 0, 1, 0);  // texture scaled by the iterated colour
      gGlideApi.grTexCombine(0, 1, 0, 1, 0, false, false);
    } else {
      gGlideApi.grColorCombine(1, 0, 0, 0, 0);  // the iterated colour
    }
    gGlideApi.grAlphaBlendFunction(4, 0, 4, 0);
    gGlideApi.grFogMode(c.fog ? 1 : 0);
    gGlideApi.grFogColorValue(0x002040A0u);
    const GlideVertex a = G(c.v[0], c.perspective), b = G(c.v[1], c.perspective),
                      d = G(c.v[2], c.perspective);
    gGlideApi.grDrawTriangle(&a, &b, &d);

    int drawn = 0, differing = 0;
    // The area scanned holds the whole triangle, whose corners reach x 300.5 and y 250.1.
    for (int y = 0; y < 260; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint16_t mine = Pixel(x, y);
        if (mine != 0) ++drawn;
        if (mine != Back(x, y)) ++differing;
      }
    }
    // Guards the comparison below, which two blank screens would also pass. The triangle covers
    // about 31,000 pixels; the lower limit leaves room for pixels that are drawn but come out
    // black.
    EXPECT_GT(drawn, 20000) << c.what;
    // No tolerance is given: coverage and colour must agree at every pixel, so a change to
    // rounding in one device alone is likely to fail here.
    EXPECT_EQ(differing, 0) << c.what;
  }
  texture->Release();
  tex->Release();
}

}  // namespace
