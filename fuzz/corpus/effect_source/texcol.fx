// Texture times colour, plus colour times specular.
param string description = "texcol"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param float4 Col = 0 0 0 1
param float4 Spec = 0 0 0 0
param texture Tex : 0
zero Spec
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
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 1.0, 1.0)).xy;
}
@fragment
in vec2 uv;
void main()
{
#if defined(VEXO_ZERO_Spec) && defined(VEXO_ONE_Col)
    d3d_FragColor = texture(Tex, uv);
#elif defined(VEXO_ZERO_Spec)
    d3d_FragColor = texture(Tex, uv) * Col;
#else
    d3d_FragColor = texture(Tex, uv) * Col + Col * Spec;
#endif
}
