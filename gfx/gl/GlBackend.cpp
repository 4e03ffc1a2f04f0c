// OpenGL 3.3 core backend (see GlDevice.h). Shared objects (textures, buffers, fences) are
// created in whichever context the calling thread has; per-context objects (vertex arrays,
// framebuffers, programs, samplers) live in one ThreadGl per thread. A GL name that goes away
// on a thread without a context is deleted later by a thread that has one.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Dxt.h"
#include "gfx/Log.h"
#include "gfx/MatrixUtil.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/ShaderGen.h"

namespace gfx::gl {
namespace {

struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool depth = false;
};

GlFormat FormatFor(Format f, bool s3tc) {
  GlFormat g;
  switch (f) {
    case Format::A8R8G8B8:
      g = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
      break;
    case Format::X8R8G8B8:
      g = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
      break;
    case Format::R5G6B5:
      g = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
      break;
    case Format::A8:
      g = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
      break;
    case Format::V8U8:
      g = {GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
      break;
    case Format::V16U16:
      g = {GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
      break;
    case Format::Dxt1:
    case Format::Dxt3:
    case Format::Dxt5:
      if (s3tc) {
        g.internal = f == Format::Dxt1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                     : f == Format::Dxt3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                         : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      } else {
        g = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
      }
      break;
    case Format::D24S8:
    case Format::D24X8:
      g = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
      g.depth = true;
      break;
    case Format::D16:
      g = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
      g.depth = true;
      break;
    default:
      break;
  }
  return g;
}

GLenum BlendFactor(uint32_t b) {
  switch (static_cast<Blend>(b)) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(uint32_t op) {
  switch (static_cast<BlendOp>(op)) {
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareFunc(uint32_t c) {
  switch (static_cast<Cmp>(c)) {
    case Cmp::Never: return GL_NEVER;
    case Cmp::Less: return GL_LESS;
    case Cmp::Equal: return GL_EQUAL;
    case Cmp::LessEqual: return GL_LEQUAL;
    case Cmp::Greater: return GL_GREATER;
    case Cmp::NotEqual: return GL_NOTEQUAL;
    case Cmp::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum StencilOpFor(uint32_t op) {
  switch (static_cast<StencilOp>(op)) {
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    case StencilOp::IncrSat: return GL_INCR;
    case StencilOp::DecrSat: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::Incr: return GL_INCR_WRAP;
    case StencilOp::Decr: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum AddressMode(uint32_t a) {
  switch (static_cast<TextureAddress>(a)) {
    case TextureAddress::Mirror:
    case TextureAddress::MirrorOnce: return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

GLenum PrimitiveMode(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

ColorValue Unpack(Color c) {
  return {((c >> 16) & 0xFF) / 255.f, ((c >> 8) & 0xFF) / 255.f, (c & 0xFF) / 255.f,
          ((c >> 24) & 0xFF) / 255.f};
}

class GlBackend;

struct GlTexture final : NativeObject {
  GlBackend* backend;
  GLuint name = 0;
  GlFormat format;
  bool decoded = false;  // DXT held as RGBA (no S3TC)
  ~GlTexture() override;
};

struct GlBuffer final : NativeObject {
  GlBackend* backend;
  GLuint name = 0;
  ~GlBuffer() override;
};

// Stands for an effect shader: when it goes, every context drops the programs built from it.
struct GlShaderTag final : NativeObject {
  GlBackend* backend;
  uint64_t serial;
  ~GlShaderTag() override;
};

struct GlFence final : FenceObject {
  GlBackend* backend;
  GLsync sync = nullptr;
  ~GlFence() override;
};

struct Uniform {
  GLint location = -1;
  GLenum type = 0;
  GLint size = 0;
};

enum U {
  uWorld, uView, uProjection, uWorldView, uViewProj, uWorldViewProj, uClipPlanes, uRhwViewport,
  uNormalMatrix, uTexMatrix, uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uMatPower,
  uGlobalAmbient, uLightDir, uLightDiffuse, uLightSpecular, uLightAmbient, uTFactor,
  uStageConstant, uBumpMat, uBumpLum, uAlphaRef, uSampler0, uCount = uSampler0 + 8
};
const char* kUniformNames[uCount] = {
    "gv_World", "gv_View", "gv_Projection", "gv_WorldView", "gv_ViewProj", "gv_WorldViewProj",
    "gv_ClipPlanes", "gv_RhwViewport", "gv_NormalMatrix", "gv_TexMatrix", "gv_MatDiffuse",
    "gv_MatAmbient", "gv_MatSpecular", "gv_MatEmissive", "gv_MatPower", "gv_GlobalAmbient",
    "gv_LightDir", "gv_LightDiffuse", "gv_LightSpecular", "gv_LightAmbient", "gv_TFactor",
    "gv_StageConstant", "gv_BumpMat", "gv_BumpLum", "gv_AlphaRef", "gv_Sampler0", "gv_Sampler1",
    "gv_Sampler2", "gv_Sampler3", "gv_Sampler4", "gv_Sampler5", "gv_Sampler6", "gv_Sampler7"};

struct Program {
  GLuint id = 0;
  bool ok = false;
  GLint loc[uCount];
  std::unordered_map<std::string, Uniform> uniforms;  // every active uniform, "[0]" dropped
};

// Per-thread (per-context) objects.
struct ThreadGl {
  void* shared = nullptr;  // owned shared context, null when using the main one
  GLuint vao = 0, drawFbo = 0, readFbo = 0, copyFbo = 0, streamVbo = 0, streamIbo = 0;
  uint64_t attached[kMaxRenderTargets + 1] = {};
  GLint attachedLevel[kMaxRenderTargets + 1] = {};
  std::unordered_map<std::string, Program> programs;
  std::unordered_map<uint64_t, GLuint> samplers;
  size_t deadSeen = 0;  // shaders in the backend's dead list already purged here
  size_t vboCursor = 0, vboCapacity = 0, iboCursor = 0, iboCapacity = 0;
};

// Appends data to a streaming buffer without waiting for draws that still read earlier parts;
// a full buffer is orphaned (the driver keeps the old storage until those draws are done).
size_t StreamWrite(GLenum target, GLuint buffer, size_t& cursor, size_t& capacity,
                   const void* data, size_t bytes) {
  constexpr size_t kMinCapacity = 1u << 20;
  glBindBuffer(target, buffer);
  const size_t aligned = (bytes + 63) & ~size_t{63};
  if (cursor + aligned > capacity) {
    capacity = std::max(capacity, std::max(kMinCapacity, aligned));
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    cursor = 0;
  }
  void* p = glMapBufferRange(target, static_cast<GLintptr>(cursor), static_cast<GLsizeiptr>(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                 GL_MAP_INVALIDATE_RANGE_BIT);
  const size_t offset = cursor;
  if (p) {
    std::memcpy(p, data, bytes);
    glUnmapBuffer(target);
  } else {
    glBufferSubData(target, static_cast<GLintptr>(cursor), static_cast<GLsizeiptr>(bytes), data);
  }
  cursor += aligned;
  return offset;
}

struct AliveToken {
  std::mutex mutex;
  GlBackend* backend = nullptr;
};

std::atomic<uint64_t> gNextBackendId{1};
struct CtxCache {
  uint64_t backend = 0;
  ThreadGl* t = nullptr;
};
thread_local CtxCache tCtxCache;
std::atomic<uint64_t> gNextThread{1};
uint64_t ThreadNumber() {
  thread_local const uint64_t n = gNextThread.fetch_add(1);
  return n;
}

class GlBackend final : public Backend {
 public:
  GlBackend(std::shared_ptr<GlContext> context, const GlOptions& options)
      : context_(std::move(context)), options_(options), id_(gNextBackendId.fetch_add(1)),
        token_(std::make_shared<AliveToken>()) {
    token_->backend = this;
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    maxTexture_ = static_cast<uint32_t>(max);
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
      const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
      if (e && std::strcmp(e, "GL_EXT_texture_compression_s3tc") == 0) s3tc_ = options.useS3tc;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  ~GlBackend() override {
    {
      std::lock_guard lock(token_->mutex);
      token_->backend = nullptr;
    }
    ReleaseThread();
    std::lock_guard lock(mutex_);
    for (auto& [n, t] : threads_)
      if (t->shared) context_->ReleaseShared(t->shared);  // objects go with the context
    threads_.clear();
  }

  const char* Name() const override { return "gl"; }

  Caps GetCaps() const override {
    Caps c;
    c.maxTextureWidth = c.maxTextureHeight = maxTexture_;
    c.maxTextureBlendStages = kMaxStages;
    c.maxSimultaneousTextures = kMaxStages;
    c.maxUserClipPlanes = kMaxClipPlanes;
    c.maxActiveLights = kMaxActiveLights;
    c.maxPrimitiveCount = 0xFFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = 1;
    c.textureOpCaps = 0x03FFFFFF;
    c.maxAnisotropy = 1;
    c.numSimultaneousRTs = kMaxRenderTargets;
    c.compressedTextures = s3tc_;
    return c;
  }

  bool SupportsFormat(Format f, uint32_t usage, ResourceType) const override {
    if (usage & kUsageRenderTarget)
      return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::A8;
    if (usage & kUsageDepthStencil)
      return f == Format::D24S8 || f == Format::D24X8 || f == Format::D16;
    return FormatFor(f, true).internal != 0;
  }

  // --- per-thread contexts ---

  ThreadGl& Ctx() {
    CtxCache& cache = tCtxCache;
    if (cache.backend == id_) return *cache.t;
    const uint64_t me = ThreadNumber();
    ThreadGl* t;
    {
      std::lock_guard lock(mutex_);
      auto& slot = threads_[me];
      if (!slot) slot = std::make_unique<ThreadGl>();
      t = slot.get();
    }
    if (!t->vao) {
      if (!context_->AnyCurrent()) t->shared = context_->CreateSharedAndMakeCurrent();
      glGenVertexArrays(1, &t->vao);
      glGenFramebuffers(1, &t->drawFbo);
      glGenFramebuffers(1, &t->readFbo);
      glGenFramebuffers(1, &t->copyFbo);
      glGenBuffers(1, &t->streamVbo);
      glGenBuffers(1, &t->streamIbo);
      glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      struct ExitHook {
        std::vector<std::weak_ptr<AliveToken>> tokens;
        ~ExitHook() {
          for (auto& w : tokens)
            if (auto tok = w.lock()) {
              std::lock_guard lock(tok->mutex);
              if (tok->backend) tok->backend->ReleaseThread();
            }
        }
      };
      thread_local ExitHook hook;
      hook.tokens.push_back(token_);
    }
    cache.backend = id_;
    cache.t = t;
    DeletePending();
    return *t;
  }

  void ReleaseThread() override {
    const uint64_t me = ThreadNumber();
    std::unique_ptr<ThreadGl> t;
    {
      std::lock_guard lock(mutex_);
      auto it = threads_.find(me);
      if (it == threads_.end()) return;
      t = std::move(it->second);
      threads_.erase(it);
    }
    if (t->vao && context_->AnyCurrent()) {
      DeletePending();
      for (auto& [k, p] : t->programs) glDeleteProgram(p.id);
      for (auto& [k, s] : t->samplers) glDeleteSamplers(1, &s);
      glDeleteVertexArrays(1, &t->vao);
      GLuint fbos[3] = {t->drawFbo, t->readFbo, t->copyFbo};
      glDeleteFramebuffers(3, fbos);
      GLuint bufs[2] = {t->streamVbo, t->streamIbo};
      glDeleteBuffers(2, bufs);
      glFlush();
    }
    if (t->shared) context_->ReleaseShared(t->shared);
    if (tCtxCache.backend == id_) tCtxCache = {};
  }

  // Deletion of shared names from any thread.
  void DeleteTextureName(GLuint n) { Defer(n, 0); }
  void DeleteBufferName(GLuint n) { Defer(n, 1); }
  void DeleteSync(GLsync s) {
    if (context_->AnyCurrent()) {
      glDeleteSync(s);
      return;
    }
    std::lock_guard lock(pendingMutex_);
    pendingSyncs_.push_back(s);
  }

  void Defer(GLuint n, int kind) {
    if (n == 0) return;
    if (context_->AnyCurrent()) {
      if (kind == 0) glDeleteTextures(1, &n);
      else glDeleteBuffers(1, &n);
      return;
    }
    std::lock_guard lock(pendingMutex_);
    (kind == 0 ? pendingTextures_ : pendingBuffers_).push_back(n);
  }

  void DeletePending() {
    std::vector<GLuint> tex, buf;
    std::vector<GLsync> syncs;
    {
      std::lock_guard lock(pendingMutex_);
      tex.swap(pendingTextures_);
      buf.swap(pendingBuffers_);
      syncs.swap(pendingSyncs_);
    }
    if (!tex.empty()) glDeleteTextures(static_cast<GLsizei>(tex.size()), tex.data());
    if (!buf.empty()) glDeleteBuffers(static_cast<GLsizei>(buf.size()), buf.data());
    for (GLsync s : syncs) glDeleteSync(s);
  }

  // --- resources ---

  std::unique_ptr<NativeObject> CreateTexture(Texture& tex) override {
    Ctx();
    auto g = std::make_unique<GlTexture>();
    g->backend = this;
    g->format = FormatFor(tex.GetFormat(), s3tc_);
    g->decoded = IsCompressed(tex.GetFormat()) && !s3tc_;
    glGenTextures(1, &g->name);
    glBindTexture(GL_TEXTURE_2D, g->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                    static_cast<GLint>(tex.GetLevelCount()) - 1);
    if (!g->format.depth) glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, g->format.swizzle);
    for (uint32_t i = 0; i < tex.GetLevelCount(); ++i) {
      const Texture::Level& l = tex.LevelData(i);
      if (IsCompressed(tex.GetFormat()) && !g->decoded) {
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), g->format.internal,
                               static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                               static_cast<GLsizei>(l.shadow.size()), l.shadow.data());
      } else if (g->decoded) {
        std::vector<uint8_t> zero(static_cast<size_t>(l.width) * l.height * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8,
                     static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, zero.data());
      } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(g->format.internal),
                     static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                     g->format.format, g->format.type, g->format.depth ? nullptr : l.shadow.data());
      }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return g;
  }

  void UploadLevel(Texture& tex, uint32_t level, const Rect& r) override {
    auto* g = static_cast<GlTexture*>(tex.Native());
    if (!g || g->format.depth || r.right <= r.left || r.bottom <= r.top) return;
    Ctx();
    const Texture::Level& l = tex.LevelData(level);
    glBindTexture(GL_TEXTURE_2D, g->name);
    if (IsCompressed(tex.GetFormat())) {
      if (g->decoded) {
        std::vector<uint8_t> rgba = DecodeDxt(tex.GetFormat(), l.shadow, l.width, l.height);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0,
                        static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), GL_BGRA,
                        GL_UNSIGNED_BYTE, rgba.data());
      } else {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0,
                                  static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height),
                                  g->format.internal, static_cast<GLsizei>(l.shadow.size()),
                                  l.shadow.data());
      }
    } else {
      const uint32_t bpp = FormatBytes(tex.GetFormat());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / bpp));
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), r.left, r.top, r.right - r.left,
                      r.bottom - r.top, g->format.format, g->format.type,
                      l.shadow.data() + static_cast<size_t>(r.top) * l.pitch +
                          static_cast<size_t>(r.left) * bpp);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  bool KeepsLevels(const Texture& tex) const override {
    const auto* g = static_cast<const GlTexture*>(tex.Native());
    return g != nullptr && !g->format.depth && !g->decoded;
  }

  void ReadLevel(Texture& tex, uint32_t level) override {
    auto* g = static_cast<GlTexture*>(tex.Native());
    if (!g || g->format.depth || g->decoded) return;
    Ctx();
    Texture::Level& l = tex.LevelData(level);
    glBindTexture(GL_TEXTURE_2D, g->name);
    if (IsCompressed(tex.GetFormat())) {
      glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), l.shadow.data());
    } else {
      const uint32_t bpp = FormatBytes(tex.GetFormat());
      glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(l.pitch / bpp));
      glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), g->format.format, g->format.type,
                    l.shadow.data());
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
      if (tex.GetFormat() == Format::X8R8G8B8)
        for (uint32_t y = 0; y < l.height; ++y)
          for (uint32_t x = 0; x < l.width; ++x) l.shadow[y * l.pitch + x * 4 + 3] = 0xFF;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  std::unique_ptr<NativeObject> CreateBuffer(Buffer& b) override {
    Ctx();
    auto g = std::make_unique<GlBuffer>();
    g->backend = this;
    glGenBuffers(1, &g->name);
    glBindBuffer(GL_ARRAY_BUFFER, g->name);
    glBufferData(GL_ARRAY_BUFFER, b.Size(), b.ShadowData(),
                 (b.GetUsage() & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return g;
  }

  void UploadBuffer(Buffer& b, uint32_t offset, uint32_t size) override {
    auto* g = static_cast<GlBuffer*>(b.Native());
    if (!g || size == 0) return;
    Ctx();
    glBindBuffer(GL_ARRAY_BUFFER, g->name);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, b.ShadowData() + offset);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  std::unique_ptr<NativeObject> CreateShader(Shader& shader) override {
    auto tag = std::make_unique<GlShaderTag>();
    tag->backend = this;
    tag->serial = shader.Serial();
    // Built once now, for the layout effects mostly draw with (XYZ|TEX1, no lighting), so code
    // that does not compile or link is known when it is created (its error set, logged) rather
    // than at its first draw. The program stays in this context's cache.
    ThreadGl& t = Ctx();
    ContextState probe;
    probe.SetDefaults(false);
    probe.renderStates[static_cast<uint32_t>(RenderState::Lighting)] = 0;
    probe.shader = &shader;
    GetProgram(t, probe, MakeProgramKey(probe, DecodeFvf(kFvfXyz | kFvfTex1)));
    return tag;
  }

  void ShaderGone(uint64_t serial) {
    std::lock_guard lock(deadMutex_);
    deadShaders_.push_back(serial);
    deadCount_.store(deadShaders_.size(), std::memory_order_release);
  }

  // Deletes this context's programs of shaders that are gone.
  void PurgePrograms(ThreadGl& t) {
    if (t.deadSeen == deadCount_.load(std::memory_order_acquire)) return;
    std::vector<uint64_t> gone;
    {
      std::lock_guard lock(deadMutex_);
      gone.assign(deadShaders_.begin() + static_cast<std::ptrdiff_t>(t.deadSeen), deadShaders_.end());
      t.deadSeen = deadShaders_.size();
    }
    std::sort(gone.begin(), gone.end());
    for (auto it = t.programs.begin(); it != t.programs.end();) {
      uint64_t serial;
      std::memcpy(&serial, it->first.data(), sizeof serial);  // ProgramKey::shader comes first
      if (serial != 0 && std::binary_search(gone.begin(), gone.end(), serial)) {
        if (it->second.id) glDeleteProgram(it->second.id);
        it = t.programs.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- targets ---

  static GLuint TexName(const Surface* s) {
    if (!s) return 0;
    auto* g = static_cast<GlTexture*>(s->Container().Native());
    return g ? g->name : 0;
  }

  bool BindTargets(ThreadGl& t, const ContextState& s) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.drawFbo);
    bool changed = false;
    GLenum buffers[kMaxRenderTargets];
    GLsizei count = 0;
    for (uint32_t i = 0; i <= kMaxRenderTargets; ++i) {
      const Surface* surf = i < kMaxRenderTargets ? s.renderTargets[i].Get() : s.depthStencil.Get();
      const uint64_t serial = surf ? surf->Container().Serial() : 0;
      const GLint level = surf ? static_cast<GLint>(surf->Level()) : 0;
      if (i < kMaxRenderTargets && surf) buffers[count++] = GL_COLOR_ATTACHMENT0 + i;
      if (t.attached[i] == serial && t.attachedLevel[i] == level) continue;
      changed = true;
      t.attached[i] = serial;
      t.attachedLevel[i] = level;
      if (i < kMaxRenderTargets) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                               TexName(surf), level);
      } else {
        const bool stencil = surf && surf->Container().GetFormat() != Format::D16;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               0, 0);
        if (surf)
          glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER,
                                 stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                 GL_TEXTURE_2D, TexName(surf), 0);
      }
    }
    if (changed) {
      // Draw buffer i writes attachment i (holes stay GL_NONE).
      GLenum map[kMaxRenderTargets] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
      GLsizei n = 0;
      for (GLsizei i = 0; i < count; ++i) {
        const GLenum a = buffers[i];
        map[a - GL_COLOR_ATTACHMENT0] = a;
        n = std::max<GLsizei>(n, static_cast<GLsizei>(a - GL_COLOR_ATTACHMENT0) + 1);
      }
      glDrawBuffers(n, map);
      const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
      if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log("GL: render target incomplete (status " + std::to_string(status) + ")");
        t.attached[0] = 0;  // try again next time
        return false;
      }
    }
    return true;
  }

  void ApplyViewport(const ContextState& s) {
    const Viewport& v = s.viewport;
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
  }

  void Clear(const ContextState& s, uint32_t count, const Rect* rects, uint32_t flags,
             Color color, float z, uint32_t stencil) override {
    ThreadGl& t = Ctx();
    if (!BindTargets(t, s)) return;
    ApplyViewport(s);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // a clear ignores the write mask
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ColorValue c = Unpack(color);
    if (s.renderTargets[0] && s.renderTargets[0]->Container().GetFormat() == Format::X8R8G8B8)
      c.a = 1;  // X8 targets keep alpha 1
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    GLbitfield bits = 0;
    if (flags & kClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    glEnable(GL_SCISSOR_TEST);
    const Viewport& v = s.viewport;
    const Rect view{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                    static_cast<int32_t>(v.x + v.width), static_cast<int32_t>(v.y + v.height)};
    auto clearRect = [&](const Rect& rr) {
      const Rect r{std::max(rr.left, view.left), std::max(rr.top, view.top),
                   std::min(rr.right, view.right), std::min(rr.bottom, view.bottom)};
      if (r.left >= r.right || r.top >= r.bottom) return;
      glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
      glClear(bits);
    };
    if (count == 0) {
      clearRect(view);
    } else {
      for (uint32_t i = 0; i < count; ++i) clearRect(rects[i]);
    }
    glDisable(GL_SCISSOR_TEST);
  }

  void ApplyStates(const ContextState& s, bool rhw) {
    ApplyViewport(s);
    // Depth.
    if (s.depthStencil && s.Rs(RenderState::ZEnable) != 0) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(CompareFunc(s.Rs(RenderState::ZFunc)));
      glDepthMask(s.Rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
    }
    // Stencil.
    if (s.depthStencil && s.Rs(RenderState::StencilEnable)) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(CompareFunc(s.Rs(RenderState::StencilFunc)),
                    static_cast<GLint>(s.Rs(RenderState::StencilRef)),
                    s.Rs(RenderState::StencilMask));
      glStencilOp(StencilOpFor(s.Rs(RenderState::StencilFail)),
                  StencilOpFor(s.Rs(RenderState::StencilZFail)),
                  StencilOpFor(s.Rs(RenderState::StencilPass)));
      glStencilMask(s.Rs(RenderState::StencilWriteMask));
    } else {
      glDisable(GL_STENCIL_TEST);
    }
    // Blending.
    if (s.Rs(RenderState::AlphaBlendEnable)) {
      glEnable(GL_BLEND);
      auto factors = [](uint32_t src, uint32_t dst, GLenum* gs, GLenum* gd) {
        if (src == static_cast<uint32_t>(Blend::BothSrcAlpha)) {
          *gs = GL_SRC_ALPHA;
          *gd = GL_ONE_MINUS_SRC_ALPHA;
        } else if (src == static_cast<uint32_t>(Blend::BothInvSrcAlpha)) {
          *gs = GL_ONE_MINUS_SRC_ALPHA;
          *gd = GL_SRC_ALPHA;
        } else {
          *gs = BlendFactor(src);
          *gd = BlendFactor(dst);
        }
      };
      GLenum cs, cd, as, ad;
      factors(s.Rs(RenderState::SrcBlend), s.Rs(RenderState::DestBlend), &cs, &cd);
      GLenum ceq = BlendEquation(s.Rs(RenderState::BlendOp)), aeq = ceq;
      if (s.Rs(RenderState::SeparateAlphaBlendEnable)) {
        factors(s.Rs(RenderState::SrcBlendAlpha), s.Rs(RenderState::DestBlendAlpha), &as, &ad);
        aeq = BlendEquation(s.Rs(RenderState::BlendOpAlpha));
      } else {
        as = cs == GL_SRC_ALPHA_SATURATE ? GL_ONE : cs;
        ad = cd;
      }
      glBlendFuncSeparate(cs, cd, as, ad);
      glBlendEquationSeparate(ceq, aeq);
      const ColorValue bf = Unpack(s.Rs(RenderState::BlendFactor));
      glBlendColor(bf.r, bf.g, bf.b, bf.a);
    } else {
      glDisable(GL_BLEND);
    }
    // Cull: our targets are stored flipped, so the classic clockwise front faces are
    // counter-clockwise to GL.
    glFrontFace(GL_CCW);
    switch (static_cast<Cull>(s.Rs(RenderState::CullMode))) {
      case Cull::CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
      case Cull::CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
      default:
        glDisable(GL_CULL_FACE);
    }
    // Colour write masks (one per target).
    const RenderState masks[4] = {RenderState::ColorWriteEnable, RenderState::ColorWriteEnable1,
                                  RenderState::ColorWriteEnable2, RenderState::ColorWriteEnable3};
    for (GLuint i = 0; i < 4; ++i) {
      uint32_t m = s.Rs(masks[i]);
      // An X8 target has no alpha to write: it stays 1, as blending with DESTALPHA expects.
      const Surface* rt = s.renderTargets[i].Get();
      if (rt && rt->Container().GetFormat() == Format::X8R8G8B8) m &= ~kColorWriteAlpha;
      glColorMaski(i, (m & kColorWriteRed) != 0, (m & kColorWriteGreen) != 0,
                   (m & kColorWriteBlue) != 0, (m & kColorWriteAlpha) != 0);
    }
    // Scissor.
    if (s.Rs(RenderState::ScissorTestEnable)) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(s.scissor.left, s.scissor.top, std::max(0, s.scissor.right - s.scissor.left),
                std::max(0, s.scissor.bottom - s.scissor.top));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    switch (static_cast<FillMode>(s.Rs(RenderState::FillMode))) {
      case FillMode::Point: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
      case FillMode::Wireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
      default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // User clip planes: pre-transformed vertices are not clipped by them.
    const uint32_t planes = (rhw || !s.Rs(RenderState::Clipping)) ? 0 : s.Rs(RenderState::ClipPlaneEnable);
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i) {
      if (planes & (1u << i)) glEnable(GL_CLIP_DISTANCE0 + i);
      else glDisable(GL_CLIP_DISTANCE0 + i);
    }
  }

  // --- programs ---

  Program* GetProgram(ThreadGl& t, const ContextState& s, const ProgramKey& key) {
    const std::string bytes = key.Bytes();
    auto it = t.programs.find(bytes);
    if (it != t.programs.end()) return it->second.ok ? &it->second : nullptr;
    Program& p = t.programs[bytes];
    // Code that failed to build once (at its creation) is not built, nor reported, again.
    if (s.shader && !s.shader->Error().empty()) return nullptr;
    const std::string vsrc = VertexSource(key, s.shader ? s.shader->Source().vertex : "");
    const std::string fsrc = FragmentSource(key, s.shader ? s.shader->Source().fragment : "");
    std::string error;
    p.id = Link(vsrc, fsrc, &error);
    p.ok = p.id != 0;
    if (!p.ok) {
      const std::string who = s.shader ? "shader \"" + s.shader->Source().name + "\"" : "fixed function";
      Log("GL: " + who + " failed to build: " + error);
      if (s.shader) s.shader->SetError(error);
      return nullptr;
    }
    for (int i = 0; i < uCount; ++i) p.loc[i] = glGetUniformLocation(p.id, kUniformNames[i]);
    GLint n = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &n);
    for (GLint i = 0; i < n; ++i) {
      char name[256];
      GLsizei len = 0;
      Uniform u;
      glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, &len, &u.size, &u.type, name);
      std::string nm(name, static_cast<size_t>(len));
      if (nm.size() > 3 && nm.compare(nm.size() - 3, 3, "[0]") == 0) nm.resize(nm.size() - 3);
      u.location = glGetUniformLocation(p.id, nm.c_str());
      p.uniforms[nm] = u;
    }
    return &p;
  }

  static GLuint Compile(GLenum type, const std::string& src, std::string* error) {
    GLuint sh = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096];
      GLsizei len = 0;
      glGetShaderInfoLog(sh, sizeof log, &len, log);
      *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") +
               std::string(log, static_cast<size_t>(len));
      glDeleteShader(sh);
      return 0;
    }
    return sh;
  }

  static GLuint Link(const std::string& vs, const std::string& fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
      glDeleteShader(v);
      return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096];
      GLsizei len = 0;
      glGetProgramInfoLog(p, sizeof log, &len, log);
      *error = "link: " + std::string(log, static_cast<size_t>(len));
      glDeleteProgram(p);
      return 0;
    }
    return p;
  }

  static void SetMatrix(GLint loc, const base::Matrix& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.Data());
  }

  void UploadUniforms(const Program& p, const ContextState& s, const ProgramKey& key) {
    const base::Matrix wv = s.world * s.view;
    const base::Matrix vp = s.view * s.projection;
    const base::Matrix wvp = wv * s.projection;
    SetMatrix(p.loc[uWorld], s.world);
    SetMatrix(p.loc[uView], s.view);
    SetMatrix(p.loc[uProjection], s.projection);
    SetMatrix(p.loc[uWorldView], wv);
    SetMatrix(p.loc[uViewProj], vp);
    SetMatrix(p.loc[uWorldViewProj], wvp);
    if (p.loc[uClipPlanes] >= 0) {
      // World-space planes into the engine's clip space: p_clip = (View * Proj)^-1 * p.
      base::Matrix inv;
      Inverse(vp, &inv);
      // Planes that are off get a zero vector (distance 0 keeps everything): some drivers
      // clip by every distance the shader writes, enabled or not.
      const uint32_t on = (key.rhw || !s.Rs(RenderState::Clipping))
                              ? 0
                              : s.Rs(RenderState::ClipPlaneEnable);
      float planes[kMaxClipPlanes * 4] = {};
      for (uint32_t i = 0; i < kMaxClipPlanes; ++i) {
        if (!(on & (1u << i))) continue;
        const auto c = MulColumn(inv, s.clipPlanes[i]);
        std::copy(c.begin(), c.end(), planes + 4 * i);
      }
      glUniform4fv(p.loc[uClipPlanes], kMaxClipPlanes, planes);
    }
    const Viewport& v = s.viewport;
    if (p.loc[uRhwViewport] >= 0)
      glUniform4f(p.loc[uRhwViewport], static_cast<float>(v.x), static_cast<float>(v.y),
                  2.f / static_cast<float>(std::max(1u, v.width)),
                  2.f / static_cast<float>(std::max(1u, v.height)));
    if (p.loc[uNormalMatrix] >= 0) {
      base::Matrix inv;
      Inverse(wv, &inv);
      const base::Matrix n = Transpose(inv);
      float m3[9];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m3[r * 3 + c] = n.m[r][c];
      glUniformMatrix3fv(p.loc[uNormalMatrix], 1, GL_FALSE, m3);
    }
    if (p.loc[uTexMatrix] >= 0)
      glUniformMatrix4fv(p.loc[uTexMatrix], kMaxStages, GL_FALSE, s.textureTransforms[0].Data());
    auto color = [](GLint loc, const ColorValue& c) {
      if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
    };
    color(p.loc[uMatDiffuse], s.material.diffuse);
    color(p.loc[uMatAmbient], s.material.ambient);
    color(p.loc[uMatSpecular], s.material.specular);
    color(p.loc[uMatEmissive], s.material.emissive);
    if (p.loc[uMatPower] >= 0) glUniform1f(p.loc[uMatPower], s.material.power);
    color(p.loc[uGlobalAmbient], Unpack(s.Rs(RenderState::Ambient)));
    if (key.lightCount > 0) {
      float dir[kMaxActiveLights * 3] = {}, dif[kMaxActiveLights * 4] = {},
            spe[kMaxActiveLights * 4] = {}, amb[kMaxActiveLights * 4] = {};
      int n = 0;
      for (const auto& [index, slot] : s.lights) {
        if (!slot.enabled || n >= key.lightCount) continue;
        const Light& l = slot.light;
        // Direction towards the light, in camera space.
        float d[3];
        for (int c = 0; c < 3; ++c)
          d[c] = -(l.direction[0] * s.view.m[0][c] + l.direction[1] * s.view.m[1][c] +
                   l.direction[2] * s.view.m[2][c]);
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c) dir[n * 3 + c] = len > 0 ? d[c] / len : 0;
        const ColorValue* cs[3] = {&l.diffuse, &l.specular, &l.ambient};
        float* out[3] = {dif, spe, amb};
        for (int k = 0; k < 3; ++k) {
          out[k][n * 4 + 0] = cs[k]->r;
          out[k][n * 4 + 1] = cs[k]->g;
          out[k][n * 4 + 2] = cs[k]->b;
          out[k][n * 4 + 3] = cs[k]->a;
        }
        ++n;
      }
      if (p.loc[uLightDir] >= 0) glUniform3fv(p.loc[uLightDir], n, dir);
      if (p.loc[uLightDiffuse] >= 0) glUniform4fv(p.loc[uLightDiffuse], n, dif);
      if (p.loc[uLightSpecular] >= 0) glUniform4fv(p.loc[uLightSpecular], n, spe);
      if (p.loc[uLightAmbient] >= 0) glUniform4fv(p.loc[uLightAmbient], n, amb);
    }
    color(p.loc[uTFactor], Unpack(s.Rs(RenderState::TextureFactor)));
    if (p.loc[uStageConstant] >= 0 || p.loc[uBumpMat] >= 0 || p.loc[uBumpLum] >= 0) {
      float cst[kMaxStages * 4], bump[kMaxStages * 4], lum[kMaxStages * 2];
      for (uint32_t i = 0; i < kMaxStages; ++i) {
        const ColorValue c = Unpack(s.Tss(i, TextureStageState::Constant));
        cst[i * 4] = c.r; cst[i * 4 + 1] = c.g; cst[i * 4 + 2] = c.b; cst[i * 4 + 3] = c.a;
        bump[i * 4 + 0] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvMat00));
        bump[i * 4 + 1] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvMat01));
        bump[i * 4 + 2] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvMat10));
        bump[i * 4 + 3] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvMat11));
        lum[i * 2] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvLScale));
        lum[i * 2 + 1] = BitsFloat(s.Tss(i, TextureStageState::BumpEnvLOffset));
      }
      if (p.loc[uStageConstant] >= 0) glUniform4fv(p.loc[uStageConstant], kMaxStages, cst);
      if (p.loc[uBumpMat] >= 0) glUniform4fv(p.loc[uBumpMat], kMaxStages, bump);
      if (p.loc[uBumpLum] >= 0) glUniform2fv(p.loc[uBumpLum], kMaxStages, lum);
    }
    if (p.loc[uAlphaRef] >= 0)
      glUniform1f(p.loc[uAlphaRef], static_cast<float>(s.Rs(RenderState::AlphaRef) & 0xFF));
    // Effect constants by name.
    if (s.shaderConstants.empty()) return;
    for (const auto& [name, u] : p.uniforms) {
      if (name.compare(0, 3, "gv_") == 0) continue;
      auto it = s.shaderConstants.find(name);
      if (it == s.shaderConstants.end()) continue;
      const std::vector<float>& values = it->second;
      const GLsizei n = static_cast<GLsizei>(values.size());
      switch (u.type) {
        case GL_FLOAT: glUniform1fv(u.location, std::min(u.size, n), values.data()); break;
        case GL_FLOAT_VEC2: glUniform2fv(u.location, std::min(u.size, n / 2), values.data()); break;
        case GL_FLOAT_VEC3: glUniform3fv(u.location, std::min(u.size, n / 3), values.data()); break;
        case GL_FLOAT_VEC4: glUniform4fv(u.location, std::min(u.size, n / 4), values.data()); break;
        case GL_FLOAT_MAT4:
          glUniformMatrix4fv(u.location, std::min(u.size, n / 16), GL_FALSE, values.data());
          break;
        case GL_FLOAT_MAT3:
          glUniformMatrix3fv(u.location, std::min(u.size, n / 9), GL_FALSE, values.data());
          break;
        case GL_FLOAT_MAT2:
          glUniformMatrix2fv(u.location, std::min(u.size, n / 4), GL_FALSE, values.data());
          break;
        default: break;
      }
    }
  }

  GLuint SamplerFor(ThreadGl& t, const ContextState& s, uint32_t i) {
    const auto ss = [&](SamplerState st) { return s.Ss(i, st); };
    const uint64_t key = uint64_t{ss(SamplerState::AddressU) & 7} |
                         uint64_t{ss(SamplerState::AddressV) & 7} << 3 |
                         uint64_t{ss(SamplerState::MagFilter) & 7} << 6 |
                         uint64_t{ss(SamplerState::MinFilter) & 7} << 9 |
                         uint64_t{ss(SamplerState::MipFilter) & 7} << 12 |
                         uint64_t{ss(SamplerState::MaxMipLevel) & 15} << 15 |
                         uint64_t{ss(SamplerState::BorderColor)} << 19 |
                         uint64_t{ss(SamplerState::MipMapLodBias) >> 16} << 51;
    auto it = t.samplers.find(key);
    if (it != t.samplers.end()) return it->second;
    GLuint name = 0;
    glGenSamplers(1, &name);
    const bool magLinear = ss(SamplerState::MagFilter) >= static_cast<uint32_t>(TextureFilter::Linear);
    const bool minLinear = ss(SamplerState::MinFilter) >= static_cast<uint32_t>(TextureFilter::Linear);
    const uint32_t mip = ss(SamplerState::MipFilter);
    GLenum minf;
    if (mip == static_cast<uint32_t>(TextureFilter::None))
      minf = minLinear ? GL_LINEAR : GL_NEAREST;
    else if (mip == static_cast<uint32_t>(TextureFilter::Point))
      minf = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
      minf = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minf));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss(SamplerState::AddressU))));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss(SamplerState::AddressV))));
    const ColorValue b = Unpack(ss(SamplerState::BorderColor));
    const float border[4] = {b.r, b.g, b.b, b.a};
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, static_cast<float>(ss(SamplerState::MaxMipLevel)));
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, BitsFloat(ss(SamplerState::MipMapLodBias)));
    t.samplers[key] = name;
    return name;
  }

  void BindTexture(ThreadGl& t, const ContextState& s, uint32_t unit, uint32_t stage) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const Texture* tex = s.textures[stage].Get();
    auto* g = tex ? static_cast<GlTexture*>(tex->Native()) : nullptr;
    glBindTexture(GL_TEXTURE_2D, g ? g->name : 0);
    glBindSampler(unit, SamplerFor(t, s, stage));
  }

  void Draw(const ContextState& s, const DrawCall& c) override {
    ThreadGl& t = Ctx();
    PurgePrograms(t);
    const FvfLayout l = DecodeFvf(s.fvf);
    if (!BindTargets(t, s)) return;
    ApplyStates(s, l.rhw);
    const ProgramKey key = MakeProgramKey(s, l);
    Program* p = GetProgram(t, s, key);
    if (!p) return;
    glUseProgram(p->id);
    UploadUniforms(*p, s, key);
    // Textures.
    if (key.shader && key.userFragment) {
      uint32_t unit = 0;
      for (const auto& [name, stage] : s.shaderSamplers) {
        auto it = p->uniforms.find(name);
        if (it == p->uniforms.end() || unit >= 16) continue;
        BindTexture(t, s, unit, stage);
        glUniform1i(it->second.location, static_cast<GLint>(unit));
        ++unit;
      }
    } else {
      for (uint32_t i = 0; i < key.stageCount; ++i) {
        if (p->loc[uSampler0 + i] < 0) continue;
        BindTexture(t, s, i, i);
        glUniform1i(p->loc[uSampler0 + i], static_cast<GLint>(i));
      }
    }
    // Vertices.
    glBindVertexArray(t.vao);
    uintptr_t base = 0;  // byte offset into the bound buffer
    uint32_t stride = s.stream.stride;
    if (c.userVertices) {
      const size_t bytes = size_t{c.userStride} * (c.indexed ? c.minIndex + c.numVertices : c.vertexCount);
      base += StreamWrite(GL_ARRAY_BUFFER, t.streamVbo, t.vboCursor, t.vboCapacity,
                          c.userVertices, bytes);
      stride = c.userStride;
    } else {
      auto* vb = static_cast<GlBuffer*>(s.stream.buffer->Native());
      glBindBuffer(GL_ARRAY_BUFFER, vb ? vb->name : 0);
      base += s.stream.offset;
    }
    auto attrib = [&](GLuint loc, int offset, GLint size, GLenum type, bool norm) {
      if (offset < 0) {
        glDisableVertexAttribArray(loc);
        return;
      }
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, size, type, norm ? GL_TRUE : GL_FALSE,
                            static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset)));
    };
    attrib(kAttrPosition, l.position, l.rhw ? 4 : 3, GL_FLOAT, false);
    attrib(kAttrNormal, l.normal, 3, GL_FLOAT, false);
    attrib(kAttrColor0, l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, true);
    attrib(kAttrColor1, l.specular, GL_BGRA, GL_UNSIGNED_BYTE, true);
    if (l.normal < 0) glVertexAttrib4f(kAttrNormal, 0, 0, 0, 0);
    if (l.diffuse < 0) glVertexAttrib4f(kAttrColor0, 1, 1, 1, 1);  // no DIFFUSE: opaque white
    if (l.specular < 0) glVertexAttrib4f(kAttrColor1, 0, 0, 0, 0);
    for (int i = 0; i < 8; ++i) {
      attrib(static_cast<GLuint>(kAttrTexCoord0 + i), i < l.texCount ? l.tex[i] : -1,
             l.texSize[i] ? l.texSize[i] : 2, GL_FLOAT, false);
      if (i >= l.texCount) glVertexAttrib4f(static_cast<GLuint>(kAttrTexCoord0 + i), 0, 0, 0, 1);
    }
    const GLenum mode = PrimitiveMode(c.type);
    if (!c.indexed) {
      glDrawArrays(mode, static_cast<GLint>(c.startVertex), static_cast<GLsizei>(c.vertexCount));
    } else if (c.userIndices) {
      const size_t offset = StreamWrite(GL_ELEMENT_ARRAY_BUFFER, t.streamIbo, t.iboCursor,
                                        t.iboCapacity, c.userIndices, size_t{c.vertexCount} * 2);
      glDrawElements(mode, static_cast<GLsizei>(c.vertexCount), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(offset));
    } else {
      auto* ib = static_cast<GlBuffer*>(s.indices->Native());
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib ? ib->name : 0);
      const bool i32 = s.indices->GetFormat() == Format::Index32;
      glDrawElementsBaseVertex(
          mode, static_cast<GLsizei>(c.vertexCount), i32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
          reinterpret_cast<const void*>(static_cast<uintptr_t>(c.startIndex) * (i32 ? 4 : 2)),
          c.baseVertex);
    }
    glBindVertexArray(0);
  }

  bool CopySurface(Surface& src, const Rect& sr, Surface& dst, const Rect& dr,
                   bool linear) override {
    auto* gs = static_cast<GlTexture*>(src.Container().Native());
    auto* gd = static_cast<GlTexture*>(dst.Container().Native());
    if (!gs || !gd || gs->format.depth || gd->format.depth) return false;
    const bool scaled =
        sr.right - sr.left != dr.right - dr.left || sr.bottom - sr.top != dr.bottom - dr.top;
    // A filtered blit of part of a surface reads texels outside the part: the CPU path clamps.
    const Texture::Level& sl = src.Container().LevelData(src.Level());
    if (linear && scaled &&
        (sr.left != 0 || sr.top != 0 || sr.right != static_cast<int32_t>(sl.width) ||
         sr.bottom != static_cast<int32_t>(sl.height)))
      return false;
    ThreadGl& t = Ctx();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gs->name,
                           static_cast<GLint>(src.Level()));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.copyFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gd->name,
                           static_cast<GLint>(dst.Level()));
    const GLenum drawBuf = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuf);
    bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
              glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
      glDisable(GL_SCISSOR_TEST);
      glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                        GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
      ok = glGetError() == GL_NO_ERROR;
    }
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.drawFbo);
    return ok;
  }

  Result Present() override {
    ThreadGl& t = Ctx();
    DeletePending();
    Ptr<Surface> bb = core_->BackBuffer();
    if (!context_->HasWindow() || !bb) {
      glFlush();
      return Result::Ok;
    }
    uint32_t ww = 0, wh = 0;
    context_->WindowSize(&ww, &wh);
    const SurfaceDesc d = bb->Desc();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, TexName(bb.Get()), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Our rows run top-down, the window's bottom-up.
    glBlitFramebuffer(0, 0, static_cast<GLint>(d.width), static_cast<GLint>(d.height), 0,
                      static_cast<GLint>(wh), static_cast<GLint>(ww), 0, GL_COLOR_BUFFER_BIT,
                      (ww == d.width && wh == d.height) ? GL_NEAREST : GL_LINEAR);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.drawFbo);
    return context_->SwapBuffers() ? Result::Ok : Result::DeviceLost;
  }

  void OnReset(const PresentParams& params) override {
    Ctx();
    context_->SetSwapInterval(static_cast<int>(params.presentInterval));
  }

  std::shared_ptr<FenceObject> InsertFence() override {
    Ctx();
    auto f = std::make_shared<GlFence>();
    f->backend = this;
    f->sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // the fence must reach the server before another context waits on it
    return f;
  }

  void WaitFence(const FenceObject& fence) override {
    Ctx();
    const auto& f = static_cast<const GlFence&>(fence);
    if (f.sync) glWaitSync(f.sync, 0, GL_TIMEOUT_IGNORED);
  }

 private:
  std::shared_ptr<GlContext> context_;
  GlOptions options_;
  const uint64_t id_;
  std::shared_ptr<AliveToken> token_;
  uint32_t maxTexture_ = 4096;
  bool s3tc_ = false;
  std::mutex mutex_;
  std::unordered_map<uint64_t, std::unique_ptr<ThreadGl>> threads_;
  std::mutex pendingMutex_;
  std::vector<GLuint> pendingTextures_, pendingBuffers_;
  std::vector<GLsync> pendingSyncs_;
  std::mutex deadMutex_;
  std::vector<uint64_t> deadShaders_;
  std::atomic<size_t> deadCount_{0};
};

GlTexture::~GlTexture() { backend->DeleteTextureName(name); }
GlBuffer::~GlBuffer() { backend->DeleteBufferName(name); }
GlShaderTag::~GlShaderTag() { backend->ShaderGone(serial); }
GlFence::~GlFence() {
  if (sync) backend->DeleteSync(sync);
}

}  // namespace

std::unique_ptr<Device> CreateDevice(std::shared_ptr<GlContext> context,
                                     const PresentParams& params, const GlOptions& options) {
  if (!context) return nullptr;
  if (!context->AnyCurrent() && !context->MakeCurrent()) {
    Log("GL: cannot make the context current");
    return nullptr;
  }
  DeviceOptions d;
  d.trace = options.trace;
  d.refuseResetWithDefaultPool = options.refuseResetWithDefaultPool;
  auto backend = std::make_unique<GlBackend>(context, options);
  context->SetSwapInterval(static_cast<int>(params.presentInterval));
  return std::make_unique<Device>(std::move(backend), params, d);
}

}  // namespace gfx::gl
