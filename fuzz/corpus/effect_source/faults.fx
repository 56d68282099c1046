param float4 A = 1
zero A
pass p0
colour A
param texture T : 16
param string S = "x" "y"
state Blend = true
@vertex
void main() {}
