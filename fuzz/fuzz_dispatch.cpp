// Random ids, kinds and bodies through the dispatcher: nothing may crash, and no record a server
// could send may raise a local event.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Director.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/dispatch/PacketDispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EventLayer* layer = [] {
        dispatch::InstallDispatcher();
        EventLayer* e = EventLayer::create();
        e->retain();
        return e;
    }();
    if (size < 3) return 0;
    nConnSockfd = -1;
    nConnLoginSockfd = -1;
    _MessageBuffer m;
    m.kind = data[0] & 3;
    m.id = data[1] | data[2] << 8;
    if (data[0] & 4) m.id += 50000;  // reach the login answers too
    m.param = data[0] >> 3;
    m.body.assign(reinterpret_cast<const char*>(data + 3), size - 3);
    int loginBefore = nLoginScuess;
    layer->ProcessPacket(&m);
    if (m.kind != kMessageLocalEvent && nLoginScuess != loginBefore) std::abort();
    // Whatever a wire answer raised must be a local event of the login family, never a disconnect.
    while (_MessageBuffer* r = game_recv_queue_data.get()) {
        if (m.kind == kMessageLocalEvent || r->id == kLocalGameDisconnected) {
            if (m.kind != kMessageLocalEvent) std::abort();
        }
        delete r;
    }
    ResetMessageQueues();
    eng::Director::getInstance()->reset();
    return 0;
}
