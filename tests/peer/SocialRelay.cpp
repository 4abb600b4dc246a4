/*
 * FriendBook is a small table of player ids, with 0 for an empty slot. Note fills it from the 1054
 * frames the peer sends, and Removal searches and clears it, so a removal finds just the players
 * whose syncs went through Note first. Asking again for the same player then gives an empty
 * string. ChatRelay keeps no state.
 */
#include "peer/SocialRelay.h"

#include <vector>

#include "Protocol/Game.pb.h"

namespace game = com::vurmelox::protocol::game;

namespace peer {

std::optional<Frame> ChatRelay(const Frame& request) {
    // ProtocolPlayerChatMessage_1070 and ProtocolPlayerChatMessageAck_1071 share their fields.
    if (request.id != 1070) return std::nullopt;
    return Frame{1071, request.room, request.body};
}

void FriendBook::Note(const std::string& sentFrames) {
    std::string stream = sentFrames;
    bool bad = false;
    while (std::optional<Frame> f = TakeFrame(stream, bad)) {
        if (f->id != 1054) continue;
        game::ProtocolPlayerFriendDataSyncPacket_1054 m;
        if (!m.ParsePartialFromString(f->body)) continue;
        int value = 0;
        // The nth set bit, counted from bit 0 of word 0, takes value n: mask {0x5} with two values
        // fills slots 0 and 2.
        for (int w = 0; w < m.attrmask_size(); ++w)
            for (int bit = 0; bit < 32; ++bit) {
                if (!(static_cast<uint32_t>(m.attrmask(w)) & (1u << bit))) continue;
                const int slot = w * 32 + bit;
                if (value < m.attrvalue_size() && slot < kSlots)
                    slots_[static_cast<size_t>(slot)] = m.attrvalue(value).nplayerid();
                // Counted even for a slot past the table, so later bits keep their own value.
                ++value;
            }
    }
}

std::string FriendBook::Removal(const Frame& request) {
    if (request.id != 1118) return {};
    game::ProtocolDeleteFriendRequest_1118 asked;
    // Id 0 marks an empty slot, so searching for it would match the unused ones.
    if (!asked.ParsePartialFromString(request.body) || asked.nplayerid() == 0) return {};
    game::ProtocolPlayerFriendDataSyncPacket_1054 sync;
    sync.set_ackflag(0);
    std::vector<int32_t> masks(2, 0);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slots_[static_cast<size_t>(slot)] != asked.nplayerid()) continue;
        masks[static_cast<size_t>(slot / 32)] |= static_cast<int32_t>(1u << (slot % 32));
        slots_[static_cast<size_t>(slot)] = 0;
        game::ProtocolPlayerFriendDataInfo* empty = sync.add_attrvalue();
        empty->set_nplayerid(0);
        empty->set_nviplevel(0);
        empty->set_nsex(0);
        empty->set_nlevel(0);
        empty->set_nheroid(0);
        empty->set_strplayername("");
    }
    if (sync.attrvalue_size() == 0) return {};
    // Slot 33 alone goes out as {0, 2}: the leading zero word keeps the numbering.
    if (masks[1] == 0) masks.pop_back();
    for (int32_t w : masks) sync.add_attrmask(w);
    return EncodeFrame(1054, 0, sync.SerializePartialAsString());
}

}  // namespace peer
