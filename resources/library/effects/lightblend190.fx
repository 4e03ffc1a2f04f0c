effect glsl 1;
// Light blends: "BlendColor" (rgb, strength) over the picture so far inside the mask, by one of
// five blend techniques. k = strength * mask. Blend_Normal reads no Background and is
// alpha-blended; the others replace the quad with the picture so far, blended, keeping its
// alpha (Screen, ColorDodge and Linear_Dodge mix by k clamped to 0..1; Sum adds c * k, k not
// clamped).
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Mirror; AddressV = Mirror; };
texture Mask { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float4 BlendColor = {0, 0, 0, 0};

code = """
float K(vec2 uv) { return BlendColor.a * texture(Mask, uv).a; }
vec4 Mixed(vec2 uv, vec3 blended) {
  vec4 b = texture(Background, uv);
  return vec4(mix(b.rgb, blended, clamp(K(uv), 0.0, 1.0)), b.a);
}
""";

technique Blend_Normal {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = vec4(BlendColor.rgb, K(gv_Tex[0].xy)); }""";
  }
}

technique Blend_Screen {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec3 b = texture(Background, uv).rgb;
  gv_FragColor = Mixed(uv, 1.0 - (1.0 - b) * (1.0 - BlendColor.rgb));
}""";
  }
}

technique Blend_ColorDodge {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec3 b = texture(Background, uv).rgb;
  gv_FragColor = Mixed(uv, min(b / max(1.0 - BlendColor.rgb, vec3(1.0 / 255.0)), vec3(1.0)));
}""";
  }
}

technique Linear_Dodge {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec3 b = texture(Background, uv).rgb;
  gv_FragColor = Mixed(uv, min(b + BlendColor.rgb, vec3(1.0)));
}""";
  }
}

technique Blend_Sum {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec4 b = texture(Background, uv);
  gv_FragColor = vec4(b.rgb + BlendColor.rgb * K(uv), b.a);
}""";
  }
}
