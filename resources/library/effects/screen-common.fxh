// What the screen effects share (respack includes this file where a line names it).
//
// The effects draw without vertex code: gv_Tex[0] is the picture's uv on the screen quad and on
// the grids. "Background" is the picture drawn so far (mirrored at its edges), "Mask" the
// painted mask (w = its alpha; a null mask reads (0, 0, 0, 1): everywhere). "Scale" is
// (aspect / s, 1 / s, s / aspect, s) from the common binding; screen-quad effects get only its
// first two floats and read only those.
//
// Each effect makes a colour fx (a displaced Background sample keeps its alpha, a painted
// colour has alpha 1) and a coverage k, and ends in one of two forms:
// - "Main":   vec4(fx.rgb, w * k * fx.a), alpha-blended over what is below;
// - "MainFX": mix(Background(uv), fx, w * k), alpha included: the whole quad is replaced by the
//   picture so far with the effect mixed in (blended with the same states; the light forces
//   One/Zero while it replaces).
float4 Scale = {1, 1, 1, 1};
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Mirror; AddressV = Mirror; };
texture Mask { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

code = """
vec4 Bg(vec2 uv) { return texture(Background, uv); }
float MaskW(vec2 uv) { return texture(Mask, uv).a; }
vec4 MainOut(vec2 uv, vec4 fx, float k) { return vec4(fx.rgb, MaskW(uv) * k * fx.a); }
vec4 MainFXOut(vec2 uv, vec4 fx, float k) { return mix(Bg(uv), fx, MaskW(uv) * k); }
// A divisor kept at |x| >= 0.01, its sign kept; a direction of length 0 stays 0.
float NonZero(float x) { return abs(x) < 0.01 ? (x < 0.0 ? -0.01 : 0.01) : x; }
vec2 NonZero2(vec2 v) { return vec2(NonZero(v.x), NonZero(v.y)); }
vec2 SafeNormalize(vec2 v) { float l = length(v); return l > 0.0 ? v / l : vec2(0.0); }
// The Kolvane flow F at phase s: two reads half a cycle apart, blended so the wrap never shows.
vec4 Flow(vec2 uv, vec2 f, float s) {
  return mix(Bg(uv + f * s), Bg(uv + f * fract(s + 0.5)), abs(1.0 - 2.0 * s));
}
""";
