#pragma once
// The town with this folder's popups registered for real over the stand-ins, a clock the test
// sets, the frames of a request read back, and taps placed on a popup's buttons.
#include <cstring>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "lobby/CreateRoomLayer.h"
#include "net/Frame.h"
#include "screens/ScreenPopups.h"
#include "startflow/mainmenu_fixture.h"
#include "ui/ButtonSprite.h"

namespace screentest {

// One request as it left for the game server.
struct SentFrame {
    uint32_t id = 0;
    uint32_t roomWord = 0;
    std::string body;
};

class TownPopupTest : public mmtest::MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        RegisterScreenPopups();
        setNow(1'000'000);
    }
    void TearDown() override {
        eng::platform::setClock(nullptr);
        CreateRoomLayer::ClearPopups();
        MainMenuTest::TearDown();
    }
    static void setNow(time_t seconds) {
        eng::platform::setClock([seconds] { return int64_t(seconds) * 1'000'000; });
    }
    // Every request queued since the last call, heartbeats aside, with its header.
    static std::vector<SentFrame> frames_sent() {
        std::vector<SentFrame> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            if (m->body.size() >= size_t(frame::kHeaderSize)) {
                const auto* p = reinterpret_cast<const unsigned char*>(m->body.data());
                SentFrame f{frame::GetWord(p), frame::GetWord(p + 8), m->body.substr(frame::kHeaderSize)};
                if (f.id != 100) out.push_back(f);
            }
            delete m;
        }
        return out;
    }
    // Opens a town popup and lets it settle at its rest scale.
    template <class T>
    T* openPopup(int id) {
        host()->ShowDialogLayer(id);
        frames(20);
        return dynamic_cast<T*>(host()->GetPopupLayer(id));
    }
    static void tapNode(const eng::Node* n) { tap(centre(n)); }
    template <class Popup>
    static void tapButton(Popup* popup, int id) {
        for (ButtonSprite* b : popup->GetButtons())
            if (b->nButtonID == id) {
                tapNode(b);
                return;
            }
        ADD_FAILURE() << "no button " << id;
    }
    // Puts a friend into a slot of the player's record.
    static void setFriend(int slot, uint64_t id, const char* name, int sex) {
        _PlayerFriendInfo& f = CPlayerData.friends[slot];
        f.nPlayerID = id;
        std::strncpy(f.strName, name, sizeof f.strName - 1);
        f.nSex = sex;
    }
};

}  // namespace screentest
