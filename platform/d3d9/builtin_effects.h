#pragma once
// The engine's six built-in effect sources ("col", "texcol", "texcolspecular",
// "texcolalpha", "texcolvertex", "texcolalphavertex"), written in this layer's
// effect-source format for D3DXCreateEffect.
//
// The effect-source format
// ------------------------
// A text of lines. Up to the line "@vertex" come declarations, one a line
// ("//" starts a comment line):
//   param TYPE NAME [: SAMPLER] [= VALUE]
//       TYPE float, float2, float3, float4 (VALUE: that many numbers), float4x4
//       (VALUE: 16 numbers by rows, or "identity"), texture (no VALUE; SAMPLER
//       0..15 is the sampler whose device states it samples with, by default
//       the lowest free one in declaration order) or string (VALUE a quoted
//       text, such as the "description"). Without VALUE a parameter is zero.
//   technique NAME         exactly one
//   pass NAME              exactly one, after the technique; drawn as pass 0
//   state NAME = VALUE     render states the pass sets: AlphaBlendEnable,
//       SrcBlend, DestBlend, BlendOp, SeparateAlphaBlendEnable, SrcBlendAlpha,
//       DestBlendAlpha, BlendOpAlpha, ZEnable, ZWriteEnable, ZFunc, CullMode,
//       AlphaTestEnable, AlphaRef, AlphaFunc, ScissorTestEnable,
//       ColorWriteEnable, FillMode; VALUE true, false, a number or a Direct3D
//       name without its prefix (SrcAlpha, InvSrcAlpha, One, CCW, Always, ...).
//   zero NAME              at most one; NAME a float .. float4 parameter.
//       While every component of it is 0 the fragment stage draws compiled
//       with the macro VEXO_ZERO_NAME defined, so a term that is then 0 can
//       be left out of the per-fragment code; the pixels must stay the same.
// Then GLSL 3.30 bodies: the vertex stage after "@vertex", the fragment stage
// after "@fragment" (no #version line). Each stage sees the parameters as
// uniforms of the same names (float4x4 as mat4, texture as sampler2D).
// Matrices arrive as Direct3D stores them, so "Matr * v" in GLSL is
// Direct3D's v x Matr. The vertex stage reads the vertex through d3d_Position,
// d3d_TexCoord0 .. d3d_TexCoord7, d3d_Color0, d3d_Color1 (D3DCOLOR as r, g, b,
// a), d3d_Normal and d3d_PointSize (all vec4) and writes gl_Position in
// Direct3D's clip space (depth 0..1, y up); the layer adds the rest of
// Direct3D's conventions. The fragment stage writes d3d_FragColor.
// Compile messages name the source line as "(line N)".

namespace platform::d3d9 {

// The source of a built-in effect by its name, or null for any other name.
const char* GetBuiltinEffectSource(const char* name);

} // namespace platform::d3d9
