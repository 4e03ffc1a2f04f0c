effect glsl 1;
// The particle trees' passes: those of the particle systems' effect (particles-common.fxh), and
// "PartyBalloon", which draws the balloon body ("Texture0" x vertex colour) with its highlight
// ("Texture1") and shade ("Texture2") added, each weighted by its own alpha and by
// "LightMapsOpacity".y and .z; a missing highlight or shade adds nothing.

#include "particles-common.fxh"

texture Texture1 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; Absent = {0, 0, 0, 0}; };
texture Texture2 { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; Absent = {0, 0, 0, 0}; };
float3 LightMapsOpacity = {1, 0, 0};

technique PartyBalloon {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """
void main() {
  vec4 body = texture(Texture0, gv_Tex[0].xy) * gv_Diffuse;
  vec4 light = texture(Texture1, gv_Tex[0].xy);
  vec4 shade = texture(Texture2, gv_Tex[0].xy);
  vec3 rgb = body.rgb + light.rgb * light.a * LightMapsOpacity.y +
             shade.rgb * shade.a * LightMapsOpacity.z;
  gv_FragColor = vec4(clamp(rgb, 0.0, 1.0), body.a);
}""";
  }
}
