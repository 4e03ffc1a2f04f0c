// Animated font: a line of glyph pictures (each an animated picture pack of a library), glyph i
// drawn at its own picture's size with the corner of texture coordinates (0, 0) at stored
// position i, the whole line scaled about the generator's centre, every glyph's frames stepped
// by one frame clock. The text, the layout values and the character map are the editor's and
// are only stored. Glyphs are drawn one quad at a time under the effect's current technique
// (fixed-function without one: there is no library effect to fall back to), never into the
// light map. Positions and glyph pictures pair up by index: min(positions, glyphs) are laid
// out, and a glyph whose picture has no frame is skipped.
//
// Record "VQ_AnimatedFont", version 1: text (wide string), frame clock, scale, three layout
// values (uint32), a fourth (int32), the character map (int32 count, then per entry a UTF-16
// unit, a path (wide string) and an int64 value), the glyph image links, then the
// "VQ_StaticGenerator" record (whose stored particles are the glyph positions).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "generators/base/VQ_StaticGenerator.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/VQ_LinkKey.h"

class VQ_AnimatedFont : public VQ_StaticGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_AnimatedFont();
  VQ_AnimatedFont(const VQ_AnimatedFont& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The static attach, one layer, the glyphs' texture sets (library picture packs), the layout
  // and the scale.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // The frame clock and every glyph's frames; nothing else moves.
  void Update(double time, VQ_ParticlesObj* object) override;
  // Glyph i: its current frame on stage 0, then quad i.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_AnimatedFont(*this); }

  // One quad per glyph that has a position: QuadFromCorner at the position, the glyph
  // picture's size.
  void LayOutGlyphs();
  // Layer 0's local and world matrices become T(-centre) S(s) T(centre); the bounds follow.
  void ApplyScale();
  // The number of glyphs laid out and drawn.
  size_t GlyphCount() const;

  MediaParamT<zqk_string> text;
  MediaSpeedParam frameClock;  // value x 0.01
  UINTSclaleTo<float> scale;   // value / 100
  MediaParamT<unsigned int> layout1, layout2, layout3;
  MediaParamT<int> layout4;
  std::map<char16_t, VQ_LinkKey> characterMap;
  std::vector<VQ_ImageFileLink> glyphImages;
  std::vector<VQ_TextureSet> glyphSets;
  MediaQuad bounds, scaledBounds;  // editor data, not stored

 protected:
  int LibraryEffectId() const override { return 0; }
};
