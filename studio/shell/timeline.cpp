// Motion lists, timeline rows and playback (see timeline.h). The rows of all four kinds come from one
// walk over the links that bone_lists.cpp derives, so a damaged parent never sends a walk round a loop.
// Leans on the content records, bone_lists.h, key_strips.h (repaint flags) and the undo history.
#include "studio/shell/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/draw/render_target.h"
#include "lib/model/motion.h"
#include "lib/model/obj3.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"

TIMELINE_ROW TimelineRows[kTimelineRowMax];
int TimelineRowCount = 0;
int TimelineSelectedRow = 0;
float PlaybackFraction = 0.0f;
WinHandle MotionListBox = nullptr;
WinHandle ObjMotionListBox = nullptr;
TOOL_WINDOW MotionList2DWindow = {};
TOOL_WINDOW MotionList3DWindow = {};
TOOL_WINDOW ObjMotionListWindow = {};

namespace {
struct ALL_SHOWN {
    ALL_SHOWN(uint8_t* flags) { std::fill(flags, flags + 128, 1); }
};
}  // namespace
uint8_t TimelineExpandedZQA[128];
uint8_t TimelineExpandedZQB[128];
static ALL_SHOWN g_shownZQA(TimelineExpandedZQA), g_shownZQB(TimelineExpandedZQB);

namespace {
// A frame step far beyond any real one (a stalled clock) still ends.
constexpr int kPlaybackStepsMax = 600;
constexpr int kNodesMax = 128;

// One hierarchy as the row walk sees it: links, flags and the name of each node.
struct TREE {
    int count;
    int parent[kNodesMax], firstChild[kNodesMax], nextSibling[kNodesMax];
    uint8_t* expanded;   // count entries
    uint8_t* listed;
    void (*name)(int node, char* out);
};

uint8_t g_listedZQA[kNodesMax];
uint8_t g_listedZQB[kNodesMax];
uint8_t g_expandedZQO[kNodesMax], g_listedZQO[kNodesMax];
uint8_t g_expandedZQP[kNodesMax], g_listedZQP[kNodesMax];
TREE g_tree;
int g_depth = 0;
int g_last3D = -1, g_last2D = -1, g_lastObj = -1;

MODEL2_DATA* Model2Edited() { return Model2_Get(0); }
Obj2* Obj2Edited() { return Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr; }

void RowsAdd(int n) {
    TREE& t = g_tree;
    // Links only ever point to later nodes, so each walk step moves forward and the walk ends.
    for (int guard = 0; n >= 0 && n < t.count && guard < kNodesMax && TimelineRowCount < kTimelineRowMax; ++guard) {
        int p = t.parent[n];
        bool row = n == 0 || (t.expanded[p] && t.listed[p] && t.expanded[0]);
        if (row) {
            TIMELINE_ROW& r = TimelineRows[TimelineRowCount];
            t.name(n, r.name);
            r.index = n;
            r.parent = p;
            r.firstChild = t.firstChild[n];
            r.nextSibling = t.nextSibling[n];
            r.depth = g_depth;
            t.listed[n] = 1;
            TimelineRowCount += 1;
            int c = t.firstChild[n];
            if (c > n && c < t.count) {
                g_depth += 1;
                RowsAdd(c);
                g_depth -= 1;
            }
        }
        int next = t.nextSibling[n];
        if (next <= n) break;
        n = next;
    }
}

void RowsBuild() {
    g_depth = 0;
    g_tree.expanded[0] = 1;
    for (int i = 0; i < g_tree.count; ++i) g_tree.listed[i] = 0;
    for (TIMELINE_ROW& r : TimelineRows) r.depth = 0;
    TimelineRowCount = 0;
    if (g_tree.count > 0) RowsAdd(0);
    RenderTex_Request(0);
}

void TreeFromParents(int count, const int* parents) {
    g_tree.count = std::clamp(count, 0, kNodesMax);
    for (int i = 0; i < g_tree.count; ++i) g_tree.parent[i] = BoneParent_Checked(i, parents[i], g_tree.count);
    LinkBuild_Arrays(g_tree.count, g_tree.parent, g_tree.firstChild, g_tree.nextSibling);
}

void KeysCopy(TIMELINE_ROW& r, int count, const int* frames, int stride) {
    r.keyCount = std::clamp(count, 0, kTimelineKeyMax);
    for (int k = 0; k < r.keyCount; ++k) r.keyFrame[k] = *(const int*)((const char*)frames + (size_t)k * (size_t)stride);
}

void ListFill(WinHandle list, int count, int current, void (*text)(int, char*)) {
    if (!list) return;
    Win_MessageSend(list, LB_RESETCONTENT, 0, 0);
    char line[400];
    for (int i = 0; i < count; ++i) {
        text(i, line);
        Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong)(intptr_t)line);
    }
    if (current >= 0 && current < count) Win_MessageSend(list, LB_SETCURSEL, (WinParam)current, 0);
}

// The list's selection when it names a motion other than the last one taken; -1 otherwise.
int ListChoice(WinHandle list, int count, int* last) {
    if (!list) return -1;
    int sel = (int)Win_MessageSend(list, LB_GETCURSEL, 0, 0);
    if (sel < 0 || sel >= kMotionListMax || sel >= count || sel == *last) return -1;
    *last = sel;
    return sel;
}

int IntField(WinHandle dialog, int id, int fallback) {
    bool ok = false;
    int v = Dlg_ItemIntGet(dialog, id, &ok, true);
    return ok ? v : fallback;
}

// ---- the 3D model's motions ----
Model3* Model3Edited() {
    Studio_CurrentUpdate();
    return Model3Edit_Model;
}

int MotionCount3D(const Model3* m) { return std::clamp(m->motionCount, 0, (int)m->motions.size()); }

void MotionPoseApply(Model3* m) {
    m->animate = 1;
    Model3_MotionFrameApply(m);
}

// Swaps motions a and b with every bone's keys for them.
void MotionSwap3D(Model3* m, int a, int b) {
    std::swap(m->motions[(size_t)a], m->motions[(size_t)b]);
    for (int i = 0; i < std::clamp(m->boneCount, 0, kModel3Bones); ++i) {
        std::vector<MODEL3_KEY_LIST>& k = m->bones[i].keysPerMotion;
        if ((int)k.size() <= std::max(a, b)) Model3_BoneMotionReserve(&m->bones[i], std::max(a, b) + 1);
        std::swap(k[(size_t)a], k[(size_t)b]);
    }
}

void MotionCopy3D(Model3* m) {
    int n = MotionCount3D(m), cur = m->motion;
    if (n >= kMotionListMax || cur < 0 || cur >= n) return;
    if ((int)m->motions.size() <= n) Model3_MotionCountSet(m, n + 1);
    else m->motionCount = n + 1;
    m->motions[(size_t)n] = m->motions[(size_t)cur];
    for (int i = 0; i < std::clamp(m->boneCount, 0, kModel3Bones); ++i) {
        MODEL3_BONE& b = m->bones[i];
        if ((int)b.keysPerMotion.size() <= n) Model3_BoneMotionReserve(&b, n + 1);
        b.keysPerMotion[(size_t)n] = b.keysPerMotion[(size_t)cur];
    }
    m->motion = n;
}

void MotionDelete3D(Model3* m) {
    int n = MotionCount3D(m), cur = m->motion;
    if (n < 2 || cur < 0 || cur >= n) return;
    for (int i = cur; i + 1 < n; ++i) MotionSwap3D(m, i, i + 1);
    m->motionCount = n - 1;
    if (m->motion >= m->motionCount) m->motion = m->motionCount - 1;
}

void Motion3DText(int i, char* out) {
    const MODEL3_MOTION& mo = Model3Edit_Model->motions[(size_t)i];
    std::snprintf(out, 400, "%2d : %2d Frame  %s", i, mo.length, mo.name);
}
}  // namespace

int Playback_Wrap(int frame, int length) {
    if (length <= 0) return 0;
    if (frame >= length) frame -= length;
    if (frame < 0 || frame >= length) frame = 0;
    return frame;
}

// ---- rows ----
void TimelineRows_AddZQA(int node) { RowsAdd(node); }
void TimelineRows_AddZQB(int node) { RowsAdd(node); }
void TimelineRows_AddZQO(int node) { RowsAdd(node); }
void TimelineRows_AddZQP(int node) { RowsAdd(node); }

void TimelineRows_ResetZQA() {
    Obj2* o = Obj2Edited();
    if (!o) return;
    LinkBuild_Obj2D();
    int parents[kNodesMax] = {};
    int n = std::clamp<int>(o->partCount, 0, kObj2Parts);
    for (int i = 0; i < n; ++i) parents[i] = o->parent[i];
    TreeFromParents(n, parents);
    g_tree.expanded = TimelineExpandedZQA, g_tree.listed = g_listedZQA;
    g_tree.name = [](int i, char* out) { std::snprintf(out, 256, "%s", i == 0 ? "親オブジェクト" : "オブジェクト"); };
    RowsBuild();
}

void TimelineRows_ResetZQB() {
    MODEL2_DATA* m = Model2Edited();
    if (!m) return;
    LinkBuild_Bone2D();
    int parents[kNodesMax] = {};
    int n = std::clamp<int>(m->boneCount, 0, kModel2Bones);
    for (int i = 0; i < n; ++i) parents[i] = m->bones[i].parent;
    TreeFromParents(n, parents);
    g_tree.expanded = TimelineExpandedZQB, g_tree.listed = g_listedZQB;
    g_tree.name = [](int i, char* out) { std::snprintf(out, 256, "%s", Model2Edited()->bones[i].name); };
    RowsBuild();
}

void TimelineRows_ResetZQO() {
    OBJ3_DATA* o = Obj3_Get(0);
    if (!o) return;
    LinkBuild_Obj3D();
    int parents[kNodesMax] = {};
    int n = std::clamp(o->partCount, 0, kObj3Parts);
    for (int i = 0; i < n; ++i) parents[i] = o->parts[i].parent, g_expandedZQO[i] = o->parts[i].expanded;
    TreeFromParents(n, parents);
    g_tree.expanded = g_expandedZQO, g_tree.listed = g_listedZQO;
    g_tree.name = [](int i, char* out) { std::snprintf(out, 256, "%s", Obj3_Get(0)->parts[i].fileName); };
    RowsBuild();
    for (int i = 0; i < n; ++i) o->parts[i].expanded = g_expandedZQO[i], o->parts[i].listed = g_listedZQO[i];
}

void TimelineRows_ResetZQP() {
    Model3* m = Model3Edited();
    if (!m) return;
    LinkBuild_Bone3D();
    int parents[kNodesMax] = {};
    int n = std::clamp(m->boneCount, 0, kModel3Bones);
    for (int i = 0; i < n; ++i) parents[i] = m->bones[i].parent, g_expandedZQP[i] = m->bones[i].expanded;
    TreeFromParents(n, parents);
    g_tree.expanded = g_expandedZQP, g_tree.listed = g_listedZQP;
    g_tree.name = [](int i, char* out) { std::snprintf(out, 256, "%s", Model3Edit_Model->bones[i].name); };
    RowsBuild();
    for (int i = 0; i < n; ++i) m->bones[i].expanded = g_expandedZQP[i], m->bones[i].listed = g_listedZQP[i];
}

// ---- keys ----
void TimelineRows_KeysZQAZQB() {
    int sub = ZQ.EditSubMode;
    for (int i = 0; i < std::min(TimelineRowCount, kTimelineRowMax); ++i) {
        TIMELINE_ROW& r = TimelineRows[i];
        if (sub == 5) {
            Obj2* o = Obj2Edited();
            if (!o || r.index < 0 || r.index >= std::min<int>(o->partCount, kObj2Parts) || !o->parts[r.index].keyTable) continue;
            if (o->motion < 0 || o->motion >= kObj2Motions) continue;
            const OBJ2_KEYLIST& list = o->parts[r.index].keyTable[o->motion];
            int n = std::min(list.count, (int)list.keys.size());
            KeysCopy(r, n, n > 0 ? &list.keys[0].frame : nullptr, (int)sizeof(OBJ2_KEY));
        } else if (sub == 11) {
            MODEL2_DATA* m = Model2Edited();
            if (!m || r.index < 0 || r.index >= std::min<int>(m->boneCount, kModel2Bones)) continue;
            if (m->motion < 0 || m->motion >= kModel2Motions) continue;
            const MODEL2_KEYLIST& list = m->bones[r.index].keyTable[m->motion];
            int n = std::min(list.count, (int)list.keys.size());
            KeysCopy(r, n, n > 0 ? &list.keys[0].frame : nullptr, (int)sizeof(MODEL2_KEY));
        }
    }
}

void TimelineRows_KeysZQOZQP() {
    int sub = ZQ.EditSubMode;
    for (int i = 0; i < std::min(TimelineRowCount, kTimelineRowMax); ++i) {
        TIMELINE_ROW& r = TimelineRows[i];
        if (sub == 13) {
            OBJ3_DATA* o = Obj3_Get(0);
            if (!o || o->motion < 0 || o->motion >= kObj3Motions) continue;
            const OBJ3_MOTION& mo = o->motions[o->motion];
            KeysCopy(r, std::min(mo.keyCount, kObj3Keys), mo.keyFrames, (int)sizeof(int));
        } else if (sub == 19) {
            Model3* m = Model3Edit_Model;
            if (!m || r.index < 0 || r.index >= std::clamp(m->boneCount, 0, kModel3Bones) || m->motion < 0) continue;
            const std::vector<MODEL3_KEY_LIST>& lists = m->bones[r.index].keysPerMotion;
            if (m->motion >= (int)lists.size()) continue;
            const MODEL3_KEY_LIST& list = lists[(size_t)m->motion];
            int n = std::min(list.keyCount, (int)list.keys.size());
            KeysCopy(r, n, n > 0 ? &list.keys[0].frame : nullptr, (int)sizeof(MODEL3_KEY));
        }
    }
}

// ---- playback ----
void Playback_StepZQA() {
    Obj2KeyRepaint = 1;
    Obj2* o = Obj2Edited();
    if (!o) return;
    int length = o->motion >= 0 && o->motion < (int)o->motions.size() ? o->motions[(size_t)o->motion].frameCount : 0;
    o->fraction += FrameStep;
    for (int k = 0; o->fraction >= 1.0f && k < kPlaybackStepsMax; ++k) {
        o->fraction -= 1.0f;
        o->frame = Playback_Wrap(o->frame + 1, length);
        Obj2_KeySearch(o->id);
    }
    if (o->fraction >= 1.0f) o->fraction = 0;
    Playing = 1;
}

void Playback_StepZQB() {
    Motion2DKeyRepaint = 1;
    MODEL2_DATA* m = Model2Edited();
    if (!m) return;
    int length = m->motion >= 0 && m->motion < kModel2Motions ? m->motions[m->motion].length : 0;
    m->fraction += FrameStep;
    for (int k = 0; m->fraction >= 1.0f && k < kPlaybackStepsMax; ++k) {
        m->fraction -= 1.0f;
        m->frame = Playback_Wrap(m->frame + 1, length);
        Model2_KeyFind(0);
    }
    if (m->fraction >= 1.0f) m->fraction = 0;
    Playing = 1;
    Motion2DWindow.refresh = 1;
}

void Playback_StepZQP() {
    Motion3DKeyRepaint = 1;
    Model3* m = Model3Edited();
    if (!m) return;
    int length = m->motion >= 0 && m->motion < MotionCount3D(m) ? m->motions[(size_t)m->motion].length : 0;
    m->frameFraction += FrameStep;
    for (int k = 0; m->frameFraction >= 1.0f && k < kPlaybackStepsMax; ++k) {
        m->frameFraction -= 1.0f;
        m->frame = Playback_Wrap(m->frame + 1, length);
        MotionPoseApply(m);
    }
    if (m->frameFraction >= 1.0f) m->frameFraction = 0;
    Playing = 1;
    Motion3DWindow.refresh = 1;
}

void Playback_StepZQO() {
    Obj3KeyRepaint = 1;
    OBJ3_DATA* o = Obj3_Get(0);
    if (!o) return;
    int length = o->motion >= 0 && o->motion < kObj3Motions ? o->motions[o->motion].length : 0;
    o->frameFraction += FrameStep;
    for (int k = 0; o->frameFraction >= 1.0f && k < kPlaybackStepsMax; ++k) {
        o->frameFraction -= 1.0f;
        o->frame = Playback_Wrap(o->frame + 1, length);
        Obj3_MotionUpdate(0);
    }
    if (o->frameFraction >= 1.0f) o->frameFraction = 0;
    Playing = 1;
}

void Playback_StepEffect() {
    Motion3DKeyRepaint = 1;
    EffectKeyRepaint = 1;
    EFFECT_DATA* e = EffectEditDataIndex >= 0 ? Effect_DataGet(EffectEditDataIndex) : nullptr;
    if (!e) return;
    // The effect plays through the first active instance of it.
    EFFECT_INSTANCE* instance = nullptr;
    for (int i = 0; i < Effect_InstanceCount() && !instance; ++i)
        if (EFFECT_INSTANCE* p = Effect_InstanceGet(i))
            if (p->active && p->effect == EffectEditDataIndex) instance = p;
    if (!instance) return;
    instance->fraction += FrameStep;
    for (int k = 0; instance->fraction >= 1.0f && k < kPlaybackStepsMax; ++k) {
        instance->fraction -= 1.0f;
        instance->frame += 1;
        // The effect starts over when it reaches its frame count.
        if (instance->frame >= e->frames || instance->frame < 0) instance->frame = 0;
        Effect_InstanceKeySearch(instance);
    }
    if (instance->fraction >= 1.0f) instance->fraction = 0;
    Playing = 1;
}

// ---- motion lists ----
void MotionList_FillZQP() {
    Model3* m = Model3Edited();
    if (!m) return;
    ListFill(MotionListBox, MotionCount3D(m), m->motion, Motion3DText);
}

void MotionList_FillZQB() {
    MODEL2_DATA* m = Model2Edited();
    if (!m) return;
    ListFill(MotionListBox, std::clamp<int>(m->motionCount, 0, kModel2Motions), m->motion, [](int i, char* out) {
        const MODEL2_MOTION& mo = Model2Edited()->motions[i];
        std::snprintf(out, 400, "%2d : 0 ～ %2d  %s", i, mo.length, mo.name);
    });
}

void MotionList_FillZQA() {
    Obj2* o = Obj2Edited();
    if (!o) return;
    ListFill(ObjMotionListBox, (int)o->motions.size(), o->motion, [](int i, char* out) {
        const OBJ2_MOTION& mo = Obj2Edited()->motions[(size_t)i];
        std::snprintf(out, 400, "%2d : %2d Frame  %s", i, mo.frameCount, mo.name);
    });
}

void MotionList_FillZQO() {
    OBJ3_DATA* o = Obj3_Get(0);
    if (!o) return;
    ListFill(ObjMotionListBox, std::clamp(o->motionCount, 0, kObj3Motions), o->motion, [](int i, char* out) {
        const OBJ3_MOTION& mo = Obj3_Get(0)->motions[i];
        std::snprintf(out, 400, "%2d : 0 ～ %2d  %s", i, mo.length, mo.name);
    });
}

WinLong MotionList3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    bool fill = ToolWindow_Message(&MotionList3DWindow, dialog, message);
    Model3* m = Model3Edited();
    char text[300];
    if (fill) {
        if (!m || m->motion < 0 || m->motion >= MotionCount3D(m)) return 0;
        const MODEL3_MOTION& mo = m->motions[(size_t)m->motion];
        Dlg_ItemTextSet(dialog, 1010, mo.name);
        Dlg_ItemIntSet(dialog, 1048, mo.length, true);
        Dlg_ItemIntSet(dialog, 1049, mo.nextMotion, true);
        Dlg_ItemCheckSet(dialog, 80, mo.loop);
        return 0;
    }
    if (message != WM_COMMAND || !m) return 0;
    int sel = ListChoice(MotionListBox, MotionCount3D(m), &g_last3D);
    if (sel >= 0) {
        m->motion = sel;
        m->frame = 0;
        m->frameFraction = 0;
        MotionList3DWindow.refresh = 1;
        Motion3DWindow.refresh = 1;
        Motion3DKeyRepaint = 1;
        MotionPoseApply(m);
        Studio_RedrawAll();
    }
    int cur = m->motion;
    if (cur < 0 || cur >= MotionCount3D(m)) return 1;
    const char* label = nullptr;
    switch (Win_LowWord(wParam)) {
    case 80: m->motions[(size_t)cur].loop = m->motions[(size_t)cur].loop ? 0 : 1; break;
    case 1054: {
        MODEL3_MOTION& mo = m->motions[(size_t)cur];
        Dlg_ItemTextGet(dialog, 1010, text, 256);
        std::snprintf(mo.name, sizeof mo.name, "%s", text);
        // A field that is not a number, a negative length or a next motion past the list is not taken.
        int length = IntField(dialog, 1048, mo.length);
        if (length >= 0) mo.length = length;
        int next = IntField(dialog, 1049, mo.nextMotion);
        if (next >= -1 && next < MotionCount3D(m)) mo.nextMotion = (int16_t)next;
        label = "決定 ( モーションリスト )";
        break;
    }
    case 1058: MotionDelete3D(m), label = "消去 ( モーションリスト )"; break;
    case 1059: MotionCopy3D(m), label = "コピー ( モーションリスト )"; break;
    case 1060:
        if (MotionCount3D(m) > 1 && cur > 0) MotionSwap3D(m, cur, cur - 1), m->motion = cur - 1;
        label = "↑ボタン ( モーションリスト )";
        break;
    case 1061:
        if (MotionCount3D(m) > 1 && cur < MotionCount3D(m) - 1) MotionSwap3D(m, cur, cur + 1), m->motion = cur + 1;
        label = "↓ボタン ( モーションリスト )";
        break;
    default: break;
    }
    if (label) {
        if (m->motion != cur) m->frame = 0, MotionPoseApply(m);
        g_last3D = m->motion;
        Model3Edit_UndoStep(label);
        MotionList_FillZQP();
        TimelineRows_ResetZQP();
        Motion3DKeyRepaint = 1;
        Studio_RedrawAll();
    }
    MotionList3DWindow.refresh = 1;
    return 1;
}

WinLong MotionList2DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    bool fill = ToolWindow_Message(&MotionList2DWindow, dialog, message);
    Studio_CurrentUpdate();
    MODEL2_DATA* m = Model2Edited();
    char text[300];
    int count = m ? std::clamp<int>(m->motionCount, 0, kModel2Motions) : 0;
    if (fill) {
        if (!m || m->motion < 0 || m->motion >= count) return 0;
        std::snprintf(text, sizeof text, "No.%3d", m->motion);
        Dlg_ItemTextSet(dialog, 1055, text);
        Dlg_ItemTextSet(dialog, 1010, m->motions[m->motion].name);
        Dlg_ItemIntSet(dialog, 1048, m->motions[m->motion].length, true);
        return 0;
    }
    if (message != WM_COMMAND || !m) return 0;
    int sel = ListChoice(MotionListBox, count, &g_last2D);
    if (sel >= 0) {
        m->motion = sel, m->frame = 0;
        MotionList2DWindow.refresh = 1;
        Motion2DKeyRepaint = 1;
        Model2_KeyFind(0);
        Studio_RedrawAll();
    }
    int id = Win_LowWord(wParam);
    if ((id == 1054 || id == 1056) && m->motion >= 0 && m->motion < count) {
        MODEL2_MOTION& mo = m->motions[m->motion];
        Dlg_ItemTextGet(dialog, 1010, text, 256);
        std::snprintf(mo.name, sizeof mo.name, "%s", text);
        int length = IntField(dialog, 1048, mo.length);
        if (length >= 0) mo.length = length;
        if (id == 1056 && count < kModel2Motions) {
            m->motionCount = count + 1;
            m->motion = count;
            m->motions[count].used = 1;
            g_last2D = count;
        }
        MotionList_FillZQB();
    }
    MotionList2DWindow.refresh = 1;
    return 1;
}

WinLong ObjMotionListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    bool fill = ToolWindow_Message(&ObjMotionListWindow, dialog, message);
    Studio_CurrentUpdate();
    Obj2* o = Obj2Edited();
    char text[300];
    int count = o ? std::min<int>((int)o->motions.size(), kObj2Motions) : 0;
    if (fill) {
        if (!o || o->motion < 0 || o->motion >= count) return 0;
        Dlg_ItemTextSet(dialog, 1010, o->motions[(size_t)o->motion].name);
        Dlg_ItemIntSet(dialog, 1048, o->motions[(size_t)o->motion].frameCount, true);
        return 0;
    }
    if (message != WM_COMMAND || !o) return 0;
    int sel = ListChoice(ObjMotionListBox, count, &g_lastObj);
    if (sel >= 0) {
        o->motion = sel, o->frame = 0;
        Obj2_AllKeyUpdate();
        Obj2KeyRepaint = 1;
        Studio_RedrawAll();
    }
    int cur = o->motion, id = Win_LowWord(wParam);
    if (cur < 0 || cur >= count) return 1;
    auto fromDialog = [&](OBJ2_MOTION& mo) {
        Dlg_ItemTextGet(dialog, 1010, text, 256);
        std::snprintf(mo.name, sizeof mo.name, "%s", text);
        int length = IntField(dialog, 1048, mo.frameCount);
        if (length >= 0) mo.frameCount = length;
    };
    // The parts' key tables hold one list per motion index; the lists move with their motions.
    auto swapKeys = [&](int a, int b) {
        std::swap(o->motions[(size_t)a], o->motions[(size_t)b]);
        for (int p = 0; p < kObj2Parts; ++p)
            if (o->parts[p].keyTable) std::swap(o->parts[p].keyTable[a], o->parts[p].keyTable[b]);
    };
    auto append = [&]() {
        if (count >= kObj2Motions) return false;
        o->motions.push_back(o->motions[(size_t)cur]);
        for (int p = 0; p < kObj2Parts; ++p)
            if (o->parts[p].keyTable) o->parts[p].keyTable[count] = o->parts[p].keyTable[cur];
        o->motion = count;
        return true;
    };
    switch (id) {
    case 1054: fromDialog(o->motions[(size_t)cur]); break;
    case 1056:
        if (append()) fromDialog(o->motions[(size_t)o->motion]);
        break;
    case 1059: append(); break;
    case 1058:
        if (count >= 2) {
            for (int i = cur; i + 1 < count; ++i) swapKeys(i, i + 1);
            o->motions.pop_back();
            if (o->motion >= count - 1) o->motion = count - 2;
        }
        break;
    case 1060:
        if (count >= 2 && cur > 0) swapKeys(cur, cur - 1), o->motion = cur - 1;
        break;
    case 1061:
        if (count >= 2 && cur < count - 1) swapKeys(cur, cur + 1), o->motion = cur + 1;
        break;
    default: break;
    }
    g_lastObj = o->motion;
    MotionList_FillZQA();
    ObjMotionListWindow.refresh = 1;
    return 1;
}

WinLong ObjMotionListDlgProc_ZQO(WinHandle dialog, unsigned message, WinParam, WinLong) {
    ToolWindow_Message(&ObjMotionListWindow, dialog, message);
    Studio_CurrentUpdate();
    OBJ3_DATA* o = Obj3_Get(0);
    if (message != WM_COMMAND || !o) return 0;
    int sel = ListChoice(ObjMotionListBox, std::clamp(o->motionCount, 0, kObj3Motions), &g_lastObj);
    if (sel >= 0) {
        o->motion = sel, o->frame = 0;
        Obj3_Update();
        Obj3KeyRepaint = 1;
        Studio_RedrawAll();
    }
    return 1;
}
