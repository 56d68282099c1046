// Texture times vertex colour times colour.
param string description = "texcolvertex"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param float4 Col = 1 1 1 1
param texture Tex : 0
one Col
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
out vec4 color;
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 0.0, 0.0)).xy;
    color = d3d_Color0;
}
@fragment
in vec2 uv;
in vec4 color;
void main()
{
#ifdef VEXO_ONE_Col
    d3d_FragColor = texture(Tex, uv) * color;
#else
    d3d_FragColor = texture(Tex, uv) * color * Col;
#endif
}
