/*
 * Carries out the execute-buffer form of Direct3D on a software triangle engine that draws into
 * 16-bit DirectDraw surfaces. QueryDirect3D gives the object that lists devices and makes
 * viewports and materials, while QuerySurfaceInterface turns a surface into a texture or a device.
 * A caller fills an execute buffer between Lock and Unlock, describes it with SetExecuteData and
 * hands it to Execute, which checks the whole stream before replaying it as states, vertices and
 * triangles. Materials and textures are named in that traffic by handles, looked up in maps shared
 * by the whole process.
 */
#include "platform/display/Direct3D.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/display/Direct3DInternal.h"
#include "platform/display/TriangleEngine.h"
#include "platform/kernel/System.h"

namespace plat {

namespace display {
namespace {
// Only the exact value "mono" changes anything; an unset variable or other text leaves the
// defaults of Direct3DConfig.
Direct3DConfig FromEnvironment() {
  Direct3DConfig config;
  const char* setting = std::getenv("KESTRO_D3D");
  if (setting && std::strcmp(setting, "mono") == 0) config.monochromeOnly = true;
  return config;
}
Direct3DConfig gConfig = FromEnvironment();
Direct3DRecord gRecord;
uint32_t gTextureUsed = 0;
}  // namespace

Direct3DConfig& Direct3DSettings() { return gConfig; }
Direct3DRecord& Direct3DRecording() { return gRecord; }
uint32_t TextureMemoryUsed() { return gTextureUsed; }

// Rereads the environment and empties the record. gTextureUsed is left as it is, so charges still
// outstanding can be refunded afterwards.
void ResetDirect3D() {
  gConfig = FromEnvironment();
  gRecord = Direct3DRecord{};
}

// Compares by subtraction so the sum cannot wrap in 32 bits; the first test keeps that subtraction
// from going below zero. With a budget of 100 and 80 used, a request for 30 is refused because 80
// > 70, and nothing is charged.
bool ChargeTextureMemory(uint32_t bytes) {
  if (bytes > gConfig.textureMemory || gTextureUsed > gConfig.textureMemory - bytes) return false;
  gTextureUsed += bytes;
  return true;
}

// Refunding more than was charged stops at zero instead of wrapping to a huge count.
void RefundTextureMemory(uint32_t bytes) { gTextureUsed -= std::min(bytes, gTextureUsed); }

}  // namespace display

namespace {

using display::gConfig;
using display::gRecord;

// Handles of materials and textures, never reused while the process runs.
uint32_t gNextHandle = 1;
// Holds copies of the diffuse colours, which SetMaterial refreshes. A material erases its own
// entry when it is destroyed.
std::map<uint32_t, D3dColourValue> gMaterials;
// The pointers carry no reference of their own. The TextureImpl that made the entry holds one, and
// erases the entry before releasing the surface.
std::map<uint32_t, DirectDrawSurface*> gTextures;

// Reference counting shared by the objects here. The count starts at one for the creator, and the
// last Release deletes the object, so no member may be touched after it.
template <class Interface>
class Counted : public Interface {
 public:
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    if (--refs_ > 0) return refs_;
    delete this;
    return 0;
  }

 private:
  uint32_t refs_ = 1;
};

// ---- Execute buffers ----

class ExecuteBufferImpl final : public Counted<Direct3DExecuteBuffer> {
 public:
  explicit ExecuteBufferImpl(uint32_t size) : bytes(size, 0) {}
  // Hands out a pointer straight into bytes, which keeps its size for the life of the buffer.
  // SetExecuteData and Execute are refused until Unlock.
  HResult Lock(D3dExecuteBufferDesc* desc) override {
    if (!desc || desc->dwSize != kD3dExecuteBufferDescSize) return kDdErrInvalidParams;
    if (locked) return kDdErrSurfaceBusy;
    locked = true;
    desc->dwBufferSize = static_cast<uint32_t>(bytes.size());
    desc->lpData = bytes.data();
    return kDdOk;
  }
  HResult Unlock() override {
    if (!locked) return kDdErrNotLocked;
    locked = false;
    return kDdOk;
  }
  HResult SetExecuteData(const D3dExecuteData* data) override {
    if (!data || data->dwSize != sizeof(D3dExecuteData)) return kDdErrInvalidParams;
    if (locked) return kDdErrSurfaceBusy;
    // Only stored here. Its offsets and lengths are measured against the buffer in RunStream, as
    // the contents may still change before then.
    execute = *data;
    hasData = true;
    return kDdOk;
  }

  std::vector<uint8_t> bytes;
  bool locked = false;
  bool hasData = false;
  D3dExecuteData execute;
};

// ---- Materials and viewports ----

class MaterialImpl final : public Counted<Direct3DMaterial> {
 public:
  ~MaterialImpl() override {
    if (handle) gMaterials.erase(handle);
  }
  HResult SetMaterial(const D3dMaterialDesc* desc) override {
    if (!desc || desc->dwSize != sizeof(D3dMaterialDesc)) return kDdErrInvalidParams;
    diffuse = desc->diffuse;
    // Once a handle exists, the shared copy follows the change, so viewports using this material
    // as background clear to the new colour.
    if (handle) gMaterials[handle] = diffuse;
    return kDdOk;
  }
  HResult GetHandle(Direct3DDevice* device, uint32_t* out) override {
    if (!device || !out) return kDdErrInvalidParams;
    // The handle is made on first request and stays the same on later calls. Zero means none yet.
    if (!handle) handle = gNextHandle++;
    gMaterials[handle] = diffuse;
    *out = handle;
    return kDdOk;
  }

  D3dColourValue diffuse;
  uint32_t handle = 0;
};

class DeviceImpl;

class ViewportImpl final : public Counted<Direct3DViewport> {
 public:
  ~ViewportImpl() override;
  HResult SetViewport(const D3dViewportDesc* desc) override {
    if (!desc || desc->dwSize != sizeof(D3dViewportDesc)) return kDdErrInvalidParams;
    // The limits of 4096 keep origin plus extent at 8192 or less, so the int sums in TargetFor
    // cannot overflow.
    if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwX > 4096 || desc->dwY > 4096 ||
        desc->dwWidth > 4096 || desc->dwHeight > 4096) {
      return kDdErrInvalidParams;
    }
    view = *desc;
    set = true;
    return kDdOk;
  }
  HResult SetBackground(uint32_t handle) override {
    if (!gMaterials.count(handle)) return kD3dErrBadHandle;
    // Keeps the handle, not the colour. Clear looks it up each time, and finds nothing once the
    // material is gone.
    background = handle;
    return kDdOk;
  }
  HResult Clear(uint32_t count, const D3dRect* rects, uint32_t flags) override;

  DeviceImpl* device = nullptr;  // not referenced: the device forgets its viewports on release
  D3dViewportDesc view;
  bool set = false;
  uint32_t background = 0;
};

// ---- Textures ----

class TextureImpl final : public Counted<Direct3DTexture> {
 public:
  explicit TextureImpl(DirectDrawSurface* s) : surface(s) { surface->AddRef(); }
  ~TextureImpl() override {
    if (handle) gTextures.erase(handle);
    surface->Release();
  }
  HResult GetHandle(Direct3DDevice* device, uint32_t* out) override {
    if (!device || !out) return kDdErrInvalidParams;
    if (!handle) {
      handle = gNextHandle++;
      gTextures[handle] = surface;
    }
    *out = handle;
    return kDdOk;
  }
  // Copies texels between surfaces of equal size and depth, with no conversion.
  HResult Load(Direct3DTexture* sourceBase) override {
    auto* source = static_cast<TextureImpl*>(sourceBase);
    if (!source) return kDdErrInvalidParams;
    display::SurfaceMemory from, to;
    if (!display::DescribeSurface(source->surface, &from) ||
        !display::DescribeSurface(surface, &to)) {
      return kDdErrInvalidObject;
    }
    if (from.width != to.width || from.height != to.height || from.bpp != to.bpp)
      return kDdErrInvalidParams;
    const size_t rowBytes = static_cast<size_t>(to.width) * static_cast<size_t>(to.bpp / 8);
    // Goes row by row because the two pitches may differ. At 16 bits a row 64 texels wide copies
    // 128 bytes and leaves the padding alone.
    for (int y = 0; y < to.height; ++y) {
      std::memcpy(to.bits + static_cast<size_t>(y) * static_cast<size_t>(to.pitch),
                  from.bits + static_cast<size_t>(y) * static_cast<size_t>(from.pitch), rowBytes);
    }
    // The colour key travels with the texels, so keyed texels stay transparent in the destination.
    // An unkeyed source leaves the destination's key as it was.
    if (from.keyed) {
      DdColorKey key{from.key, from.key};
      surface->SetColorKey(kDdckeySrcBlt, &key);
    }
    return kDdOk;
  }

  DirectDrawSurface* surface;
  uint32_t handle = 0;
};

// ---- The device ----

class DeviceImpl final : public Counted<Direct3DDevice> {
 public:
  explicit DeviceImpl(DirectDrawSurface* s) : surface(s) {
    surface->AddRef();
    // States not named below start at zero, which DrawTriangle reads as depth test, depth writes,
    // fog, specular and perspective all off.
    std::fill(std::begin(states), std::end(states), 0u);
    states[kD3drsShadeMode] = kD3dshadeGouraud;
    states[kD3drsZFunc] = kD3dcmpLessEqual;
    states[kD3drsTextureMapBlend] = 2;
  }
  ~DeviceImpl() override {
    // Viewports may outlive the device. Clearing their back pointers keeps their destructors from
    // calling into a dead object and makes their Clear fail cleanly.
    for (ViewportImpl* v : viewports) v->device = nullptr;
    surface->Release();
  }
  HResult EnumTextureFormats(D3dEnumTextureFormatsCallback callback, void* context) override;
  HResult AddViewport(Direct3DViewport* base) override {
    auto* viewport = static_cast<ViewportImpl*>(base);
    if (!viewport) return kDdErrInvalidParams;
    // A viewport belongs to one device at a time. Adding it again to the same device succeeds
    // without a second entry.
    if (viewport->device && viewport->device != this) return kDdErrInvalidParams;
    viewport->device = this;
    if (std::find(viewports.begin(), viewports.end(), viewport) == viewports.end())
      viewports.push_back(viewport);
    return kDdOk;
  }
  HResult CreateExecuteBuffer(const D3dExecuteBufferDesc* desc, Direct3DExecuteBuffer** out,
                              void* outer) override {
    if (!out) return kDdErrInvalidParams;
    *out = nullptr;
    // The ceiling of 1 << 24 bytes is the dwMaxBufferSize that FillDeviceDesc reports; change the
    // two together.
    if (outer || !desc || desc->dwSize != kD3dExecuteBufferDescSize ||
        !(desc->dwFlags & kD3ddebBufSize) || desc->dwBufferSize == 0 ||
        desc->dwBufferSize > (1u << 24)) {
      return kDdErrInvalidParams;
    }
    *out = new ExecuteBufferImpl(desc->dwBufferSize);
    return kDdOk;
  }
  HResult Execute(Direct3DExecuteBuffer* buffer, Direct3DViewport* viewport,
                  uint32_t flags) override;
  // The flag only makes BeginScene and EndScene alternate; Execute does not consult it.
  HResult BeginScene() override {
    if (inScene) return kDdErrInvalidParams;
    inScene = true;
    return kDdOk;
  }
  HResult EndScene() override {
    if (!inScene) return kDdErrInvalidParams;
    inScene = false;
    return kDdOk;
  }

  // The surface drawn into, as the engine sees it, cut to the viewport; false when lost.
  bool TargetFor(const ViewportImpl* viewport, triangles::EngineTarget* target);
  void RemoveViewport(ViewportImpl* v) {
    viewports.erase(std::remove(viewports.begin(), viewports.end(), v), viewports.end());
  }
  HResult RunStream(const ExecuteBufferImpl& buffer, const ViewportImpl* viewport, bool apply);
  void DrawTriangle(const triangles::EngineTarget& target, const D3dTlVertex& a,
                    const D3dTlVertex& b, const D3dTlVertex& c);

  DirectDrawSurface* surface;
  uint32_t states[kD3dRenderStateCount];
  std::vector<ViewportImpl*> viewports;
  // The device's own depth buffer, one 16-bit value per pixel of the surface. It keeps its
  // contents from one Execute to the next until a Clear with kD3dclearZBuffer.
  std::vector<uint16_t> depth;
  // Vertices copied by the process-vertices instruction, which triangle instructions index.
  // Rebuilt on each drawing pass.
  std::vector<D3dTlVertex> processed;
  bool inScene = false;
};

ViewportImpl::~ViewportImpl() {
  if (device) device->RemoveViewport(this);
}

// Describes the surface afresh for each use, so a new address, pitch or loss is noticed.
bool DeviceImpl::TargetFor(const ViewportImpl* viewport, triangles::EngineTarget* t) {
  display::SurfaceMemory m;
  if (!display::DescribeSurface(surface, &m) || m.lost || m.bpp != 16) return false;
  const size_t pixels = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
  // A new pixel count brings a new depth buffer filled with 0xFFFF, the farthest value; 640 by 480
  // needs 307200 entries.
  if (depth.size() != pixels) depth.assign(pixels, 0xFFFF);
  t->colour = reinterpret_cast<uint16_t*>(m.bits);
  // The pitch is in bytes and the engine counts 16-bit pixels, so 1280 becomes 640.
  t->colourStride = m.pitch / 2;
  t->depth = depth.data();
  t->depthStride = m.width;
  t->width = m.width;
  t->height = m.height;
  t->clipLeft = 0;
  t->clipTop = 0;
  t->clipRight = m.width;
  t->clipBottom = m.height;
  if (viewport && viewport->set) {
    t->clipLeft = static_cast<int>(viewport->view.dwX);
    t->clipTop = static_cast<int>(viewport->view.dwY);
    // Cut to the surface: origin 600 and width 100 on 640 pixels end at 640. An origin beyond the
    // edge leaves right below left, which Clear treats as empty.
    t->clipRight = std::min(m.width, t->clipLeft + static_cast<int>(viewport->view.dwWidth));
    t->clipBottom = std::min(m.height, t->clipTop + static_cast<int>(viewport->view.dwHeight));
  }
  return true;
}

// Fills the given rectangles, each cut to the viewport, in the colour and depth buffers that flags
// select. A count of zero fills nothing.
HResult ViewportImpl::Clear(uint32_t count, const D3dRect* rects, uint32_t flags) {
  if (!device) return kDdErrInvalidObject;
  if (count > 0 && !rects) return kDdErrInvalidParams;
  triangles::EngineTarget t;
  if (!device->TargetFor(this, &t)) return kDdErrSurfaceLost;
  // Stays black when no background is set or its material has been destroyed.
  uint16_t colour = 0;
  const auto found = gMaterials.find(background);
  if (found != gMaterials.end()) {
    // The material's colour back to bytes, then cut to the channel as every 5-6-5 write is.
    auto channel = [](float v, int bits) {
      // A value of 0.5 becomes 128, which is 16 in five bits and 32 in six. The clamp takes in
      // values outside 0 to 1.
      return static_cast<uint16_t>(std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255) >>
                                   (8 - bits));
    };
    colour = static_cast<uint16_t>(channel(found->second.r, 5) << 11 |
                                   channel(found->second.g, 6) << 5 | channel(found->second.b, 5));
  }
  for (uint32_t i = 0; i < count; ++i) {
    const int left = std::max(rects[i].x1, t.clipLeft), top = std::max(rects[i].y1, t.clipTop);
    const int right = std::min(rects[i].x2, t.clipRight);
    const int bottom = std::min(rects[i].y2, t.clipBottom);
    for (int y = top; y < bottom; ++y) {
      if (left >= right) break;
      if (flags & kD3dclearTarget)
        std::fill_n(t.colour + static_cast<size_t>(y) * t.colourStride + left, right - left,
                    colour);
      // 0xFFFF is the far end of the range DrawTriangle scales depth to, so geometry drawn next
      // with a less-or-equal test passes.
      if (flags & kD3dclearZBuffer)
        std::fill_n(t.depth + static_cast<size_t>(y) * t.depthStride + left, right - left,
                    uint16_t{0xFFFF});
    }
  }
  ++gRecord.clears;
  display::MarkSurfaceChanged(device->surface);
  return kDdOk;
}

struct FormatOffered {
  uint32_t flags, bits, red, green, blue, alpha;
};
// Offered to the callback in this order. The alpha masks 0x8000 and 0xF000 are also what
// DrawTriangle tests to tell the 16-bit layouts apart.
constexpr FormatOffered kTextureFormats[] = {
    {kDdpfRgb | kDdpfPaletteIndexed8, 8, 0, 0, 0, 0},
    {kDdpfRgb, 16, 0xF800, 0x07E0, 0x001F, 0},
    {kDdpfRgb | kDdpfAlphaPixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {kDdpfRgb | kDdpfAlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

HResult DeviceImpl::EnumTextureFormats(D3dEnumTextureFormatsCallback callback, void* context) {
  if (!callback) return kDdErrInvalidParams;
  // Each description is a local that lives only for its callback. A callback that cancels ends the
  // list early, and the result is still kDdOk.
  for (const FormatOffered& f : kTextureFormats) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof(DdSurfaceDesc);
    desc.dwFlags = kDdsdCaps | kDdsdPixelFormat;
    desc.ddsCaps.dwCaps = kDdscapsTexture;
    desc.ddpfPixelFormat.dwFlags = f.flags;
    desc.ddpfPixelFormat.dwRGBBitCount = f.bits;
    desc.ddpfPixelFormat.dwRBitMask = f.red;
    desc.ddpfPixelFormat.dwGBitMask = f.green;
    desc.ddpfPixelFormat.dwBBitMask = f.blue;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = f.alpha;
    if (callback(&desc, context) == kD3denumretCancel) break;
  }
  return kDdOk;
}

uint8_t Channel(uint32_t colour, int shift) {
  return static_cast<uint8_t>((colour >> shift) & 0xFF);
}

// Translates the device's current render states and three screen-space vertices into the engine's
// form, then draws.
void DeviceImpl::DrawTriangle(const triangles::EngineTarget& target, const D3dTlVertex& a,
                              const D3dTlVertex& b, const D3dTlVertex& c) {
  triangles::EngineState state;
  triangles::EngineTexture texture;
  const uint32_t handle = states[kD3drsTextureHandle];
  // Handle zero, or one whose texture has been destroyed, finds nothing and the triangle is drawn
  // without a texture.
  const auto found = handle ? gTextures.find(handle) : gTextures.end();
  display::SurfaceMemory m;
  if (found != gTextures.end() && display::DescribeSurface(found->second, &m) && m.bpp == 16) {
    texture.texels = reinterpret_cast<const uint16_t*>(m.bits);
    texture.width = m.width;
    texture.height = m.height;
    texture.pitch = m.pitch / 2;
    texture.format = m.format.dwRGBAlphaBitMask == 0x8000   ? triangles::kTexels1555
                     : m.format.dwRGBAlphaBitMask == 0xF000 ? triangles::kTexels4444
                                                            : triangles::kTexels565;
    texture.keyed = m.keyed;
    texture.key = static_cast<uint16_t>(m.key);
    // Points at a local, so the state must not be kept beyond this call.
    state.texture = &texture;
  }
  state.depthTest = states[kD3drsZEnable] != 0;
  state.depthWrite = states[kD3drsZWriteEnable] != 0;
  // Direct3D numbers its comparisons from 1 and the engine from 0, so less-or-equal, 4, becomes 3.
  // A state of zero is clamped to 0.
  state.depthFunction = std::clamp(static_cast<int>(states[kD3drsZFunc]) - 1, 0, 7);
  state.fog = states[kD3drsFogEnable] != 0;
  state.fogColour = states[kD3drsFogColor];
  const bool flat = states[kD3drsShadeMode] == kD3dshadeFlat;
  const bool perspective = states[kD3drsTexturePerspective] != 0;
  // With a blend mode other than 2, a textured triangle gets white vertices in place of its own
  // colours.
  const bool decal = state.texture && states[kD3drsTextureMapBlend] != 2;
  const bool specular = states[kD3drsSpecularEnable] != 0;
  const D3dTlVertex* in[3] = {&a, &b, &c};
  glide::GlideVertex out[3];
  for (int i = 0; i < 3; ++i) {
    const D3dTlVertex& v = *in[i];
    // Flat shading gives all three corners the colour of the first vertex.
    const uint32_t colour = decal ? 0xFFFFFFFFu : flat ? a.color : v.color;
    const uint32_t highlight = specular ? (flat ? a.specular : v.specular) : 0u;
    glide::GlideVertex& g = out[i];
    // Pixel centres lie on whole screen coordinates here, half a pixel off the board's.
    g.x = v.sx + 0.5f;
    g.y = v.sy + 0.5f;
    // The highlight is added to the colour and held at 255: 200 + 100 gives 255. Channel's bytes
    // are added as int, so the sum does not wrap first.
    g.r = static_cast<float>(std::min(Channel(colour, 16) + Channel(highlight, 16), 255));
    g.g = static_cast<float>(std::min(Channel(colour, 8) + Channel(highlight, 8), 255));
    g.b = static_cast<float>(std::min(Channel(colour, 0) + Channel(highlight, 0), 255));
    // The fog factor rides in the specular alpha: 255 is no fog.
    g.a = state.fog ? static_cast<float>(255 - (v.specular >> 24)) : 0.0f;
    // Depth 0 to 1 is spread over the 16-bit range; values outside it are clamped so they cannot
    // wrap.
    g.ooz = std::clamp(v.sz, 0.0f, 1.0f) * 65535.0f;
    // rhw is 1/w. Using 1 for all corners turns the perspective division into plain linear
    // interpolation.
    const float q = perspective ? v.rhw : 1.0f;
    g.oow = q;
    g.tmu[0].oow = q;
    // Texture coordinates go from fractions to texels and are multiplied by q. With tu 0.5, width
    // 64 and rhw 0.25 this is 8, and dividing by q again gives texel 32.
    g.tmu[0].sow = v.tu * static_cast<float>(texture.width) * q;
    g.tmu[0].tow = v.tv * static_cast<float>(texture.height) * q;
  }
  triangles::DrawTriangle(target, state, out[0], out[1], out[2]);
  ++gRecord.triangles;
}

// One pass checks the stream, the second draws it, so that a bad stream changes nothing.
HResult DeviceImpl::RunStream(const ExecuteBufferImpl& buffer, const ViewportImpl* viewport,
                              bool apply) {
  const D3dExecuteData& e = buffer.execute;
  const uint64_t size = buffer.bytes.size();
  // Worked out in 64 bits, since a 32-bit count times the vertex size could wrap and pass the test
  // below. The remaining space is found by subtraction for the same reason.
  const uint64_t vertexBytes = static_cast<uint64_t>(e.dwVertexCount) * sizeof(D3dTlVertex);
  if (e.dwVertexOffset > size || vertexBytes > size - e.dwVertexOffset ||
      e.dwInstructionOffset > size || e.dwInstructionLength > size - e.dwInstructionOffset) {
    return kDdErrInvalidParams;
  }
  const uint8_t* base = buffer.bytes.data();
  const uint8_t* vertices = base + e.dwVertexOffset;
  uint64_t at = e.dwInstructionOffset;
  const uint64_t end = at + e.dwInstructionLength;
  // Processed vertices are as many as the buffer gives.
  const uint32_t processedCount = e.dwVertexCount;
  // Starts zeroed, so a triangle naming a vertex that no instruction has filled reads zeros, not
  // leftovers of an earlier buffer.
  if (apply) processed.assign(processedCount, D3dTlVertex{});
  triangles::EngineTarget target;
  // Only the drawing pass needs the surface, so a lost one is reported here, before the first
  // instruction takes effect.
  if (apply && !TargetFor(viewport, &target)) return kDdErrSurfaceLost;
  while (at < end) {
    if (end - at < sizeof(D3dInstruction)) return kDdErrInvalidParams;
    D3dInstruction op;
    // Copied out because instructions may lie at unaligned offsets in the byte stream; the entries
    // below are read the same way.
    std::memcpy(&op, base + at, sizeof op);
    at += sizeof op;
    if (op.bOpcode == kD3dopExit) break;
    // The entries must fit in what remains before one is read. Each case then requires the exact
    // entry size, as it steps by its own structure.
    const uint64_t bytes = static_cast<uint64_t>(op.bSize) * op.wCount;
    if (bytes > end - at) return kDdErrInvalidParams;
    const uint8_t* entry = base + at;
    switch (op.bOpcode) {
      case kD3dopProcessVertices:
        if (op.bSize != sizeof(D3dProcessVertices)) return kDdErrInvalidParams;
        for (uint32_t i = 0; i < op.wCount; ++i) {
          D3dProcessVertices p;
          std::memcpy(&p, entry + i * sizeof p, sizeof p);
          // Both ranges are tested in 64 bits, so a large count cannot wrap back into range.
          if (static_cast<uint64_t>(p.wStart) + p.dwCount > e.dwVertexCount ||
              static_cast<uint64_t>(p.wDest) + p.dwCount > processedCount) {
            return kDdErrInvalidParams;
          }
          // An empty entry may start right at the end of the list and still pass the test above;
          // skipping it avoids indexing one past the last vertex.
          if (apply && p.dwCount > 0) {
            std::memcpy(&processed[p.wDest], vertices + p.wStart * sizeof(D3dTlVertex),
                        p.dwCount * sizeof(D3dTlVertex));
          }
        }
        break;
      case kD3dopStateRender:
        if (op.bSize != sizeof(D3dState)) return kDdErrInvalidParams;
        for (uint32_t i = 0; i < op.wCount; ++i) {
          D3dState s;
          std::memcpy(&s, entry + i * sizeof s, sizeof s);
          // Keeps the index inside states; a number beyond the table refuses the whole buffer in
          // the checking pass.
          if (s.state >= kD3dRenderStateCount) return kDdErrInvalidParams;
          if (apply) {
            // States stay set on the device for later buffers, and affect only the triangles that
            // follow them in the stream.
            states[s.state] = s.value;
            if (gRecord.on) gRecord.states.push_back(s);
          }
        }
        break;
      case kD3dopTriangle:
        if (op.bSize != sizeof(D3dTriangle)) return kDdErrInvalidParams;
        for (uint32_t i = 0; i < op.wCount; ++i) {
          D3dTriangle t;
          std::memcpy(&t, entry + i * sizeof t, sizeof t);
          // Indices refer to the processed vertices, not to the raw ones in the buffer.
          if (t.v1 >= processedCount || t.v2 >= processedCount || t.v3 >= processedCount)
            return kDdErrInvalidParams;
          if (apply) DrawTriangle(target, processed[t.v1], processed[t.v2], processed[t.v3]);
        }
        break;
      default:
        return kDdErrInvalidParams;
    }
    // Steps by the sizes given in the header. The loop ends at an exit instruction or when the
    // stream runs out, and both count as success.
    at += bytes;
  }
  return kDdOk;
}

HResult DeviceImpl::Execute(Direct3DExecuteBuffer* base, Direct3DViewport* viewportBase,
                            uint32_t flags) {
  (void)flags;  // every triangle is cut to the viewport, clipped or not
  auto* buffer = static_cast<ExecuteBufferImpl*>(base);
  auto* viewport = static_cast<ViewportImpl*>(viewportBase);
  if (!buffer || !buffer->hasData) return kDdErrInvalidParams;
  if (buffer->locked) return kDdErrSurfaceBusy;
  // A null viewport is allowed and draws to the whole surface; one attached elsewhere is refused.
  if (viewport && viewport->device != this) return kDdErrInvalidParams;
  const HResult checked = RunStream(*buffer, viewport, false);
  if (DdFailed(checked)) {
    DebugPrintf("Direct3D: an execute buffer with a bad instruction stream was refused\n");
    return checked;
  }
  // Recorded after the check, which has proved that the instruction range lies inside the buffer.
  if (gRecord.on) {
    const auto begin = buffer->bytes.begin() + buffer->execute.dwInstructionOffset;
    gRecord.streams.emplace_back(begin, begin + buffer->execute.dwInstructionLength);
  }
  ++gRecord.executes;
  const HResult hr = RunStream(*buffer, viewport, true);
  // Marked even when the drawing pass reports failure.
  display::MarkSurfaceChanged(surface);
  return hr;
}

// ---- Direct3D ----

void FillDeviceDesc(D3dDeviceDesc* d, uint32_t model, bool depthBuffer) {
  *d = D3dDeviceDesc{};
  // EnumDevices passes model 0 for whichever of the two descriptions, hardware or emulation, does
  // not apply to the device being listed.
  d->dcmColorModel = model;
  d->dpcTriCaps.dwTextureCaps = kD3dptexturecapsPerspective;
  d->dwDeviceRenderBitDepth = kDdbd16;
  d->dwDeviceZBufferBitDepth = depthBuffer ? kDdbd16 : 0u;
  d->dwMaxBufferSize = 1u << 24;
  d->dwMaxVertexCount = 65535;
}

class Direct3DImpl final : public Counted<Direct3D> {
 public:
  explicit Direct3DImpl(DirectDraw* dd) : directDraw(dd) { directDraw->AddRef(); }
  ~Direct3DImpl() override { directDraw->Release(); }
  HResult EnumDevices(D3dEnumDevicesCallback callback, void* context) override {
    if (!callback) return kDdErrInvalidParams;
    D3dDeviceDesc hardware, emulation;
    // With this setting one monochrome device is listed, and QuerySurfaceInterface then creates no
    // device at all.
    if (gConfig.monochromeOnly) {
      FillDeviceDesc(&hardware, 0, false);
      FillDeviceDesc(&emulation, kD3dColorMono, false);
      Guid guid = kGuidMonoDevice;
      callback(&guid, "Monochrome emulation", "Ramp Emulation", &hardware, &emulation, context);
      return kDdOk;
    }
    FillDeviceDesc(&hardware, 0, false);
    FillDeviceDesc(&emulation, kD3dColorRgb, true);
    Guid rgb = kGuidRgbDevice;
    // The software RGB device comes first, and the hardware one is offered only if the callback
    // does not cancel.
    if (callback(&rgb, "RGB emulation", "RGB Emulation", &hardware, &emulation, context) ==
        kD3denumretCancel) {
      return kDdOk;
    }
    FillDeviceDesc(&hardware, kD3dColorRgb, true);
    FillDeviceDesc(&emulation, 0, false);
    Guid hal = kGuidHardwareDevice;
    callback(&hal, "Software 3D board", "Direct3D HAL", &hardware, &emulation, context);
    return kDdOk;
  }
  // Aggregation is not supported: a non-null outer gets an error and a null *out.
  HResult CreateViewport(Direct3DViewport** out, void* outer) override {
    if (!out) return kDdErrInvalidParams;
    *out = outer ? nullptr : new ViewportImpl;
    return outer ? kDdErrInvalidParams : kDdOk;
  }
  HResult CreateMaterial(Direct3DMaterial** out, void* outer) override {
    if (!out) return kDdErrInvalidParams;
    *out = outer ? nullptr : new MaterialImpl;
    return outer ? kDdErrInvalidParams : kDdOk;
  }

  DirectDraw* directDraw;
};

}  // namespace

namespace display {

// The new object starts with one reference, which is the caller's to release, and holds its own
// reference on owner.
HResult QueryDirect3D(DirectDraw* owner, const Guid& iid, void** out) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  if (!(iid == kIidDirect3D)) return kErrNoInterface;
  *out = static_cast<Direct3D*>(new Direct3DImpl(owner));
  return kDdOk;
}

HResult QuerySurfaceInterface(DirectDrawSurface* surface, const Guid& iid, void** out) {
  if (!out) return kDdErrInvalidParams;
  *out = nullptr;
  SurfaceMemory m;
  if (!DescribeSurface(surface, &m)) return kDdErrInvalidObject;
  if (iid == kIidDirect3DTexture) {
    // Only surfaces created with the texture capability can become textures.
    if (!(m.caps & kDdscapsTexture)) return kErrNoInterface;
    *out = static_cast<Direct3DTexture*>(new TextureImpl(surface));
    return kDdOk;
  }
  const bool usable =
      !gConfig.monochromeOnly && (iid == kGuidRgbDevice || iid == kGuidHardwareDevice);
  // A device needs a 16-bit surface made for 3D, the one depth TargetFor can draw into.
  if (!usable || !(m.caps & kDdscaps3DDevice) || m.bpp != 16) return kErrNoInterface;
  *out = static_cast<Direct3DDevice*>(new DeviceImpl(surface));
  return kDdOk;
}

}  // namespace display
}  // namespace plat
