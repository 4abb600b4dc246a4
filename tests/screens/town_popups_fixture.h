#pragma once
// The town with this folder's popups registered over the stand-ins: opens a popup through the
// host as a player's button does, lets it grow, and taps its buttons where they are drawn.
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "screens/ScreenPopups.h"
#include "startflow/mainmenu_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"

namespace tptest {

namespace game = com::vurmelox::protocol::game;

class TownPopupTest : public mmtest::MainMenuTest {
protected:
    static constexpr int kSettleFrames = 20;  // the popup's grow and settle

    void SetUp() override {
        MainMenuTest::SetUp();
        RegisterScreenPopups();
    }
    // Re-reads the tables after a test wrote some of its own into the overlay.
    void reloadTables() {
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
    }
    // Opens popup id from the running town and lets it settle; the popup as T, or null.
    template <class T>
    T* open(int id) {
        if (!host()) runTown();
        host()->ShowDialogLayer(id);
        frames(kSettleFrames);
        return dynamic_cast<T*>(host()->GetPopupLayer(id));
    }
    static ButtonSprite* button(const std::vector<ButtonSprite*>& buttons, int id) {
        for (ButtonSprite* b : buttons)
            if (b->nButtonID == id) return b;
        return nullptr;
    }
    // Taps a list's record by its index, where its row is drawn.
    static void tapRecord(CellListCtronller* list, int index) {
        _CellInfo* r = list->GetCellInfo(index);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->pNode, nullptr);
        ASSERT_NE(r->pNode->getParent(), nullptr) << "row " << index << " is not on screen";
        tap(centre(r->pNode));
    }
    // The bodies of the requests of that id queued since the last call, parsed as M.
    template <class M>
    static std::vector<M> sentAs(int id, std::vector<std::pair<int, std::string>> queued) {
        std::vector<M> out;
        for (auto& [qid, body] : queued) {
            if (qid != id) continue;
            M m;
            m.ParseFromString(body);
            out.push_back(m);
        }
        return out;
    }
    static std::string shownMessage() {
        auto* box = dynamic_cast<MessageDialogLayer*>(host()->GetMessageDialogLayer());
        return box && box->getMessageLabel() ? box->getMessageLabel()->getString() : std::string();
    }
};

}  // namespace tptest
