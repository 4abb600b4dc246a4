// The phone remote's datagrams come from anyone on the local network: any bytes, one datagram
// after another with a frame between them, must leave the pointer on the window, open at most one
// exit dialog and end no process. An input is a run of datagrams, each a length byte and its bytes.
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/TVGameController.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "support/scratch_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        setenv("TB_TV_REMOTE_PORT", "0", 1);  // never the fixed port
        return true;
    }();
    (void)ready;
    const std::filesystem::path& dir = fuzzsupport::scratchRoot("tv_remote", "mouse.png", eng::Size(16, 16));
    eng::FileUtils::getInstance()->setDataRoot(dir.string());
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setWinSize({1136, 640});
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    TVGameController* controller = TVGameController::create();
    if (!controller || !controller->GetPointer()) std::abort();
    scene->addChild(controller, 3, TVGameController::kSceneTag);

    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sender.sin_port = htons(9);  // a probe's answer is sent nowhere that listens
    for (size_t at = 0; at < size;) {
        const size_t length = data[at++];
        const size_t n = std::min<size_t>(length, size - at);
        unsigned char buffer[TVGameController::kDatagramBuffer] = {};
        std::memcpy(buffer, data + at, n);
        at += n;
        if (n == 0) continue;  // a received datagram holds at least one byte
        controller->DoJoyStickEvent(VJoyStickSocket, sender, buffer);
        director->stepFrames(1);
        const eng::Vec2 p = controller->GetPointer()->getPosition();
        if (!(p.x >= 0 && p.x <= 1136 && p.y >= 0 && p.y <= 640)) std::abort();
        int dialogs = 0;
        for (eng::Node* c : controller->getChildren()) dialogs += c->getTag() == TVGameController::kExitDialogTag;
        if (dialogs > 1) std::abort();
    }
    director->reset();
    eng::AutoreleasePool::instance().drain();
    return 0;
}
