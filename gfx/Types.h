// Values of the device API: state names, their numeric values, formats, vertex-format bits and
// the small plain structs passed to the device. Numbers equal the classic fixed-function device
// numbering wherever scene code quotes a number (FVF 0x142, filter 3, write mask 7), so values
// read from scene files and written in the engine compare directly.
#pragma once

#include <bit>
#include <cstdint>

namespace gfx {

// Outcome of a device call. Failed() is what callers test.
enum class Result : int32_t {
  Ok = 0,
  InvalidCall,     // bad arguments or a call the current state does not allow
  NotAvailable,    // format or feature not supported
  OutOfMemory,
  DeviceLost,      // the device is lost and cannot be reset yet
  DeviceNotReset,  // the device is lost and can be reset now
  WasStillDrawing,
};
inline bool Failed(Result r) { return r != Result::Ok; }
const char* ResultName(Result r);

// Float-valued render and stage states travel as their bit pattern, as in the classic API.
inline uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }
inline float BitsFloat(uint32_t u) { return std::bit_cast<float>(u); }

enum class RenderState : uint32_t {
  ZEnable = 7,
  FillMode = 8,
  ShadeMode = 9,
  ZWriteEnable = 14,
  AlphaTestEnable = 15,
  LastPixel = 16,
  SrcBlend = 19,
  DestBlend = 20,
  CullMode = 22,
  ZFunc = 23,
  AlphaRef = 24,
  AlphaFunc = 25,
  DitherEnable = 26,
  AlphaBlendEnable = 27,
  FogEnable = 28,
  SpecularEnable = 29,
  FogColor = 34,
  FogTableMode = 35,
  FogStart = 36,
  FogEnd = 37,
  FogDensity = 38,
  RangeFogEnable = 48,
  StencilEnable = 52,
  StencilFail = 53,
  StencilZFail = 54,
  StencilPass = 55,
  StencilFunc = 56,
  StencilRef = 57,
  StencilMask = 58,
  StencilWriteMask = 59,
  TextureFactor = 60,
  Wrap0 = 128,
  Clipping = 136,
  Lighting = 137,
  Ambient = 139,
  FogVertexMode = 140,
  ColorVertex = 141,
  LocalViewer = 142,
  NormalizeNormals = 143,
  DiffuseMaterialSource = 145,
  SpecularMaterialSource = 146,
  AmbientMaterialSource = 147,
  EmissiveMaterialSource = 148,
  VertexBlend = 151,
  ClipPlaneEnable = 152,
  PointSize = 154,
  PointSizeMin = 155,
  PointSpriteEnable = 156,
  PointScaleEnable = 157,
  PointScaleA = 158,
  PointScaleB = 159,
  PointScaleC = 160,
  MultisampleAntialias = 161,
  MultisampleMask = 162,
  PatchEdgeStyle = 163,
  DebugMonitorToken = 165,
  PointSizeMax = 166,
  IndexedVertexBlendEnable = 167,
  ColorWriteEnable = 168,
  TweenFactor = 170,
  BlendOp = 171,
  PositionDegree = 172,
  NormalDegree = 173,
  ScissorTestEnable = 174,
  SlopeScaleDepthBias = 175,
  AntialiasedLineEnable = 176,
  MinTessellationLevel = 178,
  MaxTessellationLevel = 179,
  AdaptiveTessX = 180,
  AdaptiveTessY = 181,
  AdaptiveTessZ = 182,
  AdaptiveTessW = 183,
  EnableAdaptiveTessellation = 184,
  TwoSidedStencilMode = 185,
  CcwStencilFail = 186,
  CcwStencilZFail = 187,
  CcwStencilPass = 188,
  CcwStencilFunc = 189,
  ColorWriteEnable1 = 190,
  ColorWriteEnable2 = 191,
  ColorWriteEnable3 = 192,
  BlendFactor = 193,
  SrgbWriteEnable = 194,
  DepthBias = 195,
  Wrap8 = 198,
  SeparateAlphaBlendEnable = 206,
  SrcBlendAlpha = 207,
  DestBlendAlpha = 208,
  BlendOpAlpha = 209,
};
constexpr uint32_t kRenderStateCount = 210;

enum class Blend : uint32_t {
  Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
  DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11,
  BothSrcAlpha = 12, BothInvSrcAlpha = 13, BlendFactor = 14, InvBlendFactor = 15,
};
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class Cmp : uint32_t {
  Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7,
  Always = 8,
};
enum class Cull : uint32_t { None = 1, CW = 2, CCW = 3 };
enum class ShadeMode : uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };
enum class FillMode : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ZBuffer : uint32_t { False = 0, True = 1, UseW = 2 };
enum class MaterialSource : uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
enum class StencilOp : uint32_t {
  Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8,
};

// Colour write mask bits (RenderState::ColorWriteEnable).
constexpr uint32_t kColorWriteRed = 1, kColorWriteGreen = 2, kColorWriteBlue = 4,
                   kColorWriteAlpha = 8;

enum class SamplerState : uint32_t {
  AddressU = 1, AddressV = 2, AddressW = 3, BorderColor = 4, MagFilter = 5, MinFilter = 6,
  MipFilter = 7, MipMapLodBias = 8, MaxMipLevel = 9, MaxAnisotropy = 10, SrgbTexture = 11,
  ElementIndex = 12, DmapOffset = 13,
};
constexpr uint32_t kSamplerStateCount = 14;
enum class TextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class TextureFilter : uint32_t {
  None = 0, Point = 1, Linear = 2, Anisotropic = 3, PyramidalQuad = 6, GaussianQuad = 7,
};

enum class TextureStageState : uint32_t {
  ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3, AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6,
  BumpEnvMat00 = 7, BumpEnvMat01 = 8, BumpEnvMat10 = 9, BumpEnvMat11 = 10, TexCoordIndex = 11,
  BumpEnvLScale = 22, BumpEnvLOffset = 23, TextureTransformFlags = 24, ColorArg0 = 26,
  AlphaArg0 = 27, ResultArg = 28, Constant = 32,
};
constexpr uint32_t kStageStateCount = 33;

enum class TextureOp : uint32_t {
  Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Modulate2x = 5, Modulate4x = 6,
  Add = 7, AddSigned = 8, AddSigned2x = 9, Subtract = 10, AddSmooth = 11,
  BlendDiffuseAlpha = 12, BlendTextureAlpha = 13, BlendFactorAlpha = 14,
  BlendTextureAlphaPm = 15, BlendCurrentAlpha = 16, PreModulate = 17,
  ModulateAlphaAddColor = 18, ModulateColorAddAlpha = 19, ModulateInvAlphaAddColor = 20,
  ModulateInvColorAddAlpha = 21, BumpEnvMap = 22, BumpEnvMapLuminance = 23, DotProduct3 = 24,
  MultiplyAdd = 25, Lerp = 26,
};

// Texture-stage argument selectors and modifiers.
constexpr uint32_t kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3,
                   kTaSpecular = 4, kTaTemp = 5, kTaConstant = 6, kTaSelectMask = 0xF,
                   kTaComplement = 0x10, kTaAlphaReplicate = 0x20;
// TexCoordIndex: the low 16 bits pick the vertex coordinate set, the high bits a generator.
constexpr uint32_t kTciPassThru = 0, kTciCameraSpaceNormal = 0x10000,
                   kTciCameraSpacePosition = 0x20000,
                   kTciCameraSpaceReflectionVector = 0x30000;
// TextureTransformFlags.
constexpr uint32_t kTtfDisable = 0, kTtfCount1 = 1, kTtfCount2 = 2, kTtfCount3 = 3,
                   kTtfCount4 = 4, kTtfProjected = 256;

enum class TransformState : uint32_t {
  View = 2, Projection = 3,
  Texture0 = 16, Texture1 = 17, Texture2 = 18, Texture3 = 19, Texture4 = 20, Texture5 = 21,
  Texture6 = 22, Texture7 = 23,
  World = 256, World1 = 257, World2 = 258, World3 = 259,
};

enum class PrimitiveType : uint32_t {
  PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5,
  TriangleFan = 6,
};

// Flexible vertex format bits.
constexpr uint32_t kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfPositionMask = 0x400E,
                   kFvfNormal = 0x010, kFvfPSize = 0x020, kFvfDiffuse = 0x040,
                   kFvfSpecular = 0x080, kFvfTexCountMask = 0xF00, kFvfTexCountShift = 8,
                   kFvfTex0 = 0x000, kFvfTex1 = 0x100, kFvfTex2 = 0x200, kFvfTex3 = 0x300,
                   kFvfTex4 = 0x400, kFvfTex5 = 0x500, kFvfTex6 = 0x600, kFvfTex7 = 0x700,
                   kFvfTex8 = 0x800;
// Per-set coordinate size bits (two bits per set, from bit 16): 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
constexpr uint32_t FvfTexCoordSize3(int set) { return 1u << (set * 2 + 16); }
constexpr uint32_t FvfTexCoordSize4(int set) { return 2u << (set * 2 + 16); }
constexpr uint32_t FvfTexCoordSize1(int set) { return 3u << (set * 2 + 16); }

enum class Format : uint32_t {
  Unknown = 0,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  A8 = 28,
  V8U8 = 60,
  V16U16 = 64,
  D24S8 = 75,
  D24X8 = 77,
  D16 = 80,
  Index16 = 101,
  Index32 = 102,
  VertexData = 100,
  Dxt1 = 0x31545844,  // 'DXT1'
  Dxt3 = 0x33545844,
  Dxt5 = 0x35545844,
};
const char* FormatName(Format f);
bool IsCompressed(Format f);
// Bytes per pixel of an uncompressed format; for block formats the bytes per 4x4 block.
uint32_t FormatBytes(Format f);
// Bytes per row of a level (per row of blocks for compressed formats) and rows in it.
uint32_t FormatPitch(Format f, uint32_t width);
uint32_t FormatRows(Format f, uint32_t height);

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

constexpr uint32_t kUsageRenderTarget = 0x1, kUsageDepthStencil = 0x2, kUsageWriteOnly = 0x8,
                   kUsageDynamic = 0x200, kUsageAutoGenMipMap = 0x400;

constexpr uint32_t kLockReadOnly = 0x10, kLockDiscard = 0x2000, kLockNoOverwrite = 0x1000,
                   kLockNoSysLock = 0x800, kLockNoDirtyUpdate = 0x8000;

constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;

enum class ResourceType : uint32_t { Surface = 1, Texture = 3, VertexBuffer = 6, IndexBuffer = 7 };

// Filters of surface-to-surface copies (the low bits of the classic filter word).
enum class CopyFilter : uint32_t { Default = 0xFFFFFFFF, None = 1, Point = 2, Linear = 3,
                                   Triangle = 4, Box = 5 };

// A packed vertex or clear colour: 0xAARRGGBB, stored in memory as the bytes B, G, R, A.
using Color = uint32_t;
constexpr Color MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const ColorValue&) const = default;
};

struct Rect {  // half-open: [left, right) x [top, bottom)
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
  bool operator==(const Viewport&) const = default;
};

struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
  bool operator==(const Material&) const = default;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
  LightType type = LightType::Directional;
  ColorValue diffuse{1, 1, 1, 0}, specular, ambient;
  float position[3] = {0, 0, 0};
  float direction[3] = {0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
  bool operator==(const Light&) const = default;
};

struct SurfaceDesc {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Surface;
  uint32_t usage = 0;
  Pool pool = Pool::Default;
  uint32_t width = 0, height = 0;
  bool operator==(const SurfaceDesc&) const = default;
};

struct BufferDesc {
  Format format = Format::VertexData;
  ResourceType type = ResourceType::VertexBuffer;
  uint32_t usage = 0;
  Pool pool = Pool::Managed;
  uint32_t size = 0;
  uint32_t fvf = 0;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

// Texture-op capability bits, as the classic caps report them.
constexpr uint32_t kTexOpCapsDisable = 1u << 0, kTexOpCapsSelectArg1 = 1u << 1,
                   kTexOpCapsSelectArg2 = 1u << 2, kTexOpCapsModulate = 1u << 3,
                   kTexOpCapsModulate2x = 1u << 4, kTexOpCapsModulate4x = 1u << 5,
                   kTexOpCapsAdd = 1u << 6, kTexOpCapsAddSigned = 1u << 7,
                   kTexOpCapsAddSigned2x = 1u << 8, kTexOpCapsSubtract = 1u << 9,
                   kTexOpCapsAddSmooth = 1u << 10, kTexOpCapsBlendDiffuseAlpha = 1u << 11,
                   kTexOpCapsBlendTextureAlpha = 1u << 12, kTexOpCapsBlendFactorAlpha = 1u << 13,
                   kTexOpCapsBlendTextureAlphaPm = 1u << 14,
                   kTexOpCapsBlendCurrentAlpha = 1u << 15, kTexOpCapsBumpEnvMap = 1u << 21,
                   kTexOpCapsBumpEnvMapLuminance = 1u << 22, kTexOpCapsDotProduct3 = 1u << 23,
                   kTexOpCapsMultiplyAdd = 1u << 24, kTexOpCapsLerp = 1u << 25;

struct Caps {
  uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
  uint32_t maxTextureBlendStages = 0, maxSimultaneousTextures = 0;
  uint32_t maxUserClipPlanes = 0, maxActiveLights = 0;
  uint32_t maxPrimitiveCount = 0, maxVertexIndex = 0, maxStreams = 0;
  uint32_t textureOpCaps = 0;
  uint32_t maxAnisotropy = 1;
  uint32_t numSimultaneousRTs = 1;
  bool nonPow2Textures = true;
  bool compressedTextures = true;  // DXT1/3/5 sampled in hardware (else decoded on upload)
};

// Device creation parameters (the back buffer and its depth surface).
struct PresentParams {
  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  Format backBufferFormat = Format::X8R8G8B8;
  bool enableAutoDepthStencil = true;
  Format autoDepthStencilFormat = Format::D24S8;
  uint32_t presentInterval = 1;  // 0: do not wait for the vertical retrace
};

// Number of texture stages and samplers the device keeps.
constexpr uint32_t kMaxStages = 8;
constexpr uint32_t kMaxSamplers = 16;
constexpr uint32_t kMaxClipPlanes = 6;
constexpr uint32_t kMaxActiveLights = 8;
constexpr uint32_t kMaxRenderTargets = 4;

}  // namespace gfx
