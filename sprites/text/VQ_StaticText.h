// Texts shown as a picture on one quad: single-particle objects (ZQK_StaticObject) whose
// pictures are the particle appearance's textures, made when the scene was written (the player
// lays out no glyph). They draw with our text effect (198): an optional shadow pass (the
// picture's coverage in the shadow colour, shifted by the shadow's distance and direction),
// then the picture itself. The scrolling text moves its picture through the quad once per
// timeline cycle; the link text answers the pointer over its quad.
//
// Texts draw no glow and never take the light map, whatever their appearance says.
#pragma once

#include "generators/single/ZQK_SingleParticle.h"
#include "scene/frames/VQ_StaticTextParams.h"
#include "scene/params/ColorParams.h"
#include "scene/params/GeometryParams.h"

// What a host does to show the hand cursor over a link; nothing by default (the player takes no
// pointer events: clicks pass through its window).
using HandCursorHook = void (*)();
void SetHandCursorHook(HandCursorHook hook);
void ShowHandCursor();

class VQ_StaticText : public ZQK_StaticObject {
 public:
  static constexpr char16_t kName[] = u"VQ_StaticText";
  static constexpr int32_t kRecordVersion = 1;
  static constexpr int kTextEffectId = 198;

  VQ_StaticText() = default;
  VQ_StaticText(const VQ_StaticText&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_StaticText(*this); }
  // Our text effect whatever the record holds, then the single particle's attach.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The second picture (when there is one) with "Main" unshifted, then DrawTextPasses.
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  int DrawsToLightMap() const override { return 0; }
  bool Write(VQ_Archive& ar) override;
  virtual void ReloadTextures() { appearance.LoadTextures(); }

  bool Read(VQ_Archive& ar, int32_t version);
  // The own fields, then the whole "ZQK_StaticObject" record.
  bool ReadStaticText(VQ_Archive& ar);

  // The first picture: the shadow (when on) at s plus the shadow's offset, then "Main" at s.
  // Nothing without a first picture or an effect.
  void DrawTextPasses(base::Vec2 s);
  // The shadow's offset in texture coordinates: distance along the direction, over the first
  // texture's size (y up on the screen).
  base::Vec2 ShadowShift() const;

  VQ_StaticTextParams textParams;
  MediaParamT<int> shadowOn{0};
  ColorAlphaParam shadow;
  MediaParamT<unsigned int> shadowDistance{0u};
  MediaDirection shadowDirection;
  ColorAlphaParam secondColor;
  ColorAlphaParam thirdColor;
  MediaParamT<unsigned int> value1{0u};
  MediaParamT<unsigned int> value2{0u};
};

// Writes the "VQ_StaticText" record, version 1, with the static object's record after it.
bool WriteStaticText(VQ_Archive& ar, VQ_StaticText& text);

class VQ_ScrollingTex : public VQ_StaticText {
 public:
  static constexpr char16_t kName[] = u"VQ_ScrollingTex";
  static constexpr int32_t kRecordVersion = 1;

  // 0 and 1 scroll along the picture's v axis, 2 and 3 along its u axis.
  enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  VQ_ScrollingTex() = default;
  VQ_ScrollingTex(const VQ_ScrollingTex&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_ScrollingTex(*this); }
  // The quad with texture extents that keep the picture's scale across the scrolling side.
  void WriteParticle() override;
  // The scroll offset back to where a pass starts.
  void Reset() override;
  // The speed clock, the colour at the timeline's value, and one pass through the quad per
  // timeline cycle (none on a timeline without cycles, or while it is off).
  void Update(double time) override;
  // DrawTextPasses at the scroll offset; no second picture.
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  bool Write(VQ_Archive& ar) override;

  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<int> direction{kUp};
  float scrollOffset = 0.0f;
  float scrollSpeed = 0.0f;
  float startOffset = 0.0f;

 private:
  // The first texture's extent factor along the scrolling side (1 without a texture).
  float Extent() const;
  void ResetOffset();
};

class VQ_TextLink : public VQ_StaticText {
 public:
  static constexpr char16_t kName[] = u"VQ_TextLink";
  static constexpr int32_t kRecordVersion = 1;

  VQ_TextLink() = default;
  VQ_TextLink(const VQ_TextLink&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_TextLink(*this); }
  // 0 while the timeline is off or the point misses the quad; else the hand cursor and 1.
  int OnMouseMove(int x, int y) override;
  // 1 while the timeline is off; else whether the point is on the quad.
  int OnMouseClick(int x, int y) override;
  bool Write(VQ_Archive& ar) override;

  bool Read(VQ_Archive& ar, int32_t version);
  // The target point through the render context's inverse view and inverse world, inside the
  // box of corners 0 and 3, edges included (the quad's turn is ignored).
  bool ContainsPoint(int x, int y) const;

  MediaParamT<unsigned int> linkValue{0u};
};
