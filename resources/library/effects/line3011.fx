effect glsl 1;
// The ribbon lines' passes. "BlendNormal" draws the strip quads (texture x vertex colour) over
// the slide, alpha-blended; the strip texture repeats along the strip (v counts texture
// lengths). "BlendMultiplay" draws the slide's screen quad with the strips drawn off-screen
// ("Texture0") multiplied into the picture drawn so far ("Background"), every pixel written:
// where no strip lies the picture stays. The glow techniques are the particle effect's:
// "DrawGlowNormal" adds the blurred strips tinted by "GlowColor" x "GlowBrightness",
// "DrawGlowScreen" writes their screen blend with "Background".

texture Texture0 { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float3 GlowColor = {1, 1, 0};
float GlowBrightness = 2;

code = """
vec3 Glow() {
  vec4 g = texture(Texture0, gv_Tex[0].xy);
  return clamp(g.rgb * g.a * GlowColor * GlowBrightness, 0.0, 1.0);
}
""";

technique BlendNormal {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = texture(Texture0, gv_Tex[0].xy) * gv_Diffuse; }""";
  }
}

technique BlendMultiplay {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec4 b = texture(Background, gv_Tex[0].xy);
  vec4 s = texture(Texture0, gv_Tex[0].xy);
  gv_FragColor = vec4(b.rgb * mix(vec3(1.0), s.rgb, s.a), b.a);
}""";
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
