param float2 Off
param texture A : 1
param texture B
zero Off
one Off
technique t
pass p
state AlphaRef = 0x80
state CullMode = CCW
@vertex
void main() {}
@fragment
void main() {}
