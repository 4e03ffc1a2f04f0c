// The table of assetgen's commands. A new resource adds its generator (in the file of its
// family) and one line here, and records the command in docs/resources.md.
#include "tools/assetgen/AssetCommands.h"

#include "tools/assetgen/ClockAssets.h"
#include "tools/assetgen/EffectPictures.h"
#include "tools/assetgen/GeneratorPictures.h"
#include "tools/assetgen/GenPictures.h"
#include "tools/assetgen/LeafAssets.h"
#include "tools/assetgen/LightPictures.h"
#include "tools/assetgen/LinePictures.h"
#include "tools/assetgen/MeshPictures.h"
#include "tools/assetgen/Meshes.h"
#include "tools/assetgen/Packs.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/SpritePictures.h"
#include "tools/assetgen/StreamPictures.h"
#include "tools/assetgen/TextPictures.h"
#include "tools/assetgen/TreePictures.h"

namespace assetgen {

// Hands out a view of one table that lists each resource with its command name, its checked-in
// path, its description and the function that makes it. The functions take no arguments, so a
// caller picks a row and calls through its pointer without knowing the generator. A row fills one
// of the two maker pointers and leaves the other null, so a caller has to test which one is set
// before calling. The array is static: the span owns nothing and stays valid after the return, and
// the string literals live as long.
std::span<const Command> Commands() {
  // Picture rows stop after the fourth field, and makeText takes its default of nullptr. The mesh
  // rows (body68, wing69, leaf-mesh, clockquad70) write nullptr in the fourth place so that their
  // function lands in makeText. Variants are template arguments because the pointer type has no
  // parameters: glyph4127-1 uses Glyph412<7, 1>, the 7 from the end of the pack number and the 1
  // for the frame, magenta here against cyan for 0. Descriptions split over lines are joined
  // without a separator, so a piece needs its own space at the break.
  static const Command kCommands[] = {
      {"backdrop5", "resources/library/pictures/backdrop5.png",
       "picture 5: neutral backdrop, a vertical blue-grey gradient, 256 x 256", &Backdrop5},
      {"bump62", "resources/library/pictures/bump62.png",
       "picture 62: tileable bump map, smooth noise around 128 in red and green, 128 x 128",
       &Bump62},
      {"waterbump89", "resources/library/pictures/waterbump89.png",
       "picture 89: tileable water bump, the slopes of a rippled surface around 128 in red and "
       "green, 256 x 256",
       &WaterBump89},
      {"flame7", "resources/library/pictures/flame7.png",
       "picture 7: the flame light's fire pattern, tongues bright at the bottom fading up, "
       "tileable across, 128 x 128",
       &FlamePattern7},
      {"firenoise8", "resources/library/pictures/firenoise8.png",
       "picture 8: fire noise, smooth grey noise tileable both ways, 128 x 128", &FireNoise8},
      {"firepattern93", "resources/library/pictures/firepattern93.png",
       "picture 93: the fire effect's pattern, wider tongues, tileable across, 128 x 128",
       &FirePattern93},
      {"star4012-0", "resources/library/pictures/star4012_0.png",
       "pack 4012, frame 0: a twinkling star, long rays on the axes, 64 x 64", &Star4012<0>},
      {"star4012-1", "resources/library/pictures/star4012_1.png",
       "pack 4012, frame 1: the axis rays shrinking, diagonal rays growing", &Star4012<1>},
      {"star4012-2", "resources/library/pictures/star4012_2.png",
       "pack 4012, frame 2: long rays on the diagonals", &Star4012<2>},
      {"star4012-3", "resources/library/pictures/star4012_3.png",
       "pack 4012, frame 3: on the way back to frame 0", &Star4012<3>},
      {"balloon-body", "resources/scenes/pictures/balloon_body.png",
       "tree scene: the party balloon's body, a white ellipse shaded to its lower right with a "
       "knot below, 64 x 80",
       &BalloonBody},
      {"balloon-light", "resources/scenes/pictures/balloon_light.png",
       "tree scene: the balloon's highlight, a soft white spot at its upper left, 64 x 80",
       &BalloonHighlight},
      {"balloon-shade", "resources/scenes/pictures/balloon_shade.png",
       "tree scene: the balloon's shade, a warm rim light along its lower right edge, 64 x 80",
       &BalloonShade},
      {"gen-dot", "resources/scenes/pictures/gen_dot.png",
       "generators scene: a soft white dot, 32 x 32", &GeneratorDot},
      {"gen-star", "resources/scenes/pictures/gen_star.png",
       "generators scene: a white four-ray star, 32 x 32", &GeneratorStar},
      {"gen-glint", "resources/scenes/pictures/gen_glint.png",
       "generators scene: a thin white glint, rays on the axes and shorter ones on the "
       "diagonals, 32 x 32",
       &GeneratorGlint},
      {"line-strip", "resources/scenes/pictures/line_strip.png",
       "lines scene: the strip, a soft white core across, beads repeating along, 32 x 64",
       &LineStrip},
      {"gen-bolt", "resources/scenes/pictures/gen_bolt.png",
       "generators scene: the lightning strip, a white core along the middle fading to the top "
       "and bottom edges, 64 x 16",
       &GeneratorBoltStrip},
      {"leaf4102", "resources/library/pictures/leaf4102.png",
       "picture 4102: a plant, a stem with four leaves and a bud, 64 x 128", &Leaf4102},
      {"flap4103-0", "resources/library/pictures/flap4103_0.png",
       "pack 4103, frame 0: a flapping shape, wings folded, 64 x 64", &Flap4103<0>},
      {"flap4103-1", "resources/library/pictures/flap4103_1.png",
       "pack 4103, frame 1: the wings opening", &Flap4103<1>},
      {"flap4103-2", "resources/library/pictures/flap4103_2.png",
       "pack 4103, frame 2: the wings wide", &Flap4103<2>},
      {"flap4103-3", "resources/library/pictures/flap4103_3.png",
       "pack 4103, frame 3: the wings closing", &Flap4103<3>},
      {"ray4111", "resources/library/pictures/ray4111.png",
       "picture 4111: a ray, bright from the left edge, fading to its tip, 128 x 32", &Ray4111},
      {"glyph4121-0", "resources/library/pictures/glyph4121_0.png",
       "pack 4121, frame 0: the seven-segment digit 1, cyan, 32 x 48", &Glyph412<1, 0>},
      {"glyph4121-1", "resources/library/pictures/glyph4121_1.png",
       "pack 4121, frame 1: the digit 1 in magenta", &Glyph412<1, 1>},
      {"glyph4122-0", "resources/library/pictures/glyph4122_0.png",
       "pack 4122, frame 0: the seven-segment digit 2, cyan, 32 x 48", &Glyph412<2, 0>},
      {"glyph4122-1", "resources/library/pictures/glyph4122_1.png",
       "pack 4122, frame 1: the digit 2 in magenta", &Glyph412<2, 1>},
      {"glyph4123-0", "resources/library/pictures/glyph4123_0.png",
       "pack 4123, frame 0: the seven-segment digit 3, cyan, 32 x 48", &Glyph412<3, 0>},
      {"glyph4123-1", "resources/library/pictures/glyph4123_1.png",
       "pack 4123, frame 1: the digit 3 in magenta", &Glyph412<3, 1>},
      {"glyph4124-0", "resources/library/pictures/glyph4124_0.png",
       "pack 4124, frame 0: the seven-segment digit 4, cyan, 32 x 48", &Glyph412<4, 0>},
      {"glyph4124-1", "resources/library/pictures/glyph4124_1.png",
       "pack 4124, frame 1: the digit 4 in magenta", &Glyph412<4, 1>},
      {"glyph4125-0", "resources/library/pictures/glyph4125_0.png",
       "pack 4125, frame 0: the seven-segment digit 5, cyan, 32 x 48", &Glyph412<5, 0>},
      {"glyph4125-1", "resources/library/pictures/glyph4125_1.png",
       "pack 4125, frame 1: the digit 5 in magenta", &Glyph412<5, 1>},
      {"glyph4126-0", "resources/library/pictures/glyph4126_0.png",
       "pack 4126, frame 0: the seven-segment digit 6, cyan, 32 x 48", &Glyph412<6, 0>},
      {"glyph4126-1", "resources/library/pictures/glyph4126_1.png",
       "pack 4126, frame 1: the digit 6 in magenta", &Glyph412<6, 1>},
      {"glyph4127-0", "resources/library/pictures/glyph4127_0.png",
       "pack 4127, frame 0: the seven-segment digit 7, cyan, 32 x 48", &Glyph412<7, 0>},
      {"glyph4127-1", "resources/library/pictures/glyph4127_1.png",
       "pack 4127, frame 1: the digit 7 in magenta", &Glyph412<7, 1>},
      {"glyph4128-0", "resources/library/pictures/glyph4128_0.png",
       "pack 4128, frame 0: the seven-segment digit 8, cyan, 32 x 48", &Glyph412<8, 0>},
      {"glyph4128-1", "resources/library/pictures/glyph4128_1.png",
       "pack 4128, frame 1: the digit 8 in magenta", &Glyph412<8, 1>},
      {"glyph4129-0", "resources/library/pictures/glyph4129_0.png",
       "pack 4129, frame 0: the seven-segment digit 9, cyan, 32 x 48", &Glyph412<9, 0>},
      {"glyph4129-1", "resources/library/pictures/glyph4129_1.png",
       "pack 4129, frame 1: the digit 9 in magenta", &Glyph412<9, 1>},
      {"shape2022", "resources/library/pictures/shape2022.png",
       "picture 2022, \"Particle shape 1\": a soft white dot (alpha (1 - r^2)^2), 64 x 64",
       &ParticleShape1},
      {"shape2023", "resources/library/pictures/shape2023.png",
       "picture 2023, \"Particle shape 2\": a white four-point sparkle, 64 x 64", &ParticleShape2},
      {"shape2024", "resources/library/pictures/shape2024.png",
       "picture 2024, \"Particle shape 3\": a soft white puff of noise, 64 x 64", &ParticleShape3},
      {"shape2025", "resources/library/pictures/shape2025.png",
       "picture 2025, \"Sphere\": a pale blue sphere lit from the top left, 64 x 64", &Sphere},
      {"shape2026", "resources/library/pictures/shape2026.png",
       "picture 2026, \"Bubble\": a clear bubble with a bright rim and a highlight, 64 x 64",
       &Bubble},
      {"shape2027", "resources/library/pictures/shape2027.png",
       "picture 2027, \"Rain dreop\": a falling drop, round below, pointed above, 32 x 64",
       &RainDrop},
      {"puffs3091", "resources/library/pictures/puffs3091.png",
       "picture 3091: four white smoke puffs in a 2 x 2 atlas of 64 x 64 cells, soft discs broken "
       "by noise, 128 x 128",
       &SmokePuffs3091},
      {"flame3092", "resources/library/pictures/flame3092.png",
       "picture 3092: a soft white flame, a drop pointing up, densest low in the middle, 64 x 64",
       &FlameBlob3092},
      {"bursts-backdrop", "resources/scenes/pictures/bursts_backdrop.png",
       "the bursts scene's backdrop: a night-blue vertical gradient, 640 x 480", &BurstsBackdrop},
      {"explosion-gradient", "resources/scenes/pictures/explosion_gradient.png",
       "the explosion fixture's fire gradient, transparent through deep red, orange and yellow "
       "to a near-white core along x, 256 x 8",
       &ExplosionGradient},
      {"explosion-noise", "resources/scenes/pictures/explosion_noise.png",
       "the explosion fixture's noise, billowy grey, tileable both ways, 128 x 128",
       &ExplosionNoise},
      {"glyphs40", "resources/library/pictures/glyphs40.png",
       "picture 40: the matrix code's glyph strip, white with 34 glyphs in alpha (digits, "
       "mirrored letters, invented marks, 6 x 8 cells softened), glyph g centred in the g-th of "
       "34 bands, 32 x 1024",
       &Glyphs40},
      {"glass58", "resources/library/pictures/glass58.png",
       "picture 58: the glass ball's highlight overlay, a soft white spot upper left inside the "
       "lens (edge at 0.496 of the side), 512 x 512",
       &GlassHighlight58},
      {"glass59", "resources/library/pictures/glass59.png",
       "picture 59: the glass ball's rim overlay, darkening towards the lens edge, 512 x 512",
       &GlassRim59},
      {"band184", "resources/library/pictures/band184.png",
       "picture 184: the band under the glass ball, a soft elliptical shadow, 256 x 128", &Band184},
      {"loading-circle", "resources/scenes/loading-circle.png",
       "the built-in scene's turning circle: twelve white dots on a ring, fading behind the "
       "leader at the top, 128 x 128",
       &LoadingCircle},
      {"loading-text", "resources/scenes/loading-text.png",
       "the built-in scene's \"Loading...\": white Liberation Sans, a 48-pixel cell", &LoadingText},
      {"texts-title", "resources/scenes/pictures/texts_title.png",
       "the texts scene's title \"Glimvane\": white Liberation Sans bold, a 40-pixel cell",
       &TextsTitle},
      {"texts-scroll", "resources/scenes/pictures/texts_scroll.png",
       "the texts scene's scrolling line \"Texts that scroll \": white, regular, a 28-pixel cell",
       &TextsScroll},
      {"texts-link", "resources/scenes/pictures/texts_link.png",
       "the texts scene's link \"a link\": yellow italic, a 24-pixel cell", &TextsLink},
      {"arc95", "resources/library/pictures/arc95.png",
       "picture 95: the discharge's arc strip, a white core in a pale blue glow, one arc per v "
       "half, round caps beyond u 0.195 and 0.805, 128 x 64",
       &Arc95},
      {"arc98", "resources/library/pictures/arc98.png",
       "picture 98: the thin arc strip, a narrower core in a bluer glow, 128 x 64", &Arc98},
      {"ray3141", "resources/library/pictures/ray3141.png",
       "picture 3141: the rays' band, white with a soft alpha across u, 64 x 16", &RayBand3141},
      {"rain3151", "resources/library/pictures/rain3151.png",
       "picture 3151: the 2 x 2 rain-drop atlas, a running drop in cell (0, 0) and three round "
       "drops, 128 x 128",
       &RainAtlas3151},
      {"body6", "resources/library/pictures/body6.png",
       "picture 6: the butterfly body's skin, a dark head, a furry thorax and a striped abdomen, "
       "darker on the back, 32 x 64",
       &ButterflyBody6},
      {"body68", "resources/library/meshes/body68.x",
       "mesh 68: the butterfly's body, convex, 36 long along z (head at +z, back towards -y)",
       nullptr, &ButterflyBody68},
      {"wing69", "resources/library/meshes/wing69.x",
       "mesh 69: a butterfly wing, a flat 40 x 44 quad in the XZ plane from the hinge x = 0",
       nullptr, &ButterflyWing69},
      {"butterfly-wing", "resources/scenes/pictures/butterfly_wing.png",
       "meshes scene: a butterfly wing, orange with a black rim and white spots, the hinge at "
       "the left edge, 128 x 128",
       &ButterflyWing},
      {"sprites-ray", "resources/scenes/pictures/sprites_ray.png",
       "sprites scene: a soft shaft of warm light, brightest at the top, 32 x 128", &EffectRay},
      {"sprites-glint", "resources/scenes/pictures/sprites_glint.png",
       "sprites scene: a warm glint, a white core with long rays on the axes and short diagonal "
       "ones, 32 x 32",
       &EffectGlint},
      {"sprites-fish", "resources/scenes/pictures/sprites_fish.png",
       "sprites scene: an orange fish facing right, a white band, a forked tail and an eye, "
       "64 x 32",
       &EffectFish},
      {"sprites-ghost", "resources/scenes/pictures/sprites_ghost.png",
       "sprites scene: a pale ghost, round head, scalloped hem, dark eyes and mouth, in a faint "
       "halo, 64 x 64",
       &EffectGhost},
      {"sprites-bird", "resources/scenes/pictures/sprites_bird.png",
       "sprites scene: a pale gliding bird, wings raised and bent at the wrists, 64 x 32",
       &EffectBird},
      {"sprites-fog", "resources/scenes/pictures/sprites_fog.png",
       "sprites scene: a lumpy, soft grey-white fog puff, 64 x 64", &EffectFogPuff},
      {"sprites-lightning", "resources/scenes/pictures/sprites_lightning.png",
       "sprites scene: a jagged lightning bolt from top to bottom with a fork, a white core in a "
       "blue glow, 32 x 128",
       &EffectLightning},
      {"sprites-grass", "resources/scenes/pictures/sprites_grass.png",
       "sprites scene: a grass blade rooted at the bottom centre, tapering and curving to its tip, "
       "16 x 64",
       &EffectGrassBlade},
      {"sprites-flower", "resources/scenes/pictures/sprites_flower.png",
       "sprites scene: a flower, five pink petals about a yellow centre on a stem with two leaves, "
       "32 x 64",
       &EffectFlower},
      {"sprites-sign", "resources/scenes/pictures/sprites_sign.png",
       "sprites scene: the static picture, a wooden sign board with a white arrow pointing right, "
       "64 x 32",
       &EffectSign},
      {"sprites-sparks", "resources/scenes/pictures/sprites_sparks.png",
       "sprites scene: the discharge strip, four 64 x 64 frames of an electric spark side by side, "
       "256 x 64",
       &EffectSparkStrip},
      {"leaf-mesh", "resources/scenes/meshes/leaf.x",
       "meshes scene: the falling leaf, a flat fan of 16 triangles in the XY plane, tip at +y, "
       "radius 1 (text X file)",
       nullptr, &LeafMesh},
      {"leaf-picture", "resources/scenes/pictures/leaf.png",
       "meshes scene: the falling leaf's picture, an autumn leaf with veins on transparent, "
       "64 x 64",
       &LeafPicture},
      {"clockdial71", "resources/library/pictures/clockdial71.png",
       "picture 71: the clock's dial, a cream face in a dark rim with twelve hour marks (longer "
       "at 12, 3, 6, 9), transparent outside, 12 at the top, 256 x 256",
       &ClockDial71},
      {"clockhand72", "resources/library/pictures/clockhand72.png",
       "picture 72: the clock's hand, dark, pointing to v = 0, tapering to its tip, a short tail "
       "below the pivot 5/6 down, 16 x 96",
       &ClockHand72},
      {"clockquad70", "resources/library/meshes/clockquad70.x",
       "mesh 70: the clock's flat quad, 100 x 100 in the XZ plane about the origin, u 0 -> 1 "
       "along +x, v 0 at z = +50 (text X file)",
       nullptr, &ClockQuad70},
  };
  // The span takes its length from the array type, so a new row is counted without a number to
  // update. Output paths are spelled out in the rows because they can't be derived from the names:
  // star4012-0 becomes star4012_0.png, loading-circle keeps its hyphen, and leaf-mesh and
  // leaf-picture become leaf.x and leaf.png. Names and outputs aren't checked for duplicates here,
  // so a new row must choose ones not yet taken.
  return kCommands;
}

}  // namespace assetgen
