// The GL states that drawing outside the device's own draws changes (the interface, the screen copies),
// saved before and put back after, so the device's draws find GL as they left it. Texture and sampler
// bindings are unit 0's.
#pragma once
#include <epoxy/gl.h>

// Snapshots GL state into plain members and writes it back, as a bracket around foreign drawing.
// The members have no initial values, so Save must run before Restore on the same object. Save
// leaves texture unit 0 active, and Restore expects it still active when it is called.
struct GlStateSaved {
    GLint program, texture, activeTexture, sampler, arrayBuffer, vao, drawFbo, readFbo;
    GLint viewport[4], scissor[4], polygonMode[2];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean blend, cull, depth, stencil, scissorTest, primitiveRestart, colourMask[4];

    void Save() {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // Texture and sampler queries answer for the active unit, so the caller's unit is recorded
        // first and unit 0 selected before they run.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        // This query can write two values, front and back, hence the array of two.
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        primitiveRestart = glIsEnabled(GL_PRIMITIVE_RESTART);
    }
    static void Enable(GLenum cap, GLboolean on) { if (on) glEnable(cap); else glDisable(cap); }
    void Restore() {
        glUseProgram((GLuint)program);
        // The texture goes back while unit 0 is still active; reselecting the caller's unit first
        // would bind it to the wrong unit.
        glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
        glBindSampler(0, (GLuint)sampler);
        glActiveTexture((GLenum)activeTexture);
        // The element buffer binding is part of the vertex array, so it returns with this call.
        // The array buffer binding is not, and is restored separately.
        glBindVertexArray((GLuint)vao);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)drawFbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readFbo);
        glBlendEquationSeparate((GLenum)blendEqRgb, (GLenum)blendEqAlpha);
        glBlendFuncSeparate((GLenum)blendSrcRgb, (GLenum)blendDstRgb, (GLenum)blendSrcAlpha, (GLenum)blendDstAlpha);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        Enable(GL_BLEND, blend);
        Enable(GL_CULL_FACE, cull);
        Enable(GL_DEPTH_TEST, depth);
        Enable(GL_STENCIL_TEST, stencil);
        Enable(GL_SCISSOR_TEST, scissorTest);
        Enable(GL_PRIMITIVE_RESTART, primitiveRestart);
        // The core profile accepts only both faces together, so the saved front mode serves for
        // both.
        glPolygonMode(GL_FRONT_AND_BACK, (GLenum)polygonMode[0]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
};
