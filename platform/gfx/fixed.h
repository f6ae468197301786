// The fixed-function part of the device: render, texture-stage and sampler states, lights and material,
// flexible vertex formats, drawing from user memory or from vertex and index buffers. Emulated by one
// generated GLSL program per shading mode; the states keep the device's numbering and meaning.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

// Render states (numbered as stored by callers).
enum {
    GFX_RS_ZENABLE = 7, GFX_RS_FILLMODE = 8, GFX_RS_SHADEMODE = 9, GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15, GFX_RS_SRCBLEND = 19, GFX_RS_DESTBLEND = 20, GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23, GFX_RS_ALPHAREF = 24, GFX_RS_ALPHAFUNC = 25, GFX_RS_DITHERENABLE = 26,
    GFX_RS_ALPHABLENDENABLE = 27, GFX_RS_FOGENABLE = 28, GFX_RS_SPECULARENABLE = 29, GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35, GFX_RS_FOGSTART = 36, GFX_RS_FOGEND = 37, GFX_RS_FOGDENSITY = 38,
    GFX_RS_STENCILENABLE = 52, GFX_RS_STENCILFAIL = 53, GFX_RS_STENCILZFAIL = 54, GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56, GFX_RS_STENCILREF = 57, GFX_RS_STENCILMASK = 58, GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_TEXTUREFACTOR = 60, GFX_RS_LIGHTING = 137, GFX_RS_AMBIENT = 139, GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_COLORVERTEX = 141, GFX_RS_NORMALIZENORMALS = 143, GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_SPECULARMATERIALSOURCE = 146, GFX_RS_AMBIENTMATERIALSOURCE = 147, GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_POINTSIZE = 154, GFX_RS_COLORWRITEENABLE = 168, GFX_RS_BLENDOP = 171, GFX_RS_SCISSORTESTENABLE = 174,
    GFX_RS_COUNT = 256
};
enum { GFX_FILL_POINT = 1, GFX_FILL_WIREFRAME = 2, GFX_FILL_SOLID = 3 };
enum { GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD = 2 };
enum { GFX_CULL_NONE = 1, GFX_CULL_CW = 2, GFX_CULL_CCW = 3 };
enum { GFX_CMP_NEVER = 1, GFX_CMP_LESS, GFX_CMP_EQUAL, GFX_CMP_LESSEQUAL, GFX_CMP_GREATER, GFX_CMP_NOTEQUAL,
       GFX_CMP_GREATEREQUAL, GFX_CMP_ALWAYS };
enum { GFX_BLEND_ZERO = 1, GFX_BLEND_ONE, GFX_BLEND_SRCCOLOR, GFX_BLEND_INVSRCCOLOR, GFX_BLEND_SRCALPHA,
       GFX_BLEND_INVSRCALPHA, GFX_BLEND_DESTALPHA, GFX_BLEND_INVDESTALPHA, GFX_BLEND_DESTCOLOR,
       GFX_BLEND_INVDESTCOLOR, GFX_BLEND_SRCALPHASAT };
enum { GFX_BLENDOP_ADD = 1, GFX_BLENDOP_SUBTRACT, GFX_BLENDOP_REVSUBTRACT, GFX_BLENDOP_MIN, GFX_BLENDOP_MAX };
enum { GFX_STENCILOP_KEEP = 1, GFX_STENCILOP_ZERO, GFX_STENCILOP_REPLACE, GFX_STENCILOP_INCRSAT,
       GFX_STENCILOP_DECRSAT, GFX_STENCILOP_INVERT, GFX_STENCILOP_INCR, GFX_STENCILOP_DECR };
enum { GFX_FOG_NONE = 0, GFX_FOG_EXP = 1, GFX_FOG_EXP2 = 2, GFX_FOG_LINEAR = 3 };
enum { GFX_MCS_MATERIAL = 0, GFX_MCS_COLOR1 = 1, GFX_MCS_COLOR2 = 2 };

// Texture stage states and their operations and arguments.
enum { GFX_TSS_COLOROP = 1, GFX_TSS_COLORARG1 = 2, GFX_TSS_COLORARG2 = 3, GFX_TSS_ALPHAOP = 4,
       GFX_TSS_ALPHAARG1 = 5, GFX_TSS_ALPHAARG2 = 6, GFX_TSS_TEXCOORDINDEX = 11, GFX_TSS_COUNT = 33 };
enum { GFX_TOP_DISABLE = 1, GFX_TOP_SELECTARG1, GFX_TOP_SELECTARG2, GFX_TOP_MODULATE, GFX_TOP_MODULATE2X,
       GFX_TOP_MODULATE4X, GFX_TOP_ADD, GFX_TOP_ADDSIGNED, GFX_TOP_ADDSIGNED2X, GFX_TOP_SUBTRACT, GFX_TOP_ADDSMOOTH,
       GFX_TOP_BLENDDIFFUSEALPHA, GFX_TOP_BLENDTEXTUREALPHA, GFX_TOP_BLENDFACTORALPHA };
enum { GFX_TA_DIFFUSE = 0, GFX_TA_CURRENT = 1, GFX_TA_TEXTURE = 2, GFX_TA_TFACTOR = 3, GFX_TA_SPECULAR = 4,
       GFX_TA_COMPLEMENT = 0x10, GFX_TA_ALPHAREPLICATE = 0x20 };

// Sampler states.
enum { GFX_SAMP_ADDRESSU = 1, GFX_SAMP_ADDRESSV = 2, GFX_SAMP_MAGFILTER = 5, GFX_SAMP_MINFILTER = 6,
       GFX_SAMP_MIPFILTER = 7, GFX_SAMP_COUNT = 14 };
enum { GFX_TADDRESS_WRAP = 1, GFX_TADDRESS_MIRROR, GFX_TADDRESS_CLAMP, GFX_TADDRESS_BORDER };
enum { GFX_TEXF_NONE = 0, GFX_TEXF_POINT, GFX_TEXF_LINEAR, GFX_TEXF_ANISOTROPIC };

// Flexible vertex format bits.
enum : uint32_t { GFX_FVF_XYZ = 0x002, GFX_FVF_XYZRHW = 0x004, GFX_FVF_NORMAL = 0x010, GFX_FVF_PSIZE = 0x020,
                  GFX_FVF_DIFFUSE = 0x040, GFX_FVF_SPECULAR = 0x080, GFX_FVF_TEXCOUNT_SHIFT = 8,
                  GFX_FVF_TEX1 = 0x100, GFX_FVF_TEX2 = 0x200,
                  // Position with blend values (1..5 floats after x, y, z); with LASTBETA_UBYTE4 the last one
                  // holds four unsigned byte matrix indices. The first blend value feeds attribute 6 (aBlend),
                  // the byte indices attribute 8 (aBlendIndices).
                  GFX_FVF_POSITION_MASK = 0x00E, GFX_FVF_XYZB1 = 0x006, GFX_FVF_XYZB2 = 0x008,
                  GFX_FVF_LASTBETA_UBYTE4 = 0x1000 };
enum { GFX_PT_POINTLIST = 1, GFX_PT_LINELIST, GFX_PT_LINESTRIP, GFX_PT_TRIANGLELIST, GFX_PT_TRIANGLESTRIP,
       GFX_PT_TRIANGLEFAN };
enum { GFX_FMT_INDEX16 = 101, GFX_FMT_INDEX32 = 102 };
enum { GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT = 2, GFX_LIGHT_DIRECTIONAL = 3 };
enum { GFX_MAX_LIGHTS = 8, GFX_MAX_STAGES = 2 };

// Vertex declarations: one stream of typed elements, for layouts no flexible format can express (a
// tangent between the normal and the texture coordinates). While a declaration is set it replaces the
// format; Gfx_FvfSet clears it. Element usages feed the attributes: position 0, normal 1, colour 0/1 at
// 2/3, texcoord 0/1 at 4/5, blend weight 6, tangent 7, blend indices 8.
enum { GFX_DECLTYPE_FLOAT1 = 0, GFX_DECLTYPE_FLOAT2, GFX_DECLTYPE_FLOAT3, GFX_DECLTYPE_FLOAT4,
       GFX_DECLTYPE_D3DCOLOR, GFX_DECLTYPE_UBYTE4 };
enum { GFX_DECLUSAGE_POSITION = 0, GFX_DECLUSAGE_BLENDWEIGHT = 1, GFX_DECLUSAGE_BLENDINDICES = 2,
       GFX_DECLUSAGE_NORMAL = 3, GFX_DECLUSAGE_TEXCOORD = 5, GFX_DECLUSAGE_TANGENT = 6, GFX_DECLUSAGE_COLOR = 10 };
enum { GFX_ATTRIB_BLEND = 6, GFX_ATTRIB_TANGENT = 7, GFX_ATTRIB_BLENDINDICES = 8, GFX_ATTRIB_COUNT = 9 };
struct GfxVertexElement { int offset, type, usage, usageIndex; };
typedef struct GfxVertexDeclRec GfxVertexDeclaration;

struct GfxColor { float r, g, b, a; };
struct GfxMaterial { GfxColor diffuse, ambient, specular, emissive; float power; };
struct GfxLight {
    int type;
    GfxColor diffuse, specular, ambient;
    Vec3 position, direction;
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};

typedef struct GfxBufferRec GfxVertexBuffer;
typedef struct GfxBufferRec GfxIndexBuffer;

// ---- states ----
void Gfx_RenderStateSet(GfxDevice* device, int state, uint32_t value);
uint32_t Gfx_RenderStateGet(GfxDevice* device, int state);
void Gfx_TextureStageStateSet(GfxDevice* device, int stage, int type, uint32_t value);
uint32_t Gfx_TextureStageStateGet(GfxDevice* device, int stage, int type);
void Gfx_SamplerStateSet(GfxDevice* device, int sampler, int type, uint32_t value);
uint32_t Gfx_SamplerStateGet(GfxDevice* device, int sampler, int type);
void Gfx_TextureSet(GfxDevice* device, int stage, GfxTexture* texture);   // null: no texture
GfxTexture* Gfx_TextureGet(GfxDevice* device, int stage);
void Gfx_LightSet(GfxDevice* device, int index, const GfxLight* light);
void Gfx_LightEnable(GfxDevice* device, int index, bool on);
void Gfx_MaterialSet(GfxDevice* device, const GfxMaterial* material);
void Gfx_ScissorRectSet(GfxDevice* device, const WinRect* rect);
void Gfx_FvfSet(GfxDevice* device, uint32_t fvf);
uint32_t Gfx_FvfGet(GfxDevice* device);
int Gfx_FvfStride(uint32_t fvf);
// Fails (null) on an empty list, an unknown type or usage, a negative offset or more than 16 elements.
int Gfx_VertexDeclarationCreate(GfxDevice* device, const GfxVertexElement* elements, int count,
                                GfxVertexDeclaration** out);
void Gfx_VertexDeclarationRelease(GfxVertexDeclaration* declaration);
void Gfx_VertexDeclarationSet(GfxDevice* device, GfxVertexDeclaration* declaration);   // null: the format again
GfxVertexDeclaration* Gfx_VertexDeclarationGet(GfxDevice* device);

// ---- drawing ----
int Gfx_DrawPrimitiveUP(GfxDevice* device, int type, int primitiveCount, const void* vertices, int stride);
int Gfx_DrawIndexedPrimitiveUP(GfxDevice* device, int type, int minIndex, int vertexCount, int primitiveCount,
                               const void* indices, int indexFormat, const void* vertices, int stride);

// ---- buffers (system-memory copies; GL buffers made on the main thread when drawn) ----
int Gfx_VertexBufferCreate(GfxDevice* device, int bytes, int usage, uint32_t fvf, int pool, GfxVertexBuffer** out);
int Gfx_IndexBufferCreate(GfxDevice* device, int bytes, int usage, int format, int pool, GfxIndexBuffer** out);
int Gfx_BufferLock(GfxVertexBuffer* buffer, int offset, int bytes, void** data, int flags);
int Gfx_BufferUnlock(GfxVertexBuffer* buffer);
void Gfx_BufferRelease(GfxVertexBuffer* buffer);
int Gfx_BufferSize(GfxVertexBuffer* buffer);
void Gfx_StreamSourceSet(GfxDevice* device, int stream, GfxVertexBuffer* buffer, int offset, int stride);
void Gfx_IndicesSet(GfxDevice* device, GfxIndexBuffer* buffer);
int Gfx_DrawPrimitive(GfxDevice* device, int type, int startVertex, int primitiveCount);
int Gfx_DrawIndexedPrimitive(GfxDevice* device, int type, int baseVertex, int minIndex, int vertexCount,
                             int startIndex, int primitiveCount);

// Draws through a program of the effect layer while `program` is not null: the attributes stay at locations
// 0..8 (position, normal, diffuse, specular, tex0, tex1, blend, tangent, blend indices), the device's states and its own uniforms still
// apply, and `bind` runs with the program in use just before each draw to upload the effect's values.
// The caller locates the program's slots once (GfxFixedProgram_Locate) and keeps them with the program,
// so that values the program already holds are not sent again.
struct GfxFixedProgram;
void GfxFixed_ProgramOverrideSet(GfxDevice* device, GfxFixedProgram* program, void (*bind)(void* context),
                                 void* context);

// Releases the GL objects of this module for a device about to go (called by the device release).
void GfxFixed_DeviceRelease(GfxDevice* device);
// Every state back to its default, as a device reset does.
void GfxFixed_DeviceReset(GfxDevice* device);
// Deletes the GL buffers of released buffers (main thread, called when a scene begins).
void GfxFixed_DeadFlush();
