effect glsl 1;
// The particle systems' passes. "BlendNormal" and "BlendSum" draw the particle quads (texture x
// vertex colour) over the slide, alpha-blended or added. The glow techniques draw the slide's
// screen quad with the blurred particles ("Texture0") tinted by "GlowColor" x "GlowBrightness":
// "DrawGlowNormal" adds the glow over the slide, "DrawGlowScreen" (inside the light map) writes
// the screen blend of the picture drawn so far ("Background") with the glow.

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
