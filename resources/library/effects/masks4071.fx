effect glsl 1;
// The two-mask passes of the lightning, the falling stars and the fireworks. "BlendMask_Max"
// draws particle quads (texture x vertex colour) premultiplied into a mask of the generator's
// target, keeping the larger value of every channel, so overlapping glows do not pile up.
// "Main" draws the slide's screen quad: the slide's picture so far ("Texture1") plus the
// colours of both masks ("Texture2", "Texture3"), clamped, opaque, replacing the slide.

texture Texture1 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Texture2 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Texture3 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

technique BlendMask_Max {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = One; DestBlend = One; BlendOp = Max;
    SeparateAlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec4 c = texture(Texture1, gv_Tex[0].xy) * gv_Diffuse;
  gv_FragColor = vec4(c.rgb * c.a, c.a);
}""";
  }
}

technique Main {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False; SeparateAlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec3 c = texture(Texture1, gv_Tex[0].xy).rgb + texture(Texture2, gv_Tex[0].xy).rgb +
           texture(Texture3, gv_Tex[0].xy).rgb;
  gv_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}""";
  }
}
