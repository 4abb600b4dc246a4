#pragma once
// Guide, text and screen tables, and the rules the tutorial, the main menu, the chat and role
// screens and the battle loading apply to them.
#include <optional>
#include <string>
#include <vector>

#include "foundation/StaticDataLoader.h"

struct _guide_info : TableRow {  // bootstrap.csv: one tutorial step
    std::string strCol1;
    int nNextStepID = 0;
    std::string strCol3;
    int nScreenID = 0;
    int nPosX = 0;
    int nPosY = 0;
    int nAnchor = 0;
    int nFinishKind = 0;
    int nCol9 = 0;
    int nSaveStep = 0;
    int nPopupScale = 0;
    int nTalkID = 0;
    int nCol13 = 0;
    std::string strMaskPicture;
    std::string strCol15;
    int nDone = 0;  // set by the screens that end the step; not read from the file
    bool IsFinalStep() const { return strMaskPicture.size() == 1; }
};
extern const TableSpec<_guide_info> kGuideTable;

struct _talk_info : TableRow {  // dialog.csv: one line of the tutorial king
    std::string strText;
};
extern const TableSpec<_talk_info> kDialogTable;

struct _game_talk : TableRow {  // talk.csv: a battle quick-chat phrase
    std::string strText;
};
extern const TableSpec<_game_talk> kGameTalkTable;

struct _chat_quick_words : TableRow {  // kuaijieyu.csv: a quick phrase of the chat popup
    std::string strText;
};
extern const TableSpec<_chat_quick_words> kQuickWordsTable;

struct _chat_key_words : TableRow {  // minganci.csv: a sensitive word (kept as a list only)
    std::string strWord;
};
extern const TableSpec<_chat_key_words> kKeyWordsTable;

struct _loading_game_description : TableRow {  // jiazai.csv: a loading tip
    std::string strDesc;
};
extern const TableSpec<_loading_game_description> kLoadingTipTable;

struct _helper_data_info : TableRow {  // help.csv: one help topic
    std::string strTitle;
    std::string strText;
};
extern const TableSpec<_helper_data_info> kHelpTable;

struct _prompt_info : TableRow {  // prompt.csv: one red-dot mark of the main menu; the key is its bit
    int nEffectID = 0;
    int nPosX = 0;
    int nPosY = 0;
    int nCol4 = 0;
};
extern const TableSpec<_prompt_info> kPromptTable;

struct _build_data_info : TableRow {  // build.csv: one main-menu popup
    std::string strCol1;
    int nOpenLevel = 0;
    int nCol3 = 0;
};
extern const TableSpec<_build_data_info> kBuildTable;

struct _share_url : TableRow {  // fenxiang.csv: share settings (row 16 is used)
    std::string strUrl;
    int nShowButton = 0;
};
extern const TableSpec<_share_url> kShareTable;

struct _Game_Resource_Data : TableRow {  // game_resource.csv: one sprite atlas of a scene
    int nSceneID = 0;
    std::string strResName;
    int nLoadFlag = 0;
};
extern const TableSpec<_Game_Resource_Data> kGameResourceTable;

struct _CreateMap_Resource_Data : TableRow {  // createmap_resource.csv
    std::string strCol1;
    int nCol2 = 0;
};
extern const TableSpec<_CreateMap_Resource_Data> kCreateMapResourceTable;

struct _upgrade_data_info : TableRow {  // upgrade.csv: looked up by its text key
    std::string strKey;
    std::string strCol2;
};
extern const TableSpec<_upgrade_data_info> kUpgradeTable;

struct _union_icon_info : TableRow {  // union_logo.csv: a union logo
    std::string strCol1;
};
extern const TableSpec<_union_icon_info> kUnionIconTable;

// ---------------------------------------------------------------- rules

struct ScreenPoint {
    float x = 0;
    float y = 0;
};

// Where a tutorial step's highlighted spot goes on a visible area of W x H at UI scale s, with the
// list widgets' scroll-button height tv; none for an anchor outside 0..5 (no highlight, no wait).
std::optional<ScreenPoint> GuideSpotPosition(const _guide_info& step, float W, float H, float s, float tv);

// True when the text holds any of the words as a plain byte sequence. An empty word matches
// nothing: a blank row must not refuse every name and chat line.
bool ContainsKeyWord(const std::vector<_chat_key_words*>& words, const std::string& text);

// Red-dot marks: bits 4 to 9 use their row's effect, the other bits effect 953.
constexpr int kDefaultPromptEffect = 953;
int PromptEffectID(const _prompt_info& mark);
// The mark's place on a main menu of W x H at UI scale s: x from the left edge (the centre for
// bit 12), y added to the top edge (the centre for bit 12).
ScreenPoint PromptPosition(const _prompt_info& mark, float W, float H, float s);

// A popup opens from its row's level; a popup without a row always opens.
bool PopupOpens(const _build_data_info* row, int roleLevel);

// Share settings: only row 16 counts.
constexpr int kShareRowID = 16;
bool ShowShareButton(const _share_url* row16);
std::string ShareLink(const _share_url* row16, const std::string& builtInLink);

// The atlases to load for a map of scene sceneId: rows in table order with the load flag set and
// that scene; from the downloaded resource folder when the map is downloaded. A name that is not a
// plain relative name (IsSafeResourceName) is skipped.
struct AtlasFiles {
    std::string plist;
    std::string png;
};
std::vector<AtlasFiles> SceneAtlases(const std::vector<_Game_Resource_Data*>& rows, int sceneId, bool downloaded,
                                     const std::string& writePath);

// upgrade.csv by its text key: the row with the highest id among those holding the key.
_upgrade_data_info* FindUpgradeByKey(const std::vector<_upgrade_data_info*>& rows, const std::string& key);
