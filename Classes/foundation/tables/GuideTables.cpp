/*
 * Binds column numbers of the guide, text and screen csv files to the fields of their row structs,
 * and answers the screens' questions from the loaded rows. The table specs are built once during
 * static initialisation, so initialisers in other source files must not rely on them. The
 * functions after them keep no state: each works from the rows, sizes and ids passed in. Those
 * taking row pointers accept null, which is skipped in a list and replaced by a default for a
 * single row.
 */
#include "foundation/tables/GuideTables.h"

#include "foundation/ResourcePath.h"

// Column 14 has a second role: a text of exactly one character there makes IsFinalStep() true, so
// shortening a value to one character ends the tutorial at that step.
const TableSpec<_guide_info> kGuideTable = [] {
    using R = _guide_info;
    return TableSpec<R>{"bootstrap.csv", "LoadGuideDataDataTables",
    {TextCol(1, &R::strCol1), IntCol(2, &R::nNextStepID), TextCol(3, &R::strCol3),
     IntCol(4, &R::nScreenID), IntCol(5, &R::nPosX), IntCol(6, &R::nPosY),
     IntCol(7, &R::nAnchor), IntCol(8, &R::nFinishKind), IntCol(9, &R::nCol9),
     IntCol(10, &R::nSaveStep), IntCol(11, &R::nPopupScale), IntCol(12, &R::nTalkID),
     IntCol(13, &R::nCol13), TextCol(14, &R::strMaskPicture), TextCol(15, &R::strCol15)}};
}();

const TableSpec<_talk_info> kDialogTable = [] {
    using R = _talk_info;
    return TableSpec<R>{"dialog.csv", "LoadTalkDataInfo",
    {TextCol(1, &R::strText)}};
}();

const TableSpec<_game_talk> kGameTalkTable = [] {
    using R = _game_talk;
    return TableSpec<R>{"talk.csv", "LoadGameTalkTables",
    {TextCol(1, &R::strText)}};
}();

const TableSpec<_chat_quick_words> kQuickWordsTable = [] {
    using R = _chat_quick_words;
    return TableSpec<R>{"kuaijieyu.csv", "LoadChatQuickWordsInfo",
    {TextCol(1, &R::strText)}};
}();

const TableSpec<_chat_key_words> kKeyWordsTable = [] {
    using R = _chat_key_words;
    // ContainsKeyWord scans a vector of rows, so the list is the form this table has to keep.
    return TableSpec<R>{"minganci.csv", "LoadKeyWordsInfo",
    {TextCol(1, &R::strWord)},
    nullptr, nullptr, /*inMap=*/false, /*inList=*/true};
}();

const TableSpec<_loading_game_description> kLoadingTipTable = [] {
    using R = _loading_game_description;
    return TableSpec<R>{"jiazai.csv", "LoadGameLoadingDescTables",
    {TextCol(1, &R::strDesc)}};
}();

const TableSpec<_helper_data_info> kHelpTable = [] {
    using R = _helper_data_info;
    return TableSpec<R>{"help.csv", "LoadHelperDataTables",
    {TextCol(1, &R::strTitle), TextCol(2, &R::strText)}};
}();

const TableSpec<_prompt_info> kPromptTable = [] {
    using R = _prompt_info;
    return TableSpec<R>{"prompt.csv", "LoadPromptInfoTables",
    {IntCol(1, &R::nEffectID), IntCol(2, &R::nPosX), IntCol(3, &R::nPosY),
     IntCol(4, &R::nCol4)}};
}();

const TableSpec<_build_data_info> kBuildTable = [] {
    using R = _build_data_info;
    return TableSpec<R>{"build.csv", "LoadBuildDataInfoTables",
    {TextCol(1, &R::strCol1), IntCol(2, &R::nOpenLevel), IntCol(3, &R::nCol3)},
    nullptr, nullptr, /*inMap=*/true, /*inList=*/false};
}();

const TableSpec<_share_url> kShareTable = [] {
    using R = _share_url;
    return TableSpec<R>{"fenxiang.csv", "LoadShareUrlInfo",
    {TextCol(1, &R::strUrl), IntCol(2, &R::nShowButton)},
    nullptr, nullptr, /*inMap=*/true, /*inList=*/false};
}();

const TableSpec<_Game_Resource_Data> kGameResourceTable = [] {
    using R = _Game_Resource_Data;
    return TableSpec<R>{"game_resource.csv", "LoadGameResourceTable",
    {IntCol(1, &R::nSceneID), TextCol(2, &R::strResName), IntCol(3, &R::nLoadFlag)}};
}();

const TableSpec<_CreateMap_Resource_Data> kCreateMapResourceTable = [] {
    using R = _CreateMap_Resource_Data;
    return TableSpec<R>{"createmap_resource.csv", "LoadCreateMapResourceTable",
    {TextCol(1, &R::strCol1), IntCol(2, &R::nCol2)}};
}();

const TableSpec<_upgrade_data_info> kUpgradeTable = [] {
    using R = _upgrade_data_info;
    return TableSpec<R>{"upgrade.csv", "LoadUpgradeDataInfo",
    {TextCol(1, &R::strKey), TextCol(2, &R::strCol2)}};
}();

const TableSpec<_union_icon_info> kUnionIconTable = [] {
    using R = _union_icon_info;
    return TableSpec<R>{"union_logo.csv", "LoadUnionIconTable",
    {TextCol(1, &R::strCol1)}};
}();

std::optional<ScreenPoint> GuideSpotPosition(const _guide_info& g, float W, float H, float s, float tv) {
    // Only the offsets are scaled, not W and H. With s = 0.5 an nPosX of 100 gives 50, or 55 when
    // nPopupScale is set.
    const float k = s * (g.nPopupScale != 0 ? 1.1f : 1.0f);
    const float x = static_cast<float>(g.nPosX) * k;
    const float y = static_cast<float>(g.nPosY) * k;
    // Finish kind 2 moves the spot down by the scroll-button height. That height takes s alone,
    // without the extra 1.1 of the popup scale.
    const float d = g.nFinishKind == 2 ? tv * s : 0.0f;
    // The anchors are 0 centre, 1 bottom left, 2 bottom right, 3 top left, 4 top right and 5
    // middle of the right edge; y grows upwards. On 960 x 640 with scale 1, anchor 4 and offsets
    // (-100, -50) give (860, 590).
    switch (g.nAnchor) {
        case 0: return ScreenPoint{W / 2 + x, H / 2 + y - d};
        case 1: return ScreenPoint{x, y - d};
        case 2: return ScreenPoint{W + x, y - d};
        case 3: return ScreenPoint{x, H + y - d};
        case 4: return ScreenPoint{W + x, H + y - d};
        case 5: return ScreenPoint{W + x, H / 2 + y - d};
        default: return std::nullopt;
    }
}

bool ContainsKeyWord(const std::vector<_chat_key_words*>& words, const std::string& text) {
    // The search is case-sensitive and also hits inside longer words: "art" is found in "party".
    for (const _chat_key_words* w : words)
        if (w && !w->strWord.empty() && text.find(w->strWord) != std::string::npos) return true;
    return false;
}

int PromptEffectID(const _prompt_info& m) {
    // Outside bits 4 to 9 the row's own effect id is ignored, even when it is filled in.
    return m.nID >= 4 && m.nID <= 9 ? m.nEffectID : kDefaultPromptEffect;
}

ScreenPoint PromptPosition(const _prompt_info& m, float W, float H, float s) {
    const float x = static_cast<float>(m.nPosX) * s;
    const float y = static_cast<float>(m.nPosY) * s;
    // Other marks hang from the top left corner, so a visible one needs a negative nPosY: -80 at
    // scale 0.5 with H = 640 gives y = 600.
    if (m.nID == 12) return {W / 2 + x, H / 2 + y};
    return {x, H + y};
}

bool PopupOpens(const _build_data_info* row, int roleLevel) { return !row || roleLevel >= row->nOpenLevel; }

// Exactly 1 shows the button; any other value hides it, as does a missing row.
bool ShowShareButton(const _share_url* row16) { return row16 && row16->nShowButton == 1; }

std::string ShareLink(const _share_url* row16, const std::string& builtInLink) {
    return row16 && !row16->strUrl.empty() ? row16->strUrl : builtInLink;
}

std::vector<AtlasFiles> SceneAtlases(const std::vector<_Game_Resource_Data*>& rows, int sceneId, bool downloaded,
                                     const std::string& writePath) {
    const std::string folder = downloaded ? writePath + "/data/res/resources/" : "data/res/resources/";
    std::vector<AtlasFiles> out;
    // Each accepted row yields two paths with one stem: "map1" becomes map1.plist and map1.png in
    // the chosen folder.
    for (const _Game_Resource_Data* r : rows)
        // The names come from downloadable tables: one that leaves the folder is skipped.
        if (r && r->nLoadFlag != 0 && r->nSceneID == sceneId && IsSafeResourceName(r->strResName))
            out.push_back({folder + r->strResName + ".plist", folder + r->strResName + ".png"});
    return out;
}

_upgrade_data_info* FindUpgradeByKey(const std::vector<_upgrade_data_info*>& rows, const std::string& key) {
    // Walking from the back returns the last match, which is the highest id only while rows are in
    // ascending id order. With the key in rows 3 and 7, row 7 wins.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it && (*it)->strKey == key) return *it;
    return nullptr;
}
