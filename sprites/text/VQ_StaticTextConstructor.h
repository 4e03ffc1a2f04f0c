// Texts shown as one sprite of the FX line (VQ_StatBaseFXCtrl, drawn by VQ_FXObj): at the
// object's position, the object's width and height. The picture is one the scene file stores in
// the document's per-object texture table under the object's key; the record's words and font
// are kept for the editor only. The scrolling text tiles its picture and moves it one tile per
// scroll period; the link text answers the pointer over its box.
//
// Records: "VQ_StaticTextConstructor" v3 (two ints, the text, the font, v0-1 a legacy timing
// block in milliseconds, v3 the key; then "VQ_StatBaseFXCtrl"), "VQ_ScrollingTextConstructor"
// v2 (period, direction, v2 tile height and width; then the static record),
// "VQ_TextLinkConstructor" v1 (link value; then the static record). Writers write the newest.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/frames/FontData.h"
#include "scene/params/MediaParam.h"
#include "scene/resources/ZQK_GuidKey.h"
#include "sprites/fx/VQ_BaseFXCtrl.h"

// A font parameter: setting a value equal to the stored one in all four fields changes nothing.
using FontMediaParam = MediaParamT<FontData>;

class VQ_StaticTextConstructor : public VQ_StatBaseFXCtrl {
 public:
  static constexpr char16_t kName[] = u"VQ_StaticTextConstructor";
  static constexpr int32_t kVersion = 3;
  // Our library's effect for text sprites whose effect cannot run here.
  static constexpr int kTextSpriteEffectId = 5121;

  // Red, the timing's time mode 1 and flag bit 0, a fresh key (flag 1).
  VQ_StaticTextConstructor();
  VQ_StaticTextConstructor(const VQ_StaticTextConstructor&) = default;

  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_StaticTextConstructor(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  int FallbackEffectId() const override { return kTextSpriteEffectId; }
  // The effect, then the key's picture from the document (an empty entry when it has none).
  void CreateDeviceObjects() override;
  // At the object's position, half the width and height, the colour at the sprite's phase.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // Stage 0 modulates texture and diffuse, destination blend inverse source alpha (left set),
  // "CommonVretexColor" with the picture, drawn by the target; false. Nothing without a picture.
  bool PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) override;

  // The own fields from the text settings to the key, then the static FX record.
  bool ReadStaticTextFields(VQ_Archive& ar, int32_t version);

  MediaParamT<int> setting1{0};
  MediaParamT<int> setting2{0};
  MediaParamT<zqk_string> text;
  FontMediaParam font;
  ZQK_GuidKey key;
  VQ_Texture picture;  // the key's entry of the document's per-object textures
  // The picture's encoded bytes for the writer to store under the key (the scene builder
  // hands them over; the player never writes scenes).
  std::vector<uint8_t> pictureBytes;
};

class VQ_ScrollingTextConstructor : public VQ_StaticTextConstructor {
 public:
  static constexpr char16_t kName[] = u"VQ_ScrollingTextConstructor";
  static constexpr int32_t kVersion = 2;

  enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

  VQ_ScrollingTextConstructor() = default;
  VQ_ScrollingTextConstructor(const VQ_ScrollingTextConstructor&) = default;

  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_ScrollingTextConstructor(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The static text's update, the scroll offsets, and the tiling: u 0..width / tile width,
  // v 0..height / tile height (a tile size of 0 is one tile across).
  void UpdateSprite(VQ_Sprite& sprite) override;
  // "ScrollText" with the picture and the shift; false. Nothing without a picture.
  bool PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) override;

  // The shift handed to "ScrollText": (x, 0) for directions 0 and 1, (0, y - 1/3) for 2 and 3.
  base::Vec2 Shift() const;

  MediaParamT<unsigned int> period{0u};  // seconds of view time per tile
  MediaParamT<int> direction{kLeft};
  float tileHeight = 0.0f;
  float tileWidth = 0.0f;
  float offsetX = 0.0f;
  float offsetY = 1.0f / 3.0f;
};

class VQ_TextLinkConstructor : public VQ_StaticTextConstructor {
 public:
  static constexpr char16_t kName[] = u"VQ_TextLinkConstructor";
  static constexpr int32_t kVersion = 1;

  VQ_TextLinkConstructor() = default;
  VQ_TextLinkConstructor(const VQ_TextLinkConstructor&) = default;

  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_TextLinkConstructor(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The point through the scene frame's factors into the view, inside position +- half the
  // width and height (whole pixels), edges included.
  bool HitTest(float x, float y) override;
  // 0 while the timeline is off or the point misses; else the hand cursor and 1.
  int OnMouseMove(int x, int y) override;
  // 1 while the timeline is off; else the hit test.
  int OnMouseClick(int x, int y) override;

  MediaParamT<unsigned int> linkValue{0u};
};
