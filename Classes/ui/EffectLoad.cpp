/*
 * Turns an overlay row into the list of picture paths that its effects will open. AddEffectPhoto
 * walks the slots, looks up each effect row and appends to vecPhotoPath, from which GetFilePath
 * hands out one path per index. The names built here have to match those EffectSprite::RunEffect
 * opens, so a change to either side needs the same change in the other.
 */
#include "ui/EffectLoad.h"

#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

void EffectLoad::AddEffectPhoto(int overlayId) {
    TablesManager* tm = Singleton<TablesManager>::instance();
    _overlay_effect_data_Info* overlay = tm->GetMapOverlayEffectDataInfo(overlayId);
    if (!overlay) return;
    for (const _overlay_effect_data& slot : overlay->slot) {
        if (slot.nEffectID == 0) continue;
        _effect_data_Info* row = tm->GetMapEffectDataInfo(slot.nEffectID);
        if (!row) continue;
        const std::string& pic = row->strPicture;
        auto add = [this](const std::string& name) { vecPhotoPath.push_back(GetGameEffectSpritePath(name.c_str())); };
        auto frames = [&](const char* infix) {
            // Frames count from 0, so nFrameCount 3 appends numbers 0, 1 and 2.
            for (int i = 0; i < row->nFrameCount; ++i) add(pic + infix + std::to_string(i) + ".png");
        };
        // Kind 1 is a particle effect, so it matches no branch and lists no picture.
        int kind = row->nEffectKind;
        if (kind == 2) {
            add(pic + ".png");
            if (row->nDirectionMode == 0 || row->nDirectionMode == 1) {
                frames("_");
            } else if (row->nDirectionMode == 2) {
                frames("_left_");
                frames("_up_");
                frames("_down_");
            }
        } else if (kind == 11) {
            add(pic + ".png");
            if (row->nDirectionMode == 2) {
                // the right facing turns the left picture, so it is listed for both
                for (const char* suffix : {"_left.png", "_left.png", "_up.png", "_down.png"}) add(pic + suffix);
            }
        } else if ((kind >= 3 && kind <= 10) || (kind >= 12 && kind <= 19)) {
            add(pic + ".png");
        }
    }
}

std::string EffectLoad::GetFilePath(int index) const {
    if (index < 0 || index >= GetFileCount()) return {};
    return vecPhotoPath[size_t(index)];
}
