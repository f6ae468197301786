// Effect files: techniques made of passes, each pass a GLSL vertex and fragment stage with a few render
// states, and parameters that are the stages' uniforms by name. Shaped like the effect objects the
// library's renderer was written against (Begin / BeginPass / EndPass / End, Set* by name). Draws go
// through the fixed-function layer, which feeds the vertex data and the device states.
//
// The file format (text, UTF-8; '#' starts a comment line outside stage sources):
//   effect 1
//   common <<<            GLSL put before every stage (uniforms shared by the stages)
//   ...
//   >>>
//   vertex NAME <<<       a vertex stage: attributes aPos, aNormal, aDiffuse, aSpecular, aTex0, aTex1
//                         (locations 0..5), aBlend (6: blend weights), aTangent (7) and
//                         aBlendIndices (8: matrix indices 0..255 as floats) when fed
//   ...
//   >>>
//   fragment NAME <<<     a fragment stage; samplers uTex0 / uTex1 are the device's texture stages 0 / 1
//   ...
//   >>>
//   technique NAME
//   pass NAME VERTEX FRAGMENT [State=value ...]   states: ZEnable ZWriteEnable AlphaBlendEnable CullMode
//                                                 SrcBlend DestBlend ZFunc AlphaTestEnable (device numbers)
#pragma once
#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

typedef struct GfxxEffectRec GfxxEffect;

// Loads and compiles an effect file. On failure returns an error and, when `errors` is given, the
// compiler's or parser's text (empty when there is none, as for a missing file).
GfxResult Gfxx_EffectCreateFromFile(GfxDevice* device, const char* path, GfxxEffect** out, char* errors,
                                    int errorsSize);
// The same from text in memory.
GfxResult Gfxx_EffectCreateFromText(GfxDevice* device, const char* text, GfxxEffect** out, char* errors,
                                    int errorsSize);
void Gfxx_EffectRelease(GfxxEffect* effect);

GfxResult Gfxx_EffectTechniqueSet(GfxxEffect* effect, const char* name);   // not found: error, no change
const char* Gfxx_EffectTechniqueGet(GfxxEffect* effect);
bool Gfxx_EffectTechniqueHas(GfxxEffect* effect, const char* name);
bool Gfxx_EffectParameterHas(GfxxEffect* effect, const char* name);        // used by some stage of the file
GfxResult Gfxx_EffectBegin(GfxxEffect* effect, int* passes);
GfxResult Gfxx_EffectBeginPass(GfxxEffect* effect, int pass);
GfxResult Gfxx_EffectCommitChanges(GfxxEffect* effect);
GfxResult Gfxx_EffectEndPass(GfxxEffect* effect);
GfxResult Gfxx_EffectEnd(GfxxEffect* effect);

// Parameters are kept by name whether or not a stage uses them; they reach the stages at each draw.
GfxResult Gfxx_EffectMatrixSet(GfxxEffect* effect, const char* name, const Mat4* m);
// A matrix array uniform (`name` declared as mat4 name[N]); count 1..64.
GfxResult Gfxx_EffectMatrixArraySet(GfxxEffect* effect, const char* name, const Mat4* m, int count);
GfxResult Gfxx_EffectVectorSet(GfxxEffect* effect, const char* name, const Vec4* v);
GfxResult Gfxx_EffectFloatSet(GfxxEffect* effect, const char* name, float f);
GfxResult Gfxx_EffectFloatArraySet(GfxxEffect* effect, const char* name, const float* f, int count);   // 1..4
GfxResult Gfxx_EffectIntSet(GfxxEffect* effect, const char* name, int i);
GfxResult Gfxx_EffectBoolSet(GfxxEffect* effect, const char* name, bool b);
GfxResult Gfxx_EffectTextureSet(GfxxEffect* effect, const char* name, GfxTexture* texture);   // held until replaced
