// Base texture times mask texture times tint.
param string description = "custom"
param float4x4 World = identity
param float4x4 UvMatrix = identity
param float4 Tint = 1 1 1 1
param texture Base : 0
param texture Mask : 1
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
void main()
{
    gl_Position = World * vec4(d3d_Position.xyz, 1.0);
    uv = (UvMatrix * vec4(d3d_TexCoord0.xy, 1.0, 1.0)).xy;
}
@fragment
in vec2 uv;
void main()
{
    d3d_FragColor = texture(Base, uv) * texture(Mask, uv) * Tint;
}
