effect glsl 1;
// The sprite generators' passes. The mask techniques draw particle quads (texture x vertex
// colour) into the generator's own target: colour SrcAlpha/InvSrcAlpha, alpha One/InvSrcAlpha,
// so over a clear of (w, w, w, 0) the target holds P + w (1 - A), P the premultiplied colour and
// A the coverage. The composites draw the slide's screen quad: they recover
// P = rgb - MaskWhite (1 - A) and put it over the slide ("CommonTex"), add it ("Blend_SumTex"),
// or replace the slide's picture ("Texture1") by its screen ("Blend_ScreenTex") or colour dodge
// ("Blend_ColorDodgeTex") with P.

texture Texture1 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Texture2 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float MaskWhite = 0;

code = """
vec4 Particle() { return texture(Texture1, gv_Tex[0].xy) * gv_Diffuse; }
vec4 Unmask(vec4 m) { return vec4(m.rgb - vec3(MaskWhite * (1.0 - m.a)), m.a); }
""";

technique BlendMask {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = True; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = Particle(); }""";
  }
}

technique JoinMask {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = True; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = Particle(); }""";
  }
}

technique CommonTex {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = One; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = False;
    PixelShader = """void main() { gv_FragColor = Unmask(texture(Texture1, gv_Tex[0].xy)); }""";
  }
}

technique Blend_ScreenTex {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False; SeparateAlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec4 b = texture(Texture1, gv_Tex[0].xy);
  vec3 f = clamp(Unmask(texture(Texture2, gv_Tex[0].xy)).rgb, 0.0, 1.0);
  gv_FragColor = vec4(1.0 - (1.0 - b.rgb) * (1.0 - f), b.a);
}""";
  }
}

technique Blend_ColorDodgeTex {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False; SeparateAlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec4 b = texture(Texture1, gv_Tex[0].xy);
  vec3 f = clamp(Unmask(texture(Texture2, gv_Tex[0].xy)).rgb, 0.0, 1.0);
  gv_FragColor = vec4(clamp(b.rgb / max(1.0 - f, vec3(1.0 / 255.0)), 0.0, 1.0), b.a);
}""";
  }
}

technique Blend_SumTex {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = One; DestBlend = One;
    SeparateAlphaBlendEnable = True; SrcBlendAlpha = Zero; DestBlendAlpha = One;
    PixelShader = """void main() { gv_FragColor = Unmask(texture(Texture1, gv_Tex[0].xy)); }""";
  }
}
