// The 2D overlay pass: everything on top of the 3D scene, in screen coordinates, at the end of every
// frame, in a fixed order that decides what covers what.
#pragma once

// 2D models, 2D objects, the movie's image tracks, the studio's screen frames, the effects' 2D parts,
// particles, the program's overlay hook, the queued text, and last the fade quad.
void Render_Overlay2D();
