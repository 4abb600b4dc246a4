// Feeds arbitrary bytes, in chunks of varying size, through the stream frame reader and checks
// that every frame it delivers keeps the receiver's limits and its declared length.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "net/Frame.h"
#include "net/MessageQueue.h"
#include "net/NetMsgEvent.h"

namespace {

const uint8_t* gData = nullptr;
size_t gSize = 0, gPos = 0;
uint32_t gChunkSeed = 1;

long FeedReceive(int, void* buffer, unsigned long length, int) {
    if (gPos >= gSize) return 0;  // the peer closed
    gChunkSeed = gChunkSeed * 1103515245u + 12345u;
    if ((gChunkSeed >> 16) % 7 == 0) {  // now and then nothing is ready yet
        errno = EAGAIN;
        return -1;
    }
    size_t chunk = 1 + (gChunkSeed >> 16) % 97;
    size_t n = std::min<size_t>({chunk, length, gSize - gPos});
    std::memcpy(buffer, gData + gPos, n);
    gPos += n;
    return static_cast<long>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    gChunkSeed = data[0] + 1u;
    gData = data + 1;
    gSize = size - 1;
    gPos = 0;
    NetMsgEvent::SetReceiveFunction(FeedReceive);
    NetMsgEvent* ev = NetMsgEvent::sharedShareEvent();
    socket_info slot;
    slot.descriptor = 1000;
    for (size_t guard = 0; guard < 4 * size + 64; ++guard) {
        int r = ev->netRead(&slot);
        if (r == -1) break;
        if (r != 1) continue;
        uint32_t length = slot.bodyLength;
        if (ev->parse_packet(&slot) != 0) continue;
        _MessageBuffer* m = game_recv_queue_data.get();
        if (!m || m->id < 1 || m->id > 65535 || m->body.size() != length || length == 0 ||
            length > frame::kMaxBody)
            std::abort();
        delete m;
    }
    NetMsgEvent::ResetSocketReadData(&slot);
    NetMsgEvent::SetReceiveFunction(nullptr);
    ResetMessageQueues();
    return 0;
}
