effect glsl 1;
// Bump distortion of a finished frame (the flame light's heat haze): the frame ("Background")
// drawn once over the whole target, each point read from where the bump map ("Bumpmap", red
// and green around 128, tiled by "bump_scale" and scrolled by "Offset") pushes it, by
// "stenght" in uv. Opaque: the frame replaces what is below.
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Mirror; AddressV = Mirror; };
texture Bumpmap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; Absent = {0.5, 0.5, 0.5, 1}; };
float stenght = 0.05;
float2 Offset = {0, 0};
float2 bump_scale = {0.208, 0.208};

technique BumpmapDistortLow2 {
  pass {
    ZEnable = False; CullMode = None; AlphaBlendEnable = False;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec2 b = texture(Bumpmap, uv * bump_scale + Offset).rg * 2.0 - 1.0;
  gv_FragColor = vec4(texture(Background, uv + b * stenght).rgb, 1.0);
}""";
  }
}
