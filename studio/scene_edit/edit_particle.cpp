// The particle prototype mode. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

void EditParticle_Enter() {}
void EditParticle_Leave() {}
void EditParticle_Update() {}
void EditParticle_DrawOverlay() {}
void EditParticle_Render() {}
void EditParticle_MouseMove(int) {}
void EditParticle_LButtonDown(int) {}
void EditParticle_LButtonUp(int) {}
void EditParticle_MButtonDown(int) {}
void EditParticle_RButtonDown(int) {}
void EditParticle_RButtonUp(int) {}
