effect glsl 1;
// The glow of the sprite effects (the discharge). "Blend_Max" draws the glow picture on every
// sprite (texture x vertex colour, premultiplied) into the object's cleared glow target,
// keeping the larger value of every channel, so overlapping segments do not pile up.
// "Blend_Screen" and "Blend_Normal" draw the screen quad: the glow target ("Texture2") tinted by
// "BlendColor" (its alpha the glow's strength) screened over, resp. laid over, the picture so far
// ("Texture1"), opaque, replacing the slide; they name the blend factors so that the effect's
// End gives back the ones in force before (the replacing One/Zero a light map forces on them
// must not reach the objects drawn next). "Common" adds the sprite picture ("Texture1") x
// vertex colour on every sprite.

texture Texture1 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Texture2 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float4 BlendColor = {1, 1, 1, 1};

technique Blend_Max {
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

technique Blend_Screen {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False; SeparateAlphaBlendEnable = False;
    SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """
void main() {
  vec4 b = texture(Texture1, gv_Tex[0].xy);
  vec3 g = clamp(texture(Texture2, gv_Tex[0].xy).rgb * BlendColor.rgb * BlendColor.a, 0.0, 1.0);
  gv_FragColor = vec4(1.0 - (1.0 - b.rgb) * (1.0 - g), b.a);
}""";
  }
}

technique Blend_Normal {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = False; SeparateAlphaBlendEnable = False;
    SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """
void main() {
  vec4 b = texture(Texture1, gv_Tex[0].xy);
  vec4 g = texture(Texture2, gv_Tex[0].xy);
  float a = clamp(g.a * BlendColor.a, 0.0, 1.0);
  vec3 c = b.rgb * (1.0 - a) + g.rgb * BlendColor.rgb * BlendColor.a;
  gv_FragColor = vec4(clamp(c, 0.0, 1.0), b.a);
}""";
  }
}

technique Common {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = One;
    SeparateAlphaBlendEnable = False;
    PixelShader = """void main() { gv_FragColor = texture(Texture1, gv_Tex[0].xy) * gv_Diffuse; }""";
  }
}
