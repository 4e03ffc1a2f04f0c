effect glsl 1;
// The plant: its picture swayed sideways. Row v (0 at the top, 1 at the root) reads the picture
// shifted by a bend, BMagnitude x (1 - v)^2 x sin(Time x Frequency), and a wave running up the
// stem, WMagnitude x sin(3 x Time x Frequency + 12 v) x (1 - v); the root row stays where it
// is. What the shift brings in from past the sides is transparent. The result is multiplied by
// "color"; the vertex colour is not used.

texture Texture { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float Time = 0;
float Frequency = 0;
float WMagnitude = 0;
float BMagnitude = 0;
float4 color = {1, 1, 1, 1};

technique Main {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = False;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  float up = 1.0 - uv.y;
  float phase = Time * Frequency;
  float shift = BMagnitude * up * up * sin(phase) + WMagnitude * sin(3.0 * phase + 12.0 * uv.y) * up;
  vec2 p = vec2(uv.x + shift, uv.y);
  vec4 c = texture(Texture, p);
  if (p.x < 0.0 || p.x > 1.0) c = vec4(0.0);
  gv_FragColor = c * color;
}""";
  }
}
