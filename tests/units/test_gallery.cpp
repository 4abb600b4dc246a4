// A gallery of the packaged art as the engine draws it, one screenshot per category, written to
// build/gallery/ for a look: units in every facing for both sides, blocks, shots and effects,
// the HUD, digits, buttons and panels, icons and portraits.
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {

class GalleryTest : public UnitsTest {
protected:
    void SetUp() override {
        UnitsTest::SetUp();
        eng::FileUtils::getInstance()->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    }
    void TearDown() override {
        for (TankSprite* u : units_) layer->release_sprite(u);
        units_.clear();
        UnitsTest::TearDown();
    }
    // A backdrop: the first field's ground, or a plain colour.
    void backdrop(eng::Size size, bool ground) {
        director()->setWinSize(size);
        scene->addChild(eng::LayerColor::create({46, 52, 60, 255}), -2);
        if (!ground) return;
        if (eng::Sprite* floor = eng::Sprite::create("data/res/background/scene_tile_1.png")) {
            floor->setAnchorPoint({0, 0});
            scene->addChild(floor, -1);
        }
    }
    eng::Sprite* put(const std::string& path, float x, float y, float scale = 1) {
        eng::Sprite* s = eng::Sprite::create(path);
        EXPECT_NE(s, nullptr) << path;
        if (!s) return nullptr;
        s->setPosition(x, y);
        s->setScale(scale);
        layer->addChild(s);
        return s;
    }
    // A row of pictures from left to right, each in a cell of `step` pixels.
    void row(const std::vector<std::string>& paths, float y, float step, float scale = 1, float x0 = 0) {
        float x = x0 + step / 2;
        for (const std::string& p : paths) {
            put(p, x, y, scale);
            x += step;
        }
    }
    void shoot(const std::string& name) {
        frames(2);
        fs::path png = fs::path(TB_BINARY_DIR) / "gallery" / (name + ".png");
        fs::create_directories(png.parent_path());
        fs::remove(png);
        auto backend = eng::createHeadlessBackend();
        ASSERT_TRUE(backend->open(name, director()->getWinSize()));
        director()->setBackend(backend.get());
        bool saved = director()->saveScreenshot(png.string());
        director()->setBackend(nullptr);
        ASSERT_TRUE(saved) << png;
        EXPECT_GT(fs::file_size(png), 1000u) << png;
    }
    std::vector<TankSprite*> units_;
};

std::vector<std::string> numbered(const std::string& prefix, const std::vector<std::string>& names,
                                  const std::string& suffix = ".png") {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(prefix + n + suffix);
    return out;
}

}  // namespace

TEST_F(GalleryTest, Units) {
    backdrop({1180, 760}, true);
    // rows: heroes, monsters, bosses; columns: four facings on the blue side, then on the red side
    const int ids[] = {100001, 100003, 200001, 200002, 300002, 300007};
    const int facings[4] = {2, 3, 4, 5};
    float y = 700;
    for (int id : ids) {
        bool boss = id >= 300000;
        for (int side = 0; side < 2; ++side)
            for (int f = 0; f < 4; ++f) {
                TankSprite* u = TankSprite::initHeroType(id);
                ASSERT_NE(u, nullptr) << id;
                units_.push_back(u);
                layer->addChild(u);
                u->SetTankSpriteCached(false);
                u->ShowTankRotation(facings[f]);
                u->AddHeroColorFlag(side);
                u->setPosition(80 + (side * 4 + f) * 140, y);
            }
        y -= boss ? 150 : 100;
    }
    shoot("units");
}

TEST_F(GalleryTest, Blocks) {
    backdrop({1180, 520}, true);
    int i = 0;
    for (int n = 0; _pyItemInfo* rec = tables()->GetVecPyItemInfo(n); ++n) {
        BlockSprite* b = BlockSprite::initBlockType(rec->nID, rec->strFrameName.c_str(), 0);
        ASSERT_NE(b, nullptr) << rec->nID;
        layer->addChild(b);
        b->setPosition(20 + (i % 10) * 114, 300 - (i / 10) * 210);
        ++i;
    }
    shoot("blocks");
}

TEST_F(GalleryTest, ShotsAndEffects) {
    backdrop({1180, 640}, true);
    const std::string fx = "data/res/gameEffect/";
    row(numbered(fx + "bullet_", {"gun", "cannon", "laser", "fire", "ice", "mine", "monster", "boss", "boss_mine"}), 590, 120);
    row(numbered(fx, {"shot_item_100", "shot_item_101", "shot_skill_1100", "shot_skill_1101", "effect_weapon_1_fly_0",
                      "effect_weapon_1_fly_1", "effect_weapon_1_fly"}), 520, 120);
    // frames 0, 1 and the last of a few animations, side by side: they differ as the animation plays
    float y = 420;
    for (const char* anim : {"effect_weapon_1_boom", "effect_skill_1100_hit", "effect_skill_1100_cast", "effect_hero_die"}) {
        std::vector<std::string> frames;
        for (const char* f : {"_0", "_1", ""}) frames.push_back(fx + anim + f + ".png");
        row(frames, y, 140, 1, 0);
        y -= 120;
    }
    row({fx + "effect_flag_blue.png", fx + "effect_flag_red.png", fx + "effect_flag_monster.png", fx + "effect_sheep_left.png",
         fx + "effect_sheep_down.png"},
        560, 110, 1, 600);
    shoot("shots_effects");
}

TEST_F(GalleryTest, Hud) {
    backdrop({1136, 640}, true);
    put("comm/JoyStick/joystick.png", 150, 150);
    put("comm/JoyStick/Joystick_button.png", 180, 170);
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("data/res/resources/IronquilResourcesData.plist"));
    auto frame = [&](const char* name, float x, float y) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(s, nullptr) << name;
        s->setPosition(x, y);
        layer->addChild(s);
    };
    frame("button_attackButton.png", 1000, 130);
    frame("skill_ButtonBk.png", 860, 90);
    frame("skill_cd.png", 860, 90);
    frame("item_button_bk.png", 880, 230);
    frame("radar_background.png", 1030, 540);
    frame("radar_scanning.png", 1030, 540);
    frame("radar_bluepoint.png", 1000, 560);
    frame("radar_redpoint.png", 1060, 520);
    put("data/res/button/button_item_100.png", 760, 200);
    put("data/res/button/button_skill_1100.png", 740, 80);
    for (int i = 0; i < 3; ++i) {
        put("comm/blood/hero_biood_frame.png", 120, 600 - 24 * i);
        put(i == 0 ? "comm/blood/hero_biood_blue.png" : i == 1 ? "comm/blood/hero_biood_red.png" : "comm/blood/hero_biood_light.png",
            120, 600 - 24 * i);
    }
    for (int i = 1; i <= 5; ++i) frame(("blood_value_" + std::to_string(i) + ".png").c_str(), 320 + 90 * (i - 1), 600);
    shoot("hud");
}

TEST_F(GalleryTest, Digits) {
    backdrop({900, 400}, false);
    const std::vector<std::string> d = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    float y = 350;
    for (const char* set : {"comm/battle/", "comm/number/", "comm/lilian_number/"}) {
        std::vector<std::string> pics = numbered(set, d);
        pics.push_back(std::string(set) + "numbk.png");
        row(pics, y, 40, 1.5f);
        y -= 70;
    }
    put("comm/battle/split.png", 500, 350, 1.5f);
    row(numbered("data/res/gameEffect/effect_digital_", {"three", "two", "one"}), 90, 150, 1, 0);
    shoot("digits");
}

TEST_F(GalleryTest, ButtonsAndPanels) {
    backdrop({1136, 640}, false);
    put("SandUI/sandbox_dialog.png", 300, 420);
    put("SandUI/sandbox_service_close.png", 460, 540, 0.6f);
    put("comm/chat/chat_dialog.png", 820, 470);
    row({"comm/button_ok.png", "SandUI/tip_box_close.png", "comm/pvp/pvp_button_play.png", "comm/pvp/pvp_button_cancel.png",
         "SandUI/sandbox_button_left.png", "SandUI/sandbox_button_right.png", "SandUIMore/set_button.png", "comm/chat/chat_btn.png"},
        150, 140);
    shoot("buttons_panels");
}

TEST_F(GalleryTest, IconsAndPortraits) {
    backdrop({1136, 640}, false);
    row(numbered("data/res/icon/icon_item_", {"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"}), 570, 110);
    row(numbered("data/res/icon/icon_skill_", {"1100", "1101", "1102", "1103", "1104", "1105", "1106", "1107"}), 450, 110);
    row(numbered("data/res/button/button_weapon_", {"1", "2", "3", "4", "5", "6", "10", "11", "12"}), 330, 110);
    row(numbered("SandUI/portrait_", {"zuzu", "tavita", "nik", "momo", "lulu", "kaka"}), 190, 130);
    row(numbered("comm/hero_head/hero_head_", {"slime", "bat", "robot", "worm", "fish", "santa"}), 70, 130);
    shoot("icons_portraits");
}
