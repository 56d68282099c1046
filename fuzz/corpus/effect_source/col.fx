// Flat colour.
param string description = "col"
param float4x4 Matr = identity
param float4 Col = 1 0 0 1
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
}
@fragment
void main()
{
    d3d_FragColor = Col;
}
