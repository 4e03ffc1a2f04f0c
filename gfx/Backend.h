// What a device backend implements (GL, null). The device front end keeps the state machine
// and the CPU shadows; the backend gets whole draws with the state they depend on, and moves
// shadows to and from its own objects. Backend calls come from any thread that uses the
// device; a backend keeps whatever per-thread objects it needs (GL contexts, vertex arrays).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/Resource.h"
#include "gfx/State.h"
#include "gfx/Types.h"

namespace gfx {

class DeviceCore;

struct DrawCall {
  PrimitiveType type = PrimitiveType::TriangleList;
  uint32_t primitiveCount = 0;
  uint32_t vertexCount = 0;   // vertices (non-indexed) or indices (indexed) to draw
  uint32_t startVertex = 0;   // first vertex (non-indexed)
  bool indexed = false;
  int32_t baseVertex = 0;     // added to each index
  uint32_t startIndex = 0;
  uint32_t minIndex = 0, numVertices = 0;
  // Vertex data from user memory (DrawPrimitiveUP); null: the stream source.
  const void* userVertices = nullptr;
  uint32_t userStride = 0;
  const void* userIndices = nullptr;  // 16-bit indices from user memory
};

// An opaque fence between contexts (loader thread to UI thread).
struct FenceObject {
  virtual ~FenceObject() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // Called once by the device before any other call.
  virtual void Attach(DeviceCore& core) { core_ = &core; }
  virtual Caps GetCaps() const = 0;
  virtual bool SupportsFormat(Format format, uint32_t usage, ResourceType type) const = 0;

  // Resource objects. Textures start zero-filled (the shadow is uploaded by the device).
  virtual std::unique_ptr<NativeObject> CreateTexture(Texture& texture) = 0;
  virtual void UploadLevel(Texture& texture, uint32_t level, const Rect& rect) = 0;
  // Copies what the device holds for a level into its shadow (the texture's mutex is held).
  virtual void ReadLevel(Texture& texture, uint32_t level) = 0;
  // Whether the device keeps a level's pixels exactly, so that ReadLevel gives them back and
  // the shadow may be dropped between locks. The recording backend keeps none.
  virtual bool KeepsLevels(const Texture&) const { return false; }
  virtual std::unique_ptr<NativeObject> CreateBuffer(Buffer& buffer) = 0;
  virtual void UploadBuffer(Buffer& buffer, uint32_t offset, uint32_t size) = 0;
  virtual std::unique_ptr<NativeObject> CreateShader(Shader& shader) = 0;

  // Drawing, with the calling context's state. rects: null or count rectangles.
  virtual void Clear(const ContextState& state, uint32_t count, const Rect* rects,
                     uint32_t flags, Color color, float z, uint32_t stencil) = 0;
  virtual void Draw(const ContextState& state, const DrawCall& call) = 0;
  // A device-side copy between surfaces; false when this backend cannot do it (the device then
  // copies the shadows on the CPU). linear: filtered, else nearest.
  virtual bool CopySurface(Surface& src, const Rect& srcRect, Surface& dst, const Rect& dstRect,
                           bool linear) = 0;
  virtual Result Present() = 0;
  // The back buffer changed size (a reset): the device recreates its surfaces afterwards.
  virtual void OnReset(const PresentParams&) {}

  // Hand-over between contexts.
  virtual std::shared_ptr<FenceObject> InsertFence() = 0;
  virtual void WaitFence(const FenceObject&) {}
  // The calling thread is done with the device (a loader thread ends).
  virtual void ReleaseThread() {}

 protected:
  DeviceCore* core_ = nullptr;
};

}  // namespace gfx
