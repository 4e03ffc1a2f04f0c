effect glsl 1;
// Separable Gaussian blur of the blur surfaces: a vertical pass from the picture drawn into the
// first texture, then horizontal and vertical passes between the two textures. Nine taps with
// binomial-like weights; the step is one texel of the reduced texture (TexW x TexH pixels).

texture Texture { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float TexW = 256;
float TexH = 256;

code = """
const float kWeights[5] = float[5](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541,
                                   0.0162162162);
vec4 Blur(vec2 uv, vec2 texel) {
  vec4 sum = texture(Texture, uv) * kWeights[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(Texture, uv + texel * float(i)) * kWeights[i];
    sum += texture(Texture, uv - texel * float(i)) * kWeights[i];
  }
  return sum;
}
vec2 Vertical() { return vec2(0.0, 1.0 / max(TexH, 1.0)); }
vec2 Horizontal() { return vec2(1.0 / max(TexW, 1.0), 0.0); }
""";

technique GaussianBlurVFirst {
  pass {
    ZEnable = False; ZWriteEnable = False; AlphaBlendEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = Blur(gv_Tex[0].xy, Vertical()); }""";
  }
}

technique GaussianBlurH {
  pass {
    ZEnable = False; ZWriteEnable = False; AlphaBlendEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = Blur(gv_Tex[0].xy, Horizontal()); }""";
  }
}

technique GaussianBlurV {
  pass {
    ZEnable = False; ZWriteEnable = False; AlphaBlendEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = Blur(gv_Tex[0].xy, Vertical()); }""";
  }
}
