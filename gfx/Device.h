// The device: one persistent state machine with the classic fixed-function semantics that the
// scene code is written against (render, sampler and texture-stage states, transforms, clip
// planes, material and lights, vertex formats by FVF code, buffers, textures, surfaces, render
// targets), over a backend (OpenGL 3.3 core, or the null backend that records every call).
//
// Threads: every thread that calls the device has its own state, starting from the defaults;
// resources are shared and may be created on any thread. A loader thread that created
// resources calls InsertFence() and hands the fence to the UI thread, which calls WaitFence()
// before it draws with them; a thread that is done calls ReleaseThread().
//
// Loss: GL does not lose devices; MarkLost() (a resize, a monitor change, a test) makes
// TestCooperativeLevel() report DeviceNotReset until Reset(), so the usual lost/reset protocol
// runs. Reset() refuses while default-pool resources are alive (null backend, or when asked),
// and returns every state of every context to its default.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/Math.h"
#include "gfx/Backend.h"
#include "gfx/Resource.h"
#include "gfx/State.h"
#include "gfx/Types.h"

namespace gfx {

// One recorded call: its text ("SetRenderState(SrcBlend, 5)") and, for clears and draws, the
// state it ran with.
struct TraceEntry {
  std::string call;
  std::shared_ptr<const ContextState> state;
};

class Trace {
 public:
  void Add(std::string call, std::shared_ptr<const ContextState> state = nullptr);
  std::vector<TraceEntry> Entries() const;
  std::vector<std::string> Calls() const;  // the texts only
  // Calls whose text starts with prefix ("Draw", "SetRenderState(SrcBlend").
  std::vector<TraceEntry> Find(const std::string& prefix) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<TraceEntry> entries_;
};

struct DeviceOptions {
  bool trace = false;                 // record every call (the null backend turns it on)
  bool refuseResetWithDefaultPool = false;  // the null backend turns it on
};

struct NullOptions {
  bool refuseV8U8 = false;            // CheckDeviceFormat refuses V8U8 (acceptance path)
  bool refuseResetWithDefaultPool = true;
  bool trace = true;
  uint32_t maxTextureSize = 8192;
  // Clears and surface copies done on the CPU copies of the render targets, for the tests that
  // read pixels back. Off, the device does no pixel work at all (benchmarks of the engine's
  // own cost, headless runs).
  bool pixels = true;
};

// Shared by the device and its resources (resources keep it alive).
class DeviceCore : public std::enable_shared_from_this<DeviceCore> {
 public:
  DeviceCore(std::unique_ptr<Backend> backend, const PresentParams& params,
             const DeviceOptions& options);
  ~DeviceCore();

  Backend& GetBackend() { return *backend_; }
  PresentParams Params() const;
  uint64_t Id() const { return id_; }
  bool Tracing() const { return options_.trace; }
  Trace& GetTrace() { return trace_; }
  const DeviceOptions& Options() const { return options_; }

  // The calling thread's state (created with the defaults on first use).
  ContextState& ThreadState();
  // The back buffer and the automatic depth surface (null when the device has none).
  Ptr<Surface> BackBuffer() const;
  Ptr<Surface> AutoDepth() const;

  Ptr<Texture> NewTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f,
                          Pool pool, bool standalone, bool counted, Result* result);
  Ptr<VertexBuffer> NewVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                    Result* result);
  Ptr<IndexBuffer> NewIndexBuffer(uint32_t length, uint32_t usage, Format f, Pool pool,
                                  Result* result);
  Ptr<Shader> NewShader(ShaderSource source);

  // Default-pool resources the application holds (a reset needs them released).
  std::atomic<int> liveDefaultPool{0};

  // Device-side reset: new back buffer, every context's state back to the defaults.
  Result ResetLocked(const PresentParams& params);
  void MakeSurfaces();
  void DefaultsFor(ContextState& s) const;

  // Lost-device bookkeeping.
  std::atomic<int> coopLevel{0};  // 0 ok, 1 lost, 2 not reset

  void ForgetThread(uint64_t threadSerial);
  // The device ends: drops every state and the device's own surfaces.
  void Shutdown();

 private:
  std::unique_ptr<Backend> backend_;
  DeviceOptions options_;
  uint64_t id_;
  Trace trace_;
  mutable std::mutex mutex_;
  PresentParams params_;
  Ptr<Surface> backBuffer_, autoDepth_;
  std::map<uint64_t, std::unique_ptr<ContextState>> states_;
};

// An opaque fence handed from a loader thread to the UI thread.
using Fence = std::shared_ptr<FenceObject>;

class Device {
 public:
  Device(std::unique_ptr<Backend> backend, const PresentParams& params,
         const DeviceOptions& options = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The recording backend: no pixels drawn, every call traced, loss simulated on request.
  static std::unique_ptr<Device> CreateNull(const PresentParams& params,
                                            const NullOptions& options = {});

  const char* BackendName() const;

  // --- states (the calling thread's) ---
  Result SetRenderState(RenderState state, uint32_t value);
  Result GetRenderState(RenderState state, uint32_t* value) const;
  uint32_t RenderStateValue(RenderState state) const;
  Result SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value);
  Result GetSamplerState(uint32_t sampler, SamplerState state, uint32_t* value) const;
  Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
  Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) const;
  Result SetTransform(TransformState state, const base::Matrix& m);
  Result GetTransform(TransformState state, base::Matrix* m) const;
  Result MultiplyTransform(TransformState state, const base::Matrix& m);  // current = m * current
  // plane (a, b, c, d) in world space: points with a*x + b*y + c*z + d >= 0 are kept.
  Result SetClipPlane(uint32_t index, const float plane[4]);
  Result GetClipPlane(uint32_t index, float plane[4]) const;
  Result SetMaterial(const Material& m);
  Result GetMaterial(Material* m) const;
  Result SetLight(uint32_t index, const Light& light);
  Result GetLight(uint32_t index, Light* light) const;
  Result LightEnable(uint32_t index, bool enable);
  Result GetLightEnable(uint32_t index, bool* enable) const;
  Result SetViewport(const Viewport& vp);
  Result GetViewport(Viewport* vp) const;
  Result SetScissorRect(const Rect& r);
  Result SetTexture(uint32_t stage, Texture* texture);
  Ptr<Texture> GetTexture(uint32_t stage) const;
  Result SetFVF(uint32_t fvf);
  uint32_t GetFVF() const;
  Result SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride);
  Result SetIndices(IndexBuffer* ib);
  // Programmable path (used by the effect layer). Null returns to fixed function.
  Result SetShader(Shader* shader);
  Ptr<Shader> GetShader() const;
  // Values of a uniform of the current shader's code, by name (floats; matrices as 16 floats
  // row by row, uploaded untransposed so that GLSL's M * v applies the row-vector convention).
  Result SetShaderConstant(const std::string& name, std::span<const float> values);
  // A sampler uniform reads the texture and sampler states of a stage.
  Result SetShaderSampler(const std::string& name, uint32_t stage);
  // The whole state of the calling thread's context (read-only, for tests and tools).
  const ContextState& State() const;

  // --- targets ---
  // Resets the viewport to the whole target (index 0).
  Result SetRenderTarget(uint32_t index, Surface* surface);
  Ptr<Surface> GetRenderTarget(uint32_t index) const;
  Result SetDepthStencilSurface(Surface* surface);
  Ptr<Surface> GetDepthStencilSurface() const;
  Ptr<Surface> GetBackBuffer(uint32_t swapChain = 0, uint32_t index = 0) const;
  SurfaceDesc GetBackBufferDesc() const;

  // --- drawing ---
  Result BeginScene();
  Result EndScene();
  // Clears the viewport (or the rectangles in it): the colour write mask does not apply, a z
  // or stencil clear without a depth surface does nothing.
  Result Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
               uint32_t stencil);
  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
  Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertexIndex, uint32_t minIndex,
                              uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount);
  Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride);
  Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const uint16_t* indices,
                                const void* vertices, uint32_t stride);
  Result Present();

  // --- resources ---
  // levels 0: a full chain down to 1x1. Render targets: default pool, any level count
  // (one is what the engine uses). Failures return null and say why in *result.
  Ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             Format format, Pool pool, Result* result = nullptr);
  Ptr<VertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                       Result* result = nullptr);
  Ptr<IndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                     Result* result = nullptr);
  Ptr<Surface> CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                  Result* result = nullptr);
  Ptr<Surface> CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                         Result* result = nullptr);
  Ptr<Surface> CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format,
                                           Pool pool, Result* result = nullptr);
  Ptr<Shader> CreateShader(const ShaderSource& source);

  // Copies a rectangle of one surface onto a rectangle of another, scaling with the filter
  // (None and Point: nearest; others: linear, box-averaged when shrinking on the CPU path).
  // Null rectangles: whole surfaces. Formats may differ among the 32-bit colour formats.
  Result CopySurface(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                     CopyFilter filter);
  // The classic StretchRect: a device-side copy (filter None/Point/Linear).
  Result StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                     TextureFilter filter);
  Result GetRenderTargetData(Surface* renderTarget, Surface* dst);
  // Fills a surface rectangle with a colour (default-pool surfaces).
  Result ColorFill(Surface* surface, const Rect* rect, Color color);

  // --- queries ---
  Result TestCooperativeLevel() const;
  Caps GetDeviceCaps() const;
  // Whether a format can be created with a usage (kUsageRenderTarget, 0).
  Result CheckDeviceFormat(uint32_t usage, ResourceType type, Format format) const;
  PresentParams GetPresentParams() const;

  // --- loss and reset ---
  // A resize, a monitor change or a test: the device must be reset before drawing again.
  void MarkLost();
  // Null backend: the device is lost and cannot be reset until SimulateRestore().
  void SimulateLoss();
  void SimulateRestore();
  Result Reset(const PresentParams& params);

  // --- threads ---
  Fence InsertFence();
  void WaitFence(const Fence& fence);
  void ReleaseThread();

  // --- recording ---
  Trace& GetTrace() const { return core_->GetTrace(); }
  bool Tracing() const { return core_->Tracing(); }
  // Adds a line to the trace (the effect layer records techniques and parameters).
  void TraceNote(const std::string& text) const;

  DeviceCore& Core() const { return *core_; }

 private:
  ContextState& S() const { return core_->ThreadState(); }
  void Record(std::string call, bool withState = false) const;
  Result Draw(const DrawCall& call, const char* name);
  void MarkTargetsWritten(const ContextState& s);

  std::shared_ptr<DeviceCore> core_;
};

}  // namespace gfx
