// Outside bytes through the body parser and the helpers that read message contents. The first
// byte picks the class; the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "Protocol/Packing.h"
#include "Protocol/Wire.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace {

// A body that parses must survive a second trip unchanged in what it holds.
template <class M>
M roundTrip(std::string_view body) {
    M m;
    // A malformed body gives back the message as the failed parse left it, so the caller's checks
    // run on that state too.
    if (wire::parseBody(m, body) == wire::ParseOutcome::Malformed) return m;
    const std::string again = wire::serializeBody(m);
    M back;
    if (wire::parseBody(back, again) == wire::ParseOutcome::Malformed) std::abort();
    // The two serialized forms are compared with each other, not with the input, because different
    // protobuf bytes can hold the same content, for instance with fields in another order.
    if (wire::serializeBody(back) != again) std::abort();
    return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto d = wire::splitDatagram(all);
    if (!d) return 0;
    // The remainder spreads every type over the six branches: type 9 gives 3, the board, and type
    // 11 gives 5, the default.
    switch (d->type % 6) {
        case 0: {
            const auto m = roundTrip<game::ProtocolUserCtrlEventAck_1040>(d->body);
            const auto e = wire::readControlEvent(m);
            if (e.extra.size() > static_cast<size_t>(wire::kMaxExtraValues)) std::abort();
            // Packing the unpacked word must give the received number again, so a bit lost or
            // moved in either direction stops the run.
            if (wire::packControlWord(e.word) != m.npostion()) std::abort();
            break;
        }
        case 1: {
            const auto m = roundTrip<game::ProtocolPlayerBaseAttrSyncPacket_1043>(d->body);
            int32_t attrs[51] = {};
            wire::maskWalk(m.attrmask(), m.attrvalue_size(), 51, [&](int slot, int v) {
                // Both numbers are checked before they are used as indexes: slot into the 51 local
                // entries, v into the values that really arrived, since the mask may ask for more
                // than the body holds.
                if (slot < 0 || slot >= 51 || v >= m.attrvalue_size()) std::abort();
                attrs[slot] = m.attrvalue(v);
            });
            break;
        }
        case 2: {
            const auto m = roundTrip<game::ProtocolUserLoginAck_1004>(d->body);
            (void)wire::decodeHeroData(m.herodata());
            break;
        }
        case 3: {
            const auto m = roundTrip<game::ProtocolGetGameBillBoardPacketAck_5005>(d->body);
            int place = 0;
            for (const auto& row : wire::parseBoard(m.strzhanjiboard()))
                if (row.place != ++place) std::abort();
            break;
        }
        case 4: {
            const auto m = roundTrip<game::ProtocolMonsterCtrlEventAck_2501>(d->body);
            for (const auto& e : m.eventinfo()) {
                const auto w = wire::unpackMonsterWord(e.nmonster());
                if (wire::packMonsterWord(w) != e.nmonster()) std::abort();
            }
            break;
        }
        default:
            roundTrip<login::ProtocolServerPlayerLoginAck_50003>(d->body);
            break;
    }
    return 0;
}
