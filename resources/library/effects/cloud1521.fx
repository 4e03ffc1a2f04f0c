effect glsl 1;
// Cloud: the cloud image ("Background", wrapped) over the quad, its uv through "tex_shift",
// the transform ("PX_Transform", "PY_TransformH", "PY_TransformZ"), "Scale" and the drift
// "Velocity"; coloured between "ColorK1" and "ColorK2" by its red, covering
// saturate(c * Threshold - 1 + Density). The mask is read on the screen at
// uv * (m.x, m.z) + (m.y, m.w) of "mask_tex_shift". On the screen quad the uv is mapped back
// into the quad (nothing outside it). Both techniques blend the clouds over what is below.
float4 Scale = {1, 1, 1, 1};
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture Mask { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float Threshold = 1;
float Density = 0;
float3 ColorK1 = {0, 0, 0};
float3 ColorK2 = {0, 0, 0};
float2 Velocity = {0, 0};
float4 mask_tex_shift = {1, 0, 1, 0};
float PX_Transform = 0;
float PY_TransformH = 1;
float PY_TransformZ = 0;
float4 tex_shift = {1, 1, 0, 0};

code = """
float NonZero(float x) { return abs(x) < 0.01 ? (x < 0.0 ? -0.01 : 0.01) : x; }
// q: uv in the quad (0..1); the clouds there with their coverage.
vec4 Cloud(vec2 q, out float k) {
  vec2 t = q * tex_shift.xy + tex_shift.zw;
  t.y = t.y * PY_TransformH / NonZero(1.0 + PY_TransformZ * t.y);
  t.x = 0.5 + (t.x - 0.5) / NonZero(1.0 - PX_Transform * (1.0 - t.y));
  float c = texture(Background, t * Scale.xy + Velocity).r;
  k = clamp(c * Threshold - 1.0 + Density, 0.0, 1.0);
  return vec4(mix(ColorK1, ColorK2, c), 1.0);
}
""";

technique Main {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 q = gv_Tex[0].xy;
  float k;
  vec4 fx = Cloud(q, k);
  float w = texture(Mask, q * mask_tex_shift.xz + mask_tex_shift.yw).a;
  gv_FragColor = vec4(fx.rgb, w * k);
}""";
  }
}

technique MainFX {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec2 size = mask_tex_shift.xz;
  float inside = 0.0;
  vec2 q = vec2(0.0);
  if (abs(size.x) > 1e-6 && abs(size.y) > 1e-6) {
    q = (uv - mask_tex_shift.yw) / size;
    inside = (q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0) ? 1.0 : 0.0;
  }
  float k;
  vec4 fx = Cloud(q, k);
  gv_FragColor = vec4(fx.rgb, texture(Mask, uv).a * k * inside);
}""";
  }
}
