/*
 * Drives a menu through the event dispatcher the way a finger would and reads the outcome from a
 * shared log. The fixture puts one 40 by 20 item at the window centre; its callback writes to the
 * log, and an optional listener below the menu writes there when a touch gets past it. Tests then
 * compare the whole log, so an extra or repeated call fails as surely as a lost one. Later tests
 * move the menu about during a touch, line its items up and build items from picture files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// The log comes from SceneFixture; the raw pointers here own nothing, so a test that takes the
// menu off its parent must retain it if it wants to use it afterwards.
class MenuTest : public SceneFixture {
public:
    EventDispatcher& d() { return *director()->getEventDispatcher(); }
    void SetUp() override {
        SceneFixture::SetUp();
        menu = Menu::create();
        normal = box(40, 20);
        pressed = box(40, 20);
        // The lambda reads the item member when it fires, not when it is made, so it may be built
        // before create has returned the item.
        item = MenuItemSprite::create(normal, pressed, [this](Node* sender) {
            log.push_back(sender == item ? "fired" : "fired by someone else");
        });
        menu->addChild(item);  // centred on the menu's position, the window centre
        // Order 1 puts the menu above the listener node, which listenBelow adds at 0, so the menu
        // is asked first.
        scene->addChild(menu, 1);
    }
    // Something below the menu that says when a touch reaches it.
    void listenBelow(Node* parent) {
        // Order 0 under the same parent as the menu keeps this node beneath it.
        Node* n = Node::create();
        parent->addChild(n, 0);
        auto* l = TouchListener::create();
        l->onTouchBegan = [this](Touch*) {
            log.push_back("below");
            // Refusing the touch means this listener gets no moves or end for it, so one touch
            // adds at most one "below".
            return false;
        };
        n->addEventListener(l);
    }
    Menu* menu = nullptr;
    MenuItemSprite* item = nullptr;
    Node *normal = nullptr, *pressed = nullptr;
};

// The item covers x 548 to 588 and y 310 to 330 around (568, 320). kEdge is one unit inside its
// top right corner, and kOutside is 12 units past its right side.
constexpr Vec2 kInside{568, 320}, kEdge{587, 329}, kOutside{600, 320};

TEST_F(MenuTest, ItemFiresOnlyWhenTheTouchEndsOnIt) {
    // The first point of a path is where the touch begins and the last where it ends; points
    // between them are moves. A path needs at least two points.
    struct Case { const char* name; std::vector<Vec2> path; std::vector<std::string> expected; };
    const Case cases[] = {
        {"tap", {kInside, kInside}, {"fired"}},
        {"tap near the edge", {kEdge, kEdge}, {"fired"}},
        {"slide off", {kInside, kOutside, kOutside}, {}},
        {"off and back", {kInside, kOutside, kEdge, kInside}, {"fired"}},
        {"end elsewhere without a move", {kInside, kOutside}, {}},
        {"begin outside", {kOutside, kInside}, {"below"}},
    };
    listenBelow(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        d().touchBegan(1, c.path.front());
        // Testing i + 1 against the size leaves the last point for touchEnded. A two-point path
        // sends no move, so "end elsewhere without a move" shows that the end position itself is
        // tested.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) d().touchMoved(1, c.path[i]);
        d().touchEnded(1, c.path.back());
        EXPECT_EQ(log, c.expected);
        // Whatever the path, the item must be left unselected, or the next case would start from a
        // stale press.
        EXPECT_FALSE(item->isSelected());
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
    }
}

TEST_F(MenuTest, SelectedPictureWhilePressed) {
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    d().touchBegan(1, kInside);
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    // Sliding off brings the normal picture back while the touch is still held, before it ends or
    // is cancelled.
    d().touchMoved(1, kOutside);
    EXPECT_TRUE(normal->isVisible());
    d().touchCancelled(1, kOutside);
    EXPECT_FALSE(item->isSelected());
    // A cancelled touch must not fire the callback.
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTest, HiddenMenuRefusesWhileHiddenNodeListenerIsAsked) {
    Node* panel = Node::create();
    scene->addChild(panel, 2);
    // The scene may hold the last reference, so this one keeps the menu alive between its two
    // parents; it is given back once the panel holds the menu.
    menu->retain();
    menu->removeFromParent();
    panel->addChild(menu, 1);
    menu->release();
    listenBelow(panel);
    // Hiding the parent is enough for the menu to refuse, though its own visible flag is
    // untouched. The plain listener under the same hidden panel is still asked.
    panel->setVisible(false);
    d().touchBegan(1, kInside);
    d().touchEnded(1, kInside);
    EXPECT_EQ(log, (std::vector<std::string>{"below"}));
    panel->setVisible(true);
    log.clear();
    d().touchBegan(1, kInside);
    d().touchEnded(1, kInside);
    EXPECT_EQ(log, (std::vector<std::string>{"fired"}));  // the menu swallows it
}

TEST_F(MenuTest, DisabledMenuOrItemLetsTheTouchPass) {
    listenBelow(scene);
    menu->setEnabled(false);
    d().touchBegan(1, kInside);
    d().touchEnded(1, kInside);
    menu->setEnabled(true);
    // The menu is enabled again first, so this second touch is refused because of the item alone.
    // Together the two touches give one "below" apiece.
    item->setEnabled(false);
    d().touchBegan(2, kInside);
    d().touchEnded(2, kInside);
    EXPECT_EQ(log, (std::vector<std::string>{"below", "below"}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    // The callback removes the menu that holds the item now firing, then still uses its own
    // capture to write the log. Menu, item and callback must therefore outlive the removal until
    // the touch has been dealt with.
    item->setCallback([this](Node*) {
        menu->removeFromParent();
        log.push_back("removed");
    });
    d().touchBegan(1, kInside);
    d().touchEnded(1, kInside);
    // One frame lets pending releases happen, so a late use of the removed menu would show up
    // here.
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(MenuTest, MenuTakenOffTheSceneWhilePressedWorksWhenBack) {
    menu->retain();
    d().touchBegan(1, kInside);
    // Without cleanup the menu keeps its listener, so it can work again once it is put back.
    menu->removeFromParentAndCleanup(false);  // its touch's end never reaches it
    d().touchEnded(1, kInside);
    // Since the end went elsewhere, leaving the scene must itself have dropped the selection.
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    scene->addChild(menu, 1);
    menu->release();
    // A menu that still believed it was tracking touch 1 would refuse this one.
    d().touchBegan(2, kInside);
    d().touchEnded(2, kInside);
    EXPECT_EQ(log, (std::vector<std::string>{"fired"}));
}

TEST_F(MenuTest, AlignItemsAroundTheMenuPosition) {
    auto* second = MenuItemSprite::create(box(60, 10), nullptr, nullptr);
    menu->addChild(second);
    // The row is 40 + 10 + 60 = 110 wide and runs from -55 to 55. The first centre is -55 + 20 =
    // -35, the second -55 + 40 + 10 + 30 = 25.
    menu->alignItemsHorizontallyWithPadding(10);
    EXPECT_EQ(item->getPosition(), (Vec2{-35, 0}));
    EXPECT_EQ(second->getPosition(), (Vec2{25, 0}));
    // The column is 20 + 4 + 10 = 34 high, filled from the top at 17. The first centre is 17 - 10
    // = 7, the second 17 - 20 - 4 - 5 = -12.
    menu->alignItemsVerticallyWithPadding(4);
    EXPECT_EQ(item->getPosition(), (Vec2{0, 7}));
    EXPECT_EQ(second->getPosition(), (Vec2{0, -12}));
}

// An 8×6 opaque red PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x08, 0x06, 0x00, 0x00, 0x00, 0xfe, 0x05, 0xdf,
    0xfb, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x1f, 0x66, 0x18, 0x0a, 0x0a, 0x00, 0xfd, 0xc2, 0x5f, 0xa1, 0x9f, 0x7a, 0x39, 0xa8, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(MenuTest, ImageItemNeedsItsNormalPicture) {
    // The process id in the folder name keeps test runs going on at the same time apart.
    auto dir = std::filesystem::temp_directory_path() / ("tb_menu_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "button.png").string(), missing = (dir / "none.png").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // an item reads the file.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);

    EXPECT_EQ(MenuItemImage::create(missing, png, nullptr), nullptr);
    // A missing selected picture is tolerated: the item is made without one and takes its size
    // from the normal picture.
    MenuItemImage* plain = MenuItemImage::create(png, missing, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getContentSize(), (Size{8, 6}));
    EXPECT_EQ(plain->getSelectedImage(), nullptr);
    MenuItemImage* both = MenuItemImage::create(png, png, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both->getSelectedImage(), nullptr);
    both->selected();
    EXPECT_TRUE(both->getSelectedImage()->isVisible());
    EXPECT_FALSE(both->getNormalImage()->isVisible());
    // Items hold their textures, so the director is reset before the cache is asked to drop what
    // is unused.
    director()->reset();
    TextureCache::getInstance()->removeUnusedTextures();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace eng::test
