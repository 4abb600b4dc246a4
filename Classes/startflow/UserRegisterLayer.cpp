/*
 * Builds a registration form from four text boxes and a picture that serves as its button, and
 * turns a touch on that picture into a registration packet. TouchEnded compares the two passwords,
 * starts the login connection's thread and queues a delayed action; Send then reads the boxes and
 * hands their text to MessageCommand. m_bSending spans the time between the two, so one touch
 * leads to one packet. StartGameEnd is a separate step that loads frames and tables and moves on
 * to the main menu.
 */
#include "startflow/UserRegisterLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/HostSeam.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetThreads.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/WidgetSupport.h"

using namespace eng;

// The layer carries kTag so that it can be found in the scene by number. If the layer cannot be
// made, the scene is still returned with the event layer alone.
Scene* UserRegisterLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (UserRegisterLayer* layer = create()) s->addChild(layer, 2, kTag);
    return s;
}

UserRegisterLayer* UserRegisterLayer::create() { return makeRef<UserRegisterLayer>(); }

bool UserRegisterLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    m_winSize = Director::getInstance()->getWinSize();
    m_origin = Director::getInstance()->getVisibleOrigin();
    const float W = m_winSize.width, H = m_winSize.height, ox = m_origin.x, oy = m_origin.y;
    if (Sprite* bg = Sprite::create("bkbk.png")) {
        bg->setPosition(W / 2, H / 2);
        addChild(bg, 0);
    }
    // captions, boxes and ys are parallel arrays in the order of the Box enum (kName 0 to kMail
    // 3). Moving a row in one of them alone would pair a caption with the wrong box or make Send
    // read the wrong field.
    const char* captions[] = {"  名字:", "  密码:", "确认密码:", "电子邮件:"};
    const struct {
        const char *background, *placeholder, *font;
        float fontSize;
        int maxLength;
        bool password;
    } boxes[] = {
        {"green_edit.png", "Name:", "", 25, 8, false},
        {"orange_edit.png", "Password:", "fonts/American Typewriter.ttf", 30, 6, true},
        {"orange_edit.png", "Conform Password:", "fonts/American Typewriter.ttf", 30, 6, true},
        {"yellow_edit.png", "Email:", "fonts/American Typewriter.ttf", 30, 0, false},
    };
    // Offsets from the middle of the window: at a height of 640 with no origin offset the rows lie
    // at 520, 420, 320 and 220.
    const float ys[] = {200, 100, 0, -100};
    for (int i = 0; i < 4; ++i) {
        if ((m_captions[i] = Label::createWithSystemFont(captions[i], "", 40))) {
            m_captions[i]->setAnchorPoint(Vec2(0, 0.5f));
            m_captions[i]->setPosition(W / 2 + ox - 250, H / 2 + oy + ys[i]);
            addChild(m_captions[i], 1);
        }
        EditBox* box = EditBox::create(Size(400, 80), Sprite::create(boxes[i].background));
        // The slot in m_boxes stays null for a box that could not be made, and the readers below
        // take it as empty text.
        if (!box) continue;
        box->setPosition(W / 2 + ox + 100, H / 2 + oy + ys[i]);
        box->setFont(boxes[i].font, boxes[i].fontSize);
        box->setPlaceHolder(boxes[i].placeholder);
        // A length of 0, as for the mail box, means that no limit is set.
        if (boxes[i].maxLength > 0) box->setMaxLength(boxes[i].maxLength);
        if (boxes[i].password) box->setInputFlag(EditBox::InputFlag::Password);
        box->setInputMode(i == kName ? EditBox::InputMode::Any : EditBox::InputMode::SingleLine);
        addChild(box, 1);
        m_boxes[i] = box;
    }
    if ((m_pStart = Sprite::create("login.png"))) {
        m_pStart->setPosition(W / 2, H / 2 - 250);
        m_pStart->setVisible(false);
        addChild(m_pStart, 2);
        // The picture appears after 3 s and then turns for 5 s from 270 by 90 degrees, so it faces
        // the player at about 8 s.
        m_pStart->runAction(Sequence::create(DelayTime::create(3.0f), Show::create(),
                                             OrbitCamera::create(5.0f, 1, 0, 270, 90, 0, 0)));
    }
    return true;
}

void UserRegisterLayer::onExit() {
    unscheduleUpdate();
    // The children go before the cache purge, since pictures they still hold would count as in
    // use.
    removeAllChildren();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// The second password must match before anything is sent, and the second's wait runs on the
// frame clock, so the screen keeps drawing meanwhile.
void UserRegisterLayer::TouchEnded(Touch* t) {
    // The bounding box is in this layer's coordinates, so the touch is converted to them first.
    // Without a start picture, or during the wait for Send, the touch is dropped.
    if (!m_pStart || m_bSending || !m_pStart->getBoundingBox().containsPoint(convertTouchToNodeSpace(t))) return;
    auto text = [this](int i) { return m_boxes[i] ? m_boxes[i]->getText() : std::string(); };
    if (text(kPassword) != text(kPasswordAgain)) {
        messageBox(GetLanguageValue("PasswordsDoNotMatch"), "");
        return;
    }
    // A failed start returns before m_bSending is set, so the player can touch again.
    if (CreateLoginMessageThread() != 0) {
        EventLayer::ShowMessageDialog(GetLanguageValue("ConnectionFailed"));
        return;
    }
    m_bSending = true;
    runAction(Sequence::create(DelayTime::create(kSendDelay), CallFunc::create([this] { Send(); })));
}

void UserRegisterLayer::Send() {
    // Cleared before the packet is made, so that a later touch can begin a new attempt.
    m_bSending = false;
    auto text = [this](int i) { return m_boxes[i] ? m_boxes[i]->getText() : std::string(); };
    Singleton<MessageCommand>::instance()->ProcessUserRegisterPacket(text(kName), text(kPassword), text(kMail));
}

// The frames and tables are loaded before the loading screen for the main menu is built. If that
// scene cannot be made, this screen stays.
void UserRegisterLayer::StartGameEnd(Node*) {
    auto* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("data/res/resources/IronquilResourcesData.plist");
    frames->addSpriteFramesWithFile("data/res/resources/IronquilResourcesbk.plist");
    Singleton<TablesManager>::instance()->LoadTables();
    if (Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu)) Director::getInstance()->replaceScene(next);
}
