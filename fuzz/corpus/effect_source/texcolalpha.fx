// Texture with the alpha of its companion, times colour.
param string description = "texcolalpha"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param float4 Col = 0 0 0 1
param texture Tex : 0
param texture TexA : 1
one Col
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 0.0, 0.0)).xy;
}
@fragment
in vec2 uv;
void main()
{
#ifdef VEXO_ONE_Col
    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a);
#else
    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a) * Col;
#endif
}
