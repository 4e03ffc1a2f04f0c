effect glsl 1;
// The text sprites' passes. "CommonVretexColor" draws the text picture ("Texture1") times the
// vertex colour in colour and alpha, source-alpha blended. "ScrollText" draws it tiled across
// the sprite, moved by "Shift" (wrapping, so the tiles run on without an edge).

// Wrapping serves both: a picture's transparent margin keeps the edges apart.
texture Texture1 { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap;
                   Absent = {0, 0, 0, 0}; };
float2 Shift = {0, 0};

technique CommonVretexColor {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = texture(Texture1, gv_Tex[0].xy) * gv_Diffuse; }""";
  }
}

technique ScrollText {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = texture(Texture1, gv_Tex[0].xy + Shift) * gv_Diffuse; }""";
  }
}
