effect glsl 1;
// The text objects' passes over their quad. "Main" draws the text picture ("Texture") moved by
// "Shift" times the vertex colour (the fade); "Shadow" draws the picture's coverage in "Color"
// under it, moved by the shadow's offset. The border is transparent, so neither a shifted
// shadow nor a scrolling picture wraps in from the other edge.

texture Texture { MinFilter = Linear; MagFilter = Linear; AddressU = Border; AddressV = Border;
                  BorderColor = 0; Absent = {0, 0, 0, 0}; };
float2 Shift = {0, 0};
float4 Color = {0, 0, 0, 1};

technique Main {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() { gv_FragColor = texture(Texture, gv_Tex[0].xy - Shift) * gv_Diffuse; }""";
  }
}

technique Shadow {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
      float coverage = texture(Texture, gv_Tex[0].xy - Shift).a;
      gv_FragColor = vec4(Color.rgb, Color.a * coverage * gv_Diffuse.a);
    }""";
  }
}
