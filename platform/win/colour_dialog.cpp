// The colour chooser: scripted answers, the ImGui dialog (a picker, the 16 custom colours, a button that
// adds the picked colour to them) in a modal loop, and the report of each answer.
#include "platform/win/colour_dialog.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/gui.h"

namespace {
struct ColourState {
    // Channels run from 0 to 1 as ImGui wants them, while `custom` holds packed 0x00BBGGRR values.
    float rgb[3];
    uint32_t custom[16];
    // Starts at 0 for each dialog, so the first colour added replaces the first custom one.
    int nextCustom = 0;
    int result = 0;   // IDOK or IDCANCEL once answered
    bool opened = false;
};

bool ParseRgb(const char* s, uint32_t* colour) {
    int r = -1, g = -1, b = -1;
    char tail = 0;
    // The final %c catches trailing text: "10 20 30" converts three items and passes, "10 20 30 x"
    // converts four and fails. `colour` is written only on success.
    if (std::sscanf(s, " %d %d %d %c", &r, &g, &b, &tail) != 3) return false;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
    *colour = Win_Rgb(r, g, b);
    return true;
}

bool ColourFrame(void* p) {
    ColourState* s = static_cast<ColourState*>(p);
    // ImGui takes the window's identity from the part after ###, so the visible title can change
    // freely.
    const char* id = "色の設定###zqcolour";
    // No popup was begun in this case, so EndPopup must not be called.
    if (!Gui_CentredModalBegin(id, &s->opened)) return s->result != 0;
    ImGui::ColorPicker3("##picker", s->rgb, ImGuiColorEditFlags_InputRGB | ImGuiColorEditFlags_DisplayRGB);
    ImGui::TextUnformatted("作成した色");
    for (int i = 0; i < 16; ++i) {
        uint32_t c = s->custom[i];
        ImVec4 v((float)(c & 255) / 255, (float)(c >> 8 & 255) / 255, (float)(c >> 16 & 255) / 255, 1);
        // The 16 buttons share one label; the pushed index keeps their ImGui ids apart.
        ImGui::PushID(i);
        if (i % 8) ImGui::SameLine();
        if (ImGui::ColorButton("##custom", v, ImGuiColorEditFlags_NoTooltip, ImVec2(20, 20))) {
            s->rgb[0] = v.x;
            s->rgb[1] = v.y;
            s->rgb[2] = v.z;
        }
        ImGui::PopID();
    }
    if (ImGui::Button("色の追加")) {
        // Adding 0.5 rounds to the nearest step, so a channel that comes back as 127.99999 is
        // stored as 128 and not 127.
        s->custom[s->nextCustom] = Win_Rgb((int)(s->rgb[0] * 255 + 0.5f), (int)(s->rgb[1] * 255 + 0.5f), (int)(s->rgb[2] * 255 + 0.5f));
        s->nextCustom = (s->nextCustom + 1) % 16;
    }
    if (ImGui::Button("OK", ImVec2(96, 0))) s->result = IDOK;
    ImGui::SameLine();
    // Tested after OK, so a cancel in the same frame wins.
    if (ImGui::Button("キャンセル", ImVec2(96, 0)) || ImGui::IsKeyPressed(VK_ESCAPE, false)) s->result = IDCANCEL;
    if (s->result) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return s->result != 0;
}
}  // namespace

bool Win_ColourDialogRun(WinColourDialog* d) {
    if (!d) return false;
    uint32_t chosen = d->colour;
    bool ok = false;
    const char* how = "scripted";
    char answer[256];
    // A queued answer is used even where a display exists.
    if (Win_ScriptAnswerPop(answer, sizeof answer)) {
        // Text that is neither a keyword nor a valid colour leaves `ok` false and so counts as a
        // cancel.
        if (std::strcmp(answer, "OK") == 0 || answer[0] == 0) ok = true;
        else if (std::strcmp(answer, "Cancel") != 0) ok = ParseRgb(answer, &chosen);
    } else if (Win_Headless() || !Gui_Available()) {
        how = "default";
    } else {
        how = "user";
        ColourState s;
        s.rgb[0] = (float)(d->colour & 255) / 255;
        s.rgb[1] = (float)(d->colour >> 8 & 255) / 255;
        s.rgb[2] = (float)(d->colour >> 16 & 255) / 255;
        // The custom colours are edited in a copy; without a caller's array all 16 start white.
        if (d->custom) std::memcpy(s.custom, d->custom, sizeof s.custom);
        else std::memset(s.custom, 0xFF, sizeof s.custom);
        Gui_ModalRun(ColourFrame, &s);
        // Copied back before the answer is looked at, so added custom colours survive a cancel.
        if (d->custom) std::memcpy(d->custom, s.custom, sizeof s.custom);
        ok = s.result == IDOK;
        chosen = Win_Rgb((int)(s.rgb[0] * 255 + 0.5f), (int)(s.rgb[1] * 255 + 0.5f), (int)(s.rgb[2] * 255 + 0.5f));
    }
    if (ok) d->colour = chosen;
    char line[160];
    if (ok)
        std::snprintf(line, sizeof line, "Colour dialog (%s): %d %d %d", how, (int)(chosen & 255), (int)(chosen >> 8 & 255),
                      (int)(chosen >> 16 & 255));
    else
        std::snprintf(line, sizeof line, "Colour dialog (%s): Cancel", how);
    Win_ReportLine(line);
    return ok;
}
