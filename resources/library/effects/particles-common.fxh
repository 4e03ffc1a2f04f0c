// The particle passes shared by the particle systems' effect and the tree effect (see
// particles2021.fx for what each technique draws).

texture Texture0 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float3 GlowColor = {1, 1, 0};
float GlowBrightness = 2;

code = """
vec4 Particle() { return texture(Texture0, gv_Tex[0].xy) * gv_Diffuse; }
vec3 Glow() {
  vec4 g = texture(Texture0, gv_Tex[0].xy);
  return clamp(g.rgb * g.a * GlowColor * GlowBrightness, 0.0, 1.0);
}
""";

technique BlendNormal {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = Particle(); }""";
  }
}

technique BlendSum {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = One;
    PixelShader = """void main() { gv_FragColor = Particle(); }""";
  }
}

technique DrawGlowNormal {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = One; DestBlend = One;
    PixelShader = """void main() { gv_FragColor = vec4(Glow(), 1.0); }""";
  }
}

technique DrawGlowScreen {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec4 b = texture(Background, gv_Tex[0].xy);
  vec3 g = Glow();
  gv_FragColor = vec4(1.0 - (1.0 - b.rgb) * (1.0 - g), b.a);
}""";
  }
}
