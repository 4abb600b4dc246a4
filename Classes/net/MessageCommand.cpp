/*
 * Turns each client request into a protobuf message and queues it, and handles a few of the
 * servers' answers. A builder fills its message and passes it through Send to Queue, which picks
 * the login or game connection, adds the frame header and hands the bytes to NetMsgEvent. Battle
 * events also go out as datagrams, marked by a leading type byte. The builders read shared globals
 * such as the player record, the room record and the login strings, so these must be filled before
 * the request is made. A builder that returns Queue's result gives 0 when the frame was accepted.
 */
#include "net/MessageCommand.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <ctime>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "Protocol/MessageNames.h"
#include "Protocol/Packing.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "net/Frame.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetHooks.h"
#include "net/NetMsgEvent.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace {

// Only the fields a builder sets go on the wire, so required fields may stay unset.
template <class M>
int Send(MessageCommand::Server server, uint32_t id, const M& m, uint32_t roomWord = 0) {
    // The partial form serializes without checking required fields, which the ordinary form
    // insists on. What is left unset is simply absent from the body.
    return MessageCommand::Queue(server, id, roomWord, m.SerializePartialAsString());
}

template <class M>
int SendGame(uint32_t id, const M& m, uint32_t roomWord = 0) {
    return Send(MessageCommand::kGame, id, m, roomWord);
}

// Fills a fresh message and queues it for the game server.
template <class M, class Fill>
int Build(uint32_t id, Fill fill, uint32_t roomWord = 0) {
    // The message is filled and serialized before this returns, so the builders' lambdas can
    // capture their arguments by reference.
    M m;
    fill(m);
    return SendGame(id, m, roomWord);
}

// Message fields for player ids are signed 64-bit while the player record's id is used as unsigned
// elsewhere; the cast keeps the bits.
int64_t OwnId() { return static_cast<int64_t>(CPlayerData.nPlayerID); }
int CurrentRoomId() { return CBattleRoom.nRoomID; }

}  // namespace

// One table for the whole program, built on the first call, so code that installs hooks during
// start-up does not depend on the order in which globals are constructed. A hook that was not
// installed tests false and must be checked before it is called.
NetTableHooks& NetHooks() {
    static NetTableHooks hooks;
    return hooks;
}

// Each stream request ends up here. The descriptor is read once into a local, so the check and the
// write use the same value even if another thread changes the connection in between. A negative
// descriptor gives -1 without encoding anything, and the log then says "unsent", as it does for a
// non-zero result from the write.
int MessageCommand::Queue(Server server, uint32_t id, uint32_t roomWord, const std::string& body) {
    int fd = server == kLogin ? nConnLoginSockfd.load() : nConnSockfd.load();
    // Ids and names only: a request body may carry a password or a token.
    const std::string what = std::to_string(id) + " " + wire::MessageName(id, true);
    int r = fd < 0 ? -1 : NetMsgEvent::SetSocketWrite(fd, frame::Encode(id, roomWord, body));
    eng::gamelog::write(r == 0 ? "send" : "unsent", what);
    return r;
}

uint32_t MessageCommand::CurrentRoomWord() { return static_cast<uint32_t>(static_cast<int32_t>(CBattleRoom.nRoomID)); }

int MessageCommand::ProcessPlayerSendShowMonsterPacket(const game::ProtocolMonsterShowEvent_2510& m) {
    return SendGame(2510, m);
}

int MessageCommand::ProcessStepMonsterActionPacket(const game::ProtocolMonsterCtrlEvent_2500& m) {
    return SendGame(2500, m);
}

// Sends the clock, the current time-check order and the measured delay over the stream, then a
// small echo datagram when a datagram socket is open. The returned value speaks for the stream
// frame alone; the datagram's result is not reported. The unnamed argument has no effect.
int MessageCommand::ProcessHeartBeatPacket(int) {
    const int64_t now = eng::platform::nowMicros();
    const int queued = Build<game::ProtocolPlayerHeartBeat_100>(100, [&](auto& m) {
        m.set_nplayerid(OwnId());
        // The microsecond clock is split into whole seconds and the rest, each small enough for a
        // 32-bit field: 12,345,678 becomes 12 and 345,678.
        m.set_ttnowsec(static_cast<int32_t>(now / 1000000));
        m.set_ttnowusec(static_cast<int32_t>(now % 1000000));
        m.set_norderid(nTimeCheckOrderID);
        m.set_ttdelayusec(nKXGameDelayUsec);
        m.set_nroomid(CurrentRoomId());
    }, CurrentRoomWord());
    // The game server learns the datagram address from the heartbeat's own datagram.
    if (nUDPSockfd > 0) {
        game::ProtocolEchoPacket_4000 echo;
        echo.set_nplayerid(OwnId());
        // The type byte 1 goes in front of the serialized echo; battle events use 2 in the same
        // place.
        NetMsgEvent::sharedShareEvent()->SetUdpSocketWrite(nUDPSockfd, "\x01" + echo.SerializePartialAsString(), 1);
    }
    return queued;
}

// Only name, password and type come from the caller. The room flag and play mode are taken from
// the globals as they stand at the call, so they must be set first.
int MessageCommand::ProcessCreateRoomPacket(const std::string& name, const std::string& password, int type) {
    return Build<game::ProtocolUserCreateRoom_1014>(1014, [&](auto& m) {
        m.set_userid(OwnId());
        m.set_ntype(type);
        m.set_roomtype(static_cast<int8_t>(CBattleRoom.bRoomFlag));
        m.set_playmode(nRoomMode);
        m.set_zoneid(0);
        m.set_roomname(name);
        m.set_roompassword(password);
    });
}

int MessageCommand::ProcessCloseRoomPacket() {
    return Build<game::ProtocolUserCloseRoom_1016>(1016, [&](auto& m) {
        m.set_userid(1231);
        m.set_roomid(CurrentRoomId());
    });
}

// The header's room word is the room being entered, not the current one, because CBattleRoom need
// not describe the target yet.
int MessageCommand::ProcessEneterRoomPacket(int roomId, const std::string& password) {
    return Build<game::ProtocolUserEnterRoom_1010>(1010, [&](auto& m) {
        m.set_userid(0);
        m.set_roomid(roomId);
        m.set_heroid(nHeroID);
        m.set_password(password);
    }, static_cast<uint32_t>(roomId));
}

int MessageCommand::ProcessExitRoomPacket(int roomId, int seatId) {
    return Build<game::ProtocolUserExitRoom_1012>(1012, [&](auto& m) { m.set_seatid(seatId); m.set_roomid(roomId); });
}

int MessageCommand::ProcessUserOneKeyRegisterPacket() {
    login::ProtocolServerOneKeyRegister_50008 m;
    m.set_nregisterid(1);
    return Send(kLogin, 50008, m);
}

// Goes to the login connection, not the game one. Sex and age are set to 0 explicitly, since a
// field that is not set is left off the wire.
int MessageCommand::ProcessUserRegisterPacket(const std::string& name, const std::string& password,
                                              const std::string& email) {
    login::ProtocolServerPlayerRegister_50000 m;
    m.set_username(name);
    m.set_password(password);
    m.set_email(email);
    m.set_sex(0);
    m.set_age(0);
    return Send(kLogin, 50000, m);
}

int MessageCommand::ProcessUserLoginPacket(const std::string& name, const std::string& password) {
    login::ProtocolServerPlayerLogin_50002 m;
    m.set_username(name);
    m.set_password(password);
    m.set_platformid(strPlatformID);
    return Send(kLogin, 50002, m);
}

// Opens the session on the game server with the open id that the login answer stores, so it
// belongs after ProcessUserLoginAckPacket has accepted.
int MessageCommand::ProcessPlayerLoginPacket() {
    return Build<game::ProtocolUserLogin_1003>(1003, [&](auto& m) {
        m.set_openid(strOpenID);
        m.set_clientversion(strClientVersion);
        m.set_platformid(strClientPlatform);
        m.set_serverid(GameServerID);
        m.set_devicetoken(strDeviceToken);
    });
}

int MessageCommand::ProcessPlayerRegisterPacket() {
    return Build<game::ProtocolUserRegister_1001>(1001, [&](auto& m) {
        m.set_openid(strOpenID);
        m.set_rolename(strRoleName);
        m.set_heroid(nHeroID);
        m.set_serverid(GameServerID);
        m.set_clientversion(strClientVersion);
        m.set_platformid(strClientPlatform);
        m.set_devicetoken(strDeviceToken);
    });
}

// Takes role name, hero and sex from the arguments instead of the globals, and ignores the second
// string. The platform comes from strPlatformID here, while the overload without arguments sends
// strClientPlatform and no sex.
int MessageCommand::ProcessPlayerRegisterPacket(const std::string& roleName, const std::string&, int heroId, int sex) {
    return Build<game::ProtocolUserRegister_1001>(1001, [&](auto& m) {
        m.set_openid(strOpenID);
        m.set_rolename(roleName);
        m.set_heroid(heroId);
        m.set_serverid(GameServerID);
        m.set_sex(sex);
        m.set_clientversion(strClientVersion);
        m.set_platformid(strPlatformID);
        m.set_devicetoken(strDeviceToken);
    });
}

int MessageCommand::ProcessPlayerGetRoleNamePacket() {
    return Build<game::ProtocolUserGetRoleName_1021>(1021, [&](auto& m) { m.set_openid(strOpenID); });
}

// The player's own union id is added to the page and type, so the request depends on the player
// record being loaded.
int MessageCommand::ProcessGetRoomListPacket(int page, int roomType) {
    return Build<game::ProtocolGetRoomList_1023>(1023, [&](auto& m) {
        m.set_playerid(OwnId());
        m.set_npageid(page);
        m.set_roomtype(roomType);
        m.set_nunionid(CPlayerData.nUnionID);
    });
}

// The room id travels twice, in the body and as the header's room word; both come from the same
// argument and have to agree.
int MessageCommand::ProcessGetRoomPlayerDataPacket(int roomId) {
    return Build<game::ProtocolGetRoomPlayerInfo_1026>(1026, [&](auto& m) {
        m.set_roomid(roomId);
    }, static_cast<uint32_t>(roomId));
}

// Same request under a second name, kept as a plain forward so both callers send message 1026.
int MessageCommand::ProcessGetRoomPlayerInfoPacket(int roomId) { return ProcessGetRoomPlayerDataPacket(roomId); }

int MessageCommand::ProcessModifyRoomTypePacket(int roomId, int roomType) {
    return Build<game::ProtocolChangeRoomType_1031>(1031, [&](auto& m) {
        m.set_roomid(roomId);
        m.set_roomtype(roomType);
    }, static_cast<uint32_t>(roomId));
}

int MessageCommand::ProcessPVPGameStartPacket(int roomId, int type) {
    return Build<game::ProtocolPVPStartPacket_1064>(1064, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_ntype(type);
    }, static_cast<uint32_t>(roomId));
}

// The mode is not an argument: it is read from nRoomMode, the same global that room creation uses.
int MessageCommand::ProcessPlayerGamePacket(int roomId, int type, int mapId, int mapType) {
    return Build<game::ProtocolPlayGame_1037>(1037, [&](auto& m) {
        m.set_roomid(roomId);
        m.set_mapid(mapId);
        m.set_ntype(type);
        m.set_nmode(nRoomMode);
        m.set_nmaptype(mapType);
    }, static_cast<uint32_t>(roomId));
}

int MessageCommand::ProcessPlayerCreateMapPacket(int sceneId, const std::string& name, int mapId,
                                                 const std::string& mapText) {
    return Build<game::ProtocolCreateMap_1041>(1041, [&](auto& m) {
        m.set_sceneid(sceneId);
        m.set_mapname(name);
        m.set_mapid(mapId);
        m.set_mapdate(mapText);
    });
}

int MessageCommand::ProcessPlayerBuyProductPacket(int productId) {
    return Build<game::ProtocolBuyProduct_2000>(2000, [&](auto& m) { m.set_nproductid(productId); });
}

// The room field is sent only for a positive id. With 0 or less it stays absent, so a reader of
// the message can tell "no room" from a room number.
int MessageCommand::ProcessPlayerEquPacket(int backpackIndex, int roomId) {
    game::ProtocolPlayerEquipItemPacket_1046 m;
    m.set_nbackpackindex(backpackIndex);
    if (roomId > 0) m.set_nroomid(roomId);
    return SendGame(1046, m);
}

int MessageCommand::ProcessPlayerEquHeroPacket(int heroId) {
    return Build<game::ProtocolPlayerEquipHeroPacket_1066>(1066, [&](auto& m) { m.set_nheroid(heroId); });
}

// Follows the same rule as equipping: the room is left out unless its id is positive.
int MessageCommand::ProcessPlayerTakeOffEquPacket(int index, int roomId) {
    game::ProtocolPlayerTakeOffEquipItemPacket_1048 m;
    m.set_nindex(index);
    if (roomId > 0) m.set_nroomid(roomId);
    return SendGame(1048, m);
}

int MessageCommand::ProcessPlayerSaleItemPacket(int index) {
    return Build<game::ProtocolPlayerSaleItemPacket_1050>(1050, [&](auto& m) { m.set_nindex(index); });
}

int MessageCommand::ProcessPlayerPayCheckPacket(int productId, const std::string& productText, int amount,
                                                const std::string& receipt, const std::string& orderId) {
    return Build<game::ProtocolChongzhi_2002>(2002, [&](auto& m) {
        m.set_nproductid(productId);
        m.set_strproductid(productText);
        m.set_nrmb(amount);
        m.set_strrecipt(receipt);
        m.set_strorderid(orderId);
    });
}

// The sender's union and current room are always filled in, whichever message type is chosen, and
// the room also goes into the header. The player and friend ids are separate fields, and the
// unnamed argument is dropped.
int MessageCommand::ProcessPlayerChatPacket(const std::string& text, int msgType, uint64_t playerId, int,
                                            const std::string& name, uint64_t friendId) {
    return Build<game::ProtocolPlayerChatMessage_1070>(1070, [&](auto& m) {
        m.set_nmsgtype(msgType);
        m.set_nunionid(CPlayerData.nUnionID);
        m.set_nroomid(CurrentRoomId());
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_nfriendplayerid(static_cast<int64_t>(friendId));
        m.set_strname(name);
        m.set_strmessage(text);
    }, CurrentRoomWord());
}

int MessageCommand::ProcessPlayerCreateUnionPacket(const std::string& name, int icon) {
    // The icon is checked locally before anything is queued. A missing hook refuses too, so
    // creating a union needs the table installed.
    if (!NetHooks().unionIconExists || !NetHooks().unionIconExists(icon)) return -1;
    return Build<game::ProtocolPlayerCreateUnion_1080>(1080, [&](auto& m) {
        m.set_strunionname(name);
        m.set_nunionicon(icon);
    });
}

int MessageCommand::ProcessPlayerGetUnionListPacket(int page) {
    return Build<game::ProtocolUnionInfoList_1106>(1106, [&](auto& m) { m.set_npage(page); });
}

int MessageCommand::ProcessPlayerGetUnionPlayerListPacket() {
    return Build<game::ProtocolUnionPlayerInfoList_1104>(1104, [&](auto& m) { m.set_playerid(OwnId()); });
}

int MessageCommand::ProcessPlayerSearchUnionPacket(const std::string& name) {
    return Build<game::ProtocolPlayerSearchUnion_1082>(1082, [&](auto& m) { m.set_strunionname(name); });
}

int MessageCommand::ProcessPlayerJoinUnionPacket(int unionId) {
    return Build<game::ProtocolPlayerJoinUnion_1084>(1084, [&](auto& m) { m.set_nunionid(unionId); });
}

int MessageCommand::ProcessPlayerQuitUnionPacket() {
    // A standing of 0 is refused here and no frame is queued, so -1 from this method does not have
    // to mean a lost connection.
    if (CPlayerData.nUnionStanding == 0) return -1;
    return Build<game::ProtocolPlayerQuitUnion_1086>(1086, [&](auto& m) { m.set_nunionid(CPlayerData.nUnionID); });
}

// Drops the two unnamed values and forwards; the union id is the third argument here but the
// second in the short overload.
int MessageCommand::ProcessPlayerUnionAppointPacket(uint64_t playerId, int, int unionId, int) {
    return ProcessPlayerUnionAppointPacket(playerId, unionId);
}

int MessageCommand::ProcessPlayerUnionAppointPacket(uint64_t playerId, int unionId) {
    return Build<game::ProtocolPlayerUnionAppoint_1088>(1088, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_nunionid(unionId);
    });
}

// Forwards under a longer signature, ignoring the middle value. The member removal below is
// arranged the same way.
int MessageCommand::ProcessPlayerUnionReliefPostionPacket(uint64_t playerId, int, int unionId) {
    return ProcessPlayerUnionReliefPacket(playerId, unionId);
}

int MessageCommand::ProcessPlayerUnionReliefPacket(uint64_t playerId, int unionId) {
    return Build<game::ProtocolPlayerUnionReliefPostion_1090>(1090, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_nunionid(unionId);
    });
}

int MessageCommand::ProcessPlayerUnionDeleteMemberPacket(uint64_t playerId, int, int unionId) {
    return ProcessPlayerUnionRemovePacket(playerId, unionId);
}

int MessageCommand::ProcessPlayerUnionRemovePacket(uint64_t playerId, int unionId) {
    return Build<game::ProtocolPlayerUnionDeleteMember_1092>(1092, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_nunionid(unionId);
    });
}

// Sends the same message 1100 as the method below but leaves the request id unset.
int MessageCommand::ProcessPlayerUnionJoinRequestPacket(int unionId) {
    return Build<game::ProtocolPlayerUnionWarJoin_1100>(1100, [&](auto& m) { m.set_nunionid(unionId); });
}

int MessageCommand::ProcessPlayerUnionWarJionPacket(int unionId, int requestId) {
    return Build<game::ProtocolPlayerUnionWarJoin_1100>(1100, [&](auto& m) {
        m.set_nunionid(unionId);
        m.set_nrequestid(requestId);
    });
}

// A union cannot be set against itself: equal ids return -1 with nothing queued.
int MessageCommand::ProcessPlayerUnionWarRequestPacket(int unionId, int ownUnionId) {
    if (unionId == ownUnionId) return -1;
    return Build<game::ProtocolPlayerUnionWarRequest_1096>(1096, [&](auto& m) {
        m.set_nunionid(unionId);
        m.set_nmyunionid(ownUnionId);
    });
}

int MessageCommand::ProcessPlayerAddNewFriendPacket(uint64_t playerId, const std::string& name, int vipLevel,
                                                    int level, int sex, int heroId) {
    // Adding oneself is refused before the message is built. The comparison uses the unsigned id,
    // ahead of the cast to the signed field.
    if (playerId == CPlayerData.nPlayerID) return -1;
    return Build<game::ProtocolAddNewFriendRequest_1112>(1112, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_strname(name);
        m.set_viplevel(vipLevel);
        m.set_level(level);
        m.set_sex(sex);
        m.set_heroid(heroId);
    });
}

int MessageCommand::ProcessPlayerHeroRecruitPacket(int heroId) {
    return Build<game::ProtocolHeroRecruit_2004>(2004, [&](auto& m) { m.set_nheroid(heroId); });
}

int MessageCommand::ProcessPlayerSignInPacket(int sign) {
    return Build<game::ProtocolSignIn_2100>(2100, [&](auto& m) { m.set_nsign(sign); });
}

int MessageCommand::ProcessPlayerLoginGiftPacket(int id) {
    return Build<game::ProtocolGetWeekGift_2102>(2102, [&](auto& m) { m.set_nid(id); });
}

int MessageCommand::ProcessPlayerActiveGiftPacket(int id) {
    return Build<game::ProtocolGetActiveGift_2104>(2104, [&](auto& m) { m.set_nid(id); });
}

int MessageCommand::ProcessPlayerTejiaPacket(int productId) {
    return Build<game::ProtocolBuyEveryDaySpacilProduct_2110>(2110, [&](auto& m) { m.set_nproductid(productId); });
}

int MessageCommand::ProcessPlayerExchangePacket(int productId) {
    return Build<game::ProtocolExchangeProduct_2106>(2106, [&](auto& m) { m.set_nproductid(productId); });
}

int MessageCommand::ProcessPlayerSubmitQuestionPacket(const std::string& question, const std::string& roleName,
                                                      uint64_t playerId) {
    return Build<game::ProtocolClientService_2112>(2112, [&](auto& m) {
        m.set_nnplayerid(static_cast<int64_t>(playerId));
        m.set_rolename(roleName);
        m.set_question(question);
    });
}

int MessageCommand::ProcessPlayerArenaSeatLockPacket(int seatId, int status, int roomId) {
    return Build<game::ProtocolArenaSeatLock_1200>(1200, [&](auto& m) {
        m.set_nseatid(seatId);
        m.set_nstatus(status);
        m.set_nroomid(roomId);
    });
}

int MessageCommand::ProcessPlayerMatchPVPRoomPacket(int roomId, int type) {
    return Build<game::ProtocolMatchRoomRequest_1114>(1114, [&](auto& m) { m.set_nroomid(roomId); m.set_ntype(type); });
}

// Five settings travel in one field. Both sound values go through volumePercent first, and
// wire::packSettings then combines them with the three joystick values, so a change to that layout
// has to match whatever unpacks it.
int MessageCommand::ProcessPlayerSaveConfigPacket() {
    const wire::Settings settings{nJoyStickCtrl, nJoyStickType, nJoyStickSize, wire::volumePercent(fEffectSoundValue),
                                  wire::volumePercent(fBackgroundMusicSoundValue)};
    return Build<game::ProtocolPlayerSaveConfig_1210>(1210,
                                                      [&](auto& m) { m.set_nconfig(wire::packSettings(settings)); });
}

// Takes the same room and type pair as the match request 1114, under its own message id.
int MessageCommand::ProcessPlayerCloseMatchPVPRoomPacket(int roomId, int type) {
    return Build<game::ProtocolCloseMatchRoomRequest_1116>(1116, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_ntype(type);
    });
}

int MessageCommand::ProcessPlayerDeleteFriendPacket(uint64_t playerId) {
    return Build<game::ProtocolDeleteFriendRequest_1118>(1118, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
    });
}

int MessageCommand::ProcessPlayerGiftFriendPacket(int index, uint64_t playerId) {
    return Build<game::ProtocolPlayerFriendGiftPacket_1055>(1055, [&](auto& m) {
        m.set_nselectindex(index);
        m.set_nplayerid(static_cast<int64_t>(playerId));
    });
}

int MessageCommand::ProcessPlayerGetUnionWorkList(int unionId) {
    return Build<game::ProtocolUnionWorkInfoList_1108>(1108, [&](auto& m) { m.set_nunionid(unionId); });
}

int MessageCommand::ProcessPlayerDealUnionWorkPacket(int unionId, int result, int requestId) {
    return Build<game::ProtocolPlayerUnionJoinRequestDeal_1094>(1094, [&](auto& m) {
        m.set_nunionid(unionId);
        m.set_nresult(result);
        m.set_nrequestid(requestId);
    });
}

int MessageCommand::ProcessPlayerGetUnionWarList(int unionId) {
    return Build<game::ProtocolUnionWarList_1110>(1110, [&](auto& m) { m.set_nunionid(unionId); });
}

int MessageCommand::ProcessPlayerOpenMailPacket(int mailId) {
    return Build<game::ProtocolOpenMailPacket_3100>(3100, [&](auto& m) { m.set_nid(mailId); });
}

int MessageCommand::ProcessPlayerDeleteMailPacket(int mailId) {
    return Build<game::ProtocolDeleteMailPacket_3102>(3102, [&](auto& m) { m.set_nid(mailId); });
}

// The challenger's name is read from the player record, while both ids come from the caller.
int MessageCommand::ProcessPlayerChallengeFriendPacket(uint64_t playerId, uint64_t friendId) {
    return Build<game::ProtocolPlayerFriendChallengePacket_1057>(1057, [&](auto& m) {
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_strname(CPlayerData.strRoleName);
        m.set_nfriendplayerid(static_cast<int64_t>(friendId));
    });
}

int MessageCommand::ProcessPlayerChallengeFriendAcceptPacket(uint64_t playerId, uint64_t friendId, int result) {
    return Build<game::ProtocolPlayerFriendAcceptChallengePacketAck_1059>(1059, [&](auto& m) {
        m.set_nresult(result);
        m.set_nplayerid(static_cast<int64_t>(playerId));
        m.set_nfriendplayerid(static_cast<int64_t>(friendId));
    });
}

int MessageCommand::ProcessPlayerSaveUserGuideIDPacket(int guideId) {
    return Build<game::ProtocolPlayerSaveUserGuide_1076>(1076, [&](auto& m) { m.set_nguideid(guideId); });
}

// The room is the current one, not an argument, so this is meant for a player whose CBattleRoom is
// already filled. The last argument is ignored.
int MessageCommand::ProcessPlayerChangeHeroPacket(int seatId, int heroId, int) {
    return Build<game::ProtocolCreateRoomChangeHero_2520>(2520, [&](auto& m) {
        m.set_nroomid(CurrentRoomId());
        m.set_nseatid(seatId);
        m.set_nheroid(heroId);
    });
}

int MessageCommand::ProcessPlayerHeroReadyPacket(int seatId, int roomId, int status) {
    return Build<game::ProtocolCreateRoomHeroReady_2522>(2522, [&](auto& m) {
        m.set_nseatid(seatId);
        m.set_nroomid(roomId);
        m.set_nstatus(status);
    });
}

// A negative score or result means "not given" and leaves the field out, while 0 is a real value
// and is sent: score 0 with result -1 yields a message with a score and no result.
int MessageCommand::ProcessPlayerBattleReportPacket(int battleType, int id, int roomId, int score, int result) {
    game::ProtocolBattleReport_2524 m;
    m.set_nbattletype(battleType);
    m.set_nid(id);
    m.set_nroomid(roomId);
    if (score >= 0) m.set_nscore(score);
    if (result >= 0) m.set_nresult(result);
    // The battle counters are appended in array order, and only in play modes 0 and 1; other modes
    // send an empty list.
    if (GamePlayMode == 0 || GamePlayMode == 1)
        for (int c : CPlayerData.nBattleCounter) m.add_next(c);
    return SendGame(2524, m);
}

// Reuses message 2524 with just the battle type, room and id; score, result and counters stay
// unset.
int MessageCommand::ProcessPlayerGetBattleResultReportPacket(int roomId, int battleType, int id) {
    return Build<game::ProtocolBattleReport_2524>(2524, [&](auto& m) {
        m.set_nbattletype(battleType);
        m.set_nroomid(roomId);
        m.set_nid(id);
    });
}

// Carries the room in the header as well as in the body, like the other requests that pass their
// room id as the last argument of Build.
int MessageCommand::ProcessPlayerGameChatMessager(int roomId, int chatId, int seatId) {
    return Build<game::ProtocolGameChat_2526>(2526, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_nchatid(chatId);
        m.set_nseatid(seatId);
    }, static_cast<uint32_t>(roomId));
}

int MessageCommand::ProcessPlayerGameStartPacket(int roomId) {
    return Build<game::ProtocolGameStartPacket_5000>(5000, [&](auto& m) {
        m.set_nplayerid(OwnId());
        m.set_nroomid(roomId);
    });
}

int MessageCommand::ProcessPlayerGetBillBoardPacket() {
    // The day number in local time, with nSystemTimeZone as hours west of UTC. At 1,700,000,000
    // seconds and a zone of -8, 28,800 is added and the division gives 19676, where UTC alone
    // would give 19675. The 64-bit literal keeps the product out of int arithmetic.
    long long day = (static_cast<long long>(eng::platform::now()) - nSystemTimeZone * 3600LL) / 86400;
    // Both boards must be present and from today's number for the request to be skipped. The -1
    // then means the cached texts are still good, not that sending failed. nLoginDay has to be
    // counted in the same local days for the comparison to hold.
    if (!strLilianBoard.empty() && !strZhanjiBoard.empty() && day == nLoginDay) return -1;  // cached today
    return Build<game::ProtocolGetGameBillBoardPacket_5004>(5004, [&](auto& m) {
        // This field is 32 bits wide, so only the low half of the id is sent: 0x100000005 goes out
        // as 5.
        m.set_nplayerid(static_cast<int32_t>(CPlayerData.nPlayerID & 0xFFFFFFFFu));
    });
}

int MessageCommand::ProcessPlayerGetBillBoardGiftPacket(int type) {
    return Build<game::ProtocolGetBillBoardGiftPacket_5006>(5006, [&](auto& m) { m.set_ntype(type); });
}

int MessageCommand::ProcessPlayerKickOutFromRoomPacket(int roomId, int seatId) {
    return Build<game::ProtocolRoomKickPlayerOutPacket_5008>(5008, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_nseatid(seatId);
    });
}

int MessageCommand::ProcessPlayerPlayReduceHPPacket(int gameType) {
    return Build<game::ProtocolPlayerPlayGameHPReducePacket_5010>(5010, [&](auto& m) { m.set_ngametype(gameType); });
}

int MessageCommand::ProcessPlayerAddNewFriendByPlayerNamePacket(const std::string& name) {
    return Build<game::ProtocolPlayerAddFriendByNamePacket_5012>(5012, [&](auto& m) { m.set_strname(name); });
}

// Here the local player is the challenger. In the echo message 5015 below the roles are swapped,
// with the local player as the one challenged.
int MessageCommand::ProcessPlayerChallengePacket(uint64_t targetId) {
    return Build<game::ProtocolPlayerChallengePacketReq_5013>(5013, [&](auto& m) {
        m.set_nchallengeplayer(OwnId());
        m.set_nbechallengeplayer(static_cast<int64_t>(targetId));
    });
}

int MessageCommand::ProcessPlayerChallengeEchoServerPacket(uint64_t challengerId) {
    return Build<game::ProtocolPlayerChallengePacketEchoServer_5015>(5015, [&](auto& m) {
        m.set_nchallengeplayer(static_cast<int64_t>(challengerId));
        m.set_nbechallengeplayer(OwnId());
    });
}

int MessageCommand::ProcessPlayerQuickEnterRoomPacket(int roomType, int gameMode) {
    return Build<game::ProtocolPlayerQuickEnterRoom_5017>(5017, [&](auto& m) {
        m.set_nroomtype(roomType);
        m.set_nroomgamemode(gameMode);
    });
}

// The room id is carried in the body only; the header's room word stays 0, unlike the direct enter
// request 1010.
int MessageCommand::ProcessPlayerFindEnterRoomPacket(int roomId, const std::string& password) {
    return Build<game::ProtocolPlayerFindEnterRoom_5019>(5019, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_strpass(password);
    });
}

int MessageCommand::ProcessPlayerPayProductPacket(int payId) {
    return Build<game::ProtocolPlayerPayProduct_7000>(7000, [&](auto& m) { m.set_npayid(payId); });
}

int MessageCommand::ProcessPlayerSelectMapPacket(int pvpId, int roomId) {
    return Build<game::ProtocolPlayerPvpSelectMap_2529>(2529, [&](auto& m) {
        m.set_npvpid(pvpId);
        m.set_nroomid(roomId);
    });
}

int MessageCommand::ProcessPlayerRoomHeartBeatPacket(int roomId) {
    return Build<game::ProtocolPlayerRoomHeart_2531>(2531, [&](auto& m) { m.set_nroomid(roomId); });
}

int MessageCommand::ProcessPlayerGetGiftByGameCode(const std::string& code) {
    return Build<game::ProtocolPlayerGameCode_7002>(7002, [&](auto& m) { m.set_strgamecode(code); });
}

// The room id goes in the body alone, and the type is passed on unchanged.
int MessageCommand::ProcessPlayerSwitchRoomGameMode(int roomId, int type) {
    return Build<game::ProtocolPlayerSwitchRoomGameMode_1068>(1068, [&](auto& m) {
        m.set_nroomid(roomId);
        m.set_ntype(type);
    });
}

// --- battle events and datagrams ---

int MessageCommand::GetPlayerPostion(int type, int seat, int x, int y) {
    // The four values are packed into one integer, in the order type, seat, x, y. Battle events
    // use it as their position word, and events that have no cell pass 0 for both coordinates.
    return wire::packControlWord({type, seat, x, y});
}

// Returns the current number and stores the next one. The range is 0 to 64999: after 64998 comes
// 64999, and then 0 again, so a number repeats after 65,000 events and fits in 16 bits.
int MessageCommand::NextEchoSequence() {
    int s = nEchoSqueID;
    nEchoSqueID = s >= 64999 ? 0 : s + 1;
    return s;
}

namespace {

// One battle event: the datagram (type byte 2) first, then the stream frame.
int SendBattleEvent(int postion, int valueLow, int speedLow, std::initializer_list<int> extra, int mode) {
    // Builds one body and sends it by both routes, so the datagram and the stream frame carry the
    // same sequence number. A number is used up even when neither socket is open. The result is 0
    // in each case, so callers cannot learn from it whether anything was sent.
    game::ProtocolUserCtrlEvent_1039 m;
    m.set_npostion(postion);
    m.set_firetype(wire::packFireType(CBattleRoom.nRoomID, valueLow));
    m.set_nspeed(wire::packSpeedWord(speedLow, 0, MessageCommand::NextEchoSequence()));
    // Extra values are appended in the order given; the reader has to tell them apart by position,
    // so their order in each caller is part of the format.
    for (int v : extra) m.add_nextattr(v);
    std::string body = m.SerializePartialAsString();
    // The two sends are independent: an absent datagram socket does not hold back the stream copy,
    // nor the other way round. Only the datagram gets the type byte, as the frame header already
    // names the message.
    if (nUDPSockfd > 0) NetMsgEvent::sharedShareEvent()->SetUdpSocketWrite(nUDPSockfd, "\x02" + body, mode);
    if (nConnSockfd > 0) MessageCommand::Queue(MessageCommand::kGame, 1039, MessageCommand::CurrentRoomWord(), body);
    return 0;
}

// Sends the bytes as they are, with no type byte in front. The address is passed on in network
// byte order, as sockaddr_in stores it, while the port is converted to host order first.
int SendBareToServer(const std::string& bytes) {
    sockaddr_in a = NetMsgEvent::sharedShareEvent()->GameServerDatagramAddress();
    return NetMsgEvent::sharedShareEvent()->SendSocketUDPPacket(a.sin_addr.s_addr, ntohs(a.sin_port), bytes.data(),
                                                               static_cast<int>(bytes.size()));
}

}  // namespace

// Event type 13 covers three kinds of destruction, told apart by the value packed into the fire
// type: 2 for an item on the map, 0 for a hero, 1 for a monster. Here the cell itself is in the
// position word, so no extra values are needed.
int MessageCommand::ProcessPlayerDestoryPyItemPacket(int column, int row, int senderSeat) {
    return SendBattleEvent(GetPlayerPostion(13, senderSeat, column, row), 2, 0, {}, 1);
}

// The position word carries only the sender's seat. The dead seat and then the killer's seat
// follow as extra values.
int MessageCommand::ProcessPlayerDestoryHeroPacket(int deadSeat, int senderSeat, int killerSeat) {
    return SendBattleEvent(GetPlayerPostion(13, senderSeat, 0, 0), 0, 0, {deadSeat, killerSeat}, 2);
}

// Laid out like the hero event, with the monster id in place of the dead seat and 1 as the
// distinguishing value.
int MessageCommand::ProcessPlayerDestoryMonsterPacket(int monsterId, int senderSeat, int killerSeat) {
    return SendBattleEvent(GetPlayerPostion(13, senderSeat, 0, 0), 1, 0, {monsterId, killerSeat}, 2);
}

// Type 14. The item id takes the place that the other destruction events use for their kind, and
// the cell word comes before the drop index in the extra values.
int MessageCommand::ProcessPlayerGamePickItemPacket(int itemId, int dropIndex, int seat, int cellWord) {
    return SendBattleEvent(GetPlayerPostion(14, seat, 0, 0), itemId, 0, {cellWord, dropIndex}, 1);
}

// Type 15. The target goes into the fire type, the low 8 bits of kind into the speed word, and the
// two values share one extra integer.
int MessageCommand::ProcessPlayerHeroAttrStepPacket(int kind, int value1, int value2, int targetId, int senderSeat,
                                                    int x, int y) {
    int postion = GetPlayerPostion(15, senderSeat, 0, 0);
    const int values = wire::packHalves(value1, value2);
    // A position is added as a second extra value only when both coordinates are zero or more; (0,
    // 0) counts as a position, while (-1, 5) does not. One extra value therefore means that no
    // position was given.
    if (x >= 0 && y >= 0) return SendBattleEvent(postion, targetId, kind & 0xFF, {values, wire::packHalves(x, y)}, 1);
    return SendBattleEvent(postion, targetId, kind & 0xFF, {values}, 1);
}

// Returns 0 once the packet has been handed over, whatever the send itself reports; -1 means there
// is no datagram socket.
int MessageCommand::UDPProcessGamePacket(uint32_t address, int port, const void* bytes, int length) {
    if (nUDPSockfd < 0) return -1;
    NetMsgEvent::sharedShareEvent()->SendSocketUDPPacket(address, port, bytes, length);
    return 0;
}

int MessageCommand::UDPProcessGamePacketToServer(int playerId, int roomId, int position) {
    game::ProtocolPlayerUDPSyncPacket_1053 m;
    m.set_nplayerid(playerId);
    m.set_nroomid(roomId);
    m.set_npostion(position);
    SendBareToServer(m.SerializePartialAsString());
    return 0;
}

// Serves both small datagrams to the server: type 1 for connecting and type 0 for the heartbeat.
// The player id is cut to its low 32 bits to fit the field.
static int SendUdpPacket250(int type) {
    if (nUDPSockfd < 0) return -1;
    game::ProtocolPlayerUDPPacket_250 m;
    m.set_ntype(type);
    m.set_nplayerid(static_cast<int32_t>(CPlayerData.nPlayerID & 0xFFFFFFFFu));
    SendBareToServer(m.SerializePartialAsString());
    return 0;
}

int MessageCommand::UDPProcessConnectServer() { return SendUdpPacket250(1); }

int MessageCommand::UDPProcessHeartBeat() { return SendUdpPacket250(0); }

// --- answers ---

int MessageCommand::ProcessUserLoginAckPacket(const std::string& body) {
    isGameRunning = 0;  // the login connection has carried its one answer
    // An unreadable body is dropped with no event, so whoever waits for the login result hears
    // nothing. A readable one gives exactly one event, accepted or refused.
    login::ProtocolServerPlayerLoginAck_50003 ack;
    if (!ack.ParsePartialFromString(body)) {
        std::printf("ProtocolServerPlayerLoginAck_50003: malformed body dropped\n");
        return 0;
    }
    // A missing result code is a refusal, never an acceptance.
    bool accepted = ack.has_ackflag() && ack.ackflag() == 0;
    std::printf("ProtocolServerPlayerLoginAck_50003, ackflag:%d\n", ack.has_ackflag() ? ack.ackflag() : -1);
    if (!accepted) {
        // The refused event carries the same "wrong password" text for every non-zero code and for
        // a missing one; the code itself is only printed.
        PushLocalEvent(kLocalLoginRefused, 0, "密码错误");
        return 0;
    }
    PushLocalEvent(kLocalLoginAccepted, 5);
    // Keeps at most the first 127 bytes: a 200-byte id is cut, a shorter one is stored whole, and
    // an absent one leaves an empty string.
    strOpenID = ack.openid().substr(0, 127);
    return 0;
}

int MessageCommand::ProcessUserRegisterAckPacket(const std::string& body) {
    isGameRunning = 0;
    login::ProtocolServerPlayerRegisterAck_50001 ack;
    if (!ack.ParsePartialFromString(body)) {
        std::printf("ID_ProtocolServerPlayerRegisterAck_50001: malformed body dropped\n");
        return 0;
    }
    std::printf("ID_ProtocolServerPlayerRegisterAck_50001\n");
    // Without a result code no event is posted, so a missing code is not mistaken for 0.
    if (!ack.has_ackflag()) return 0;
    static const char* const kTexts[] = {"", "服务器错误", "用户已存在"};
    int code = ack.ackflag();
    // The range check guards the table index as well as the meaning: codes 0 to 2 post an event
    // with their text, which is empty for 0, and other codes post nothing.
    if (code >= 0 && code <= 2) PushLocalEvent(kLocalRegisterResult, code, kTexts[code]);
    return 0;
}

int MessageCommand::ParseEnterRoomAckPacket(const std::string& body) {
    game::ProtocolUserEnterRoomAck_1011 ack;
    // An unreadable body, a missing flag and a non-zero flag are treated alike: -1, with the seats
    // left untouched.
    if (!ack.ParsePartialFromString(body) || !ack.has_ackflag() || ack.ackflag() != 0) return -1;
    // Heroes and seats are parallel lists matched by index, so the shorter one sets the limit:
    // three heroes with two seats fill two seats, and the third hero is ignored.
    int n = std::min(ack.heroid_size(), ack.seatid_size());
    for (int i = 0; i < n; ++i) Singleton<RoomManager>::instance()->SetSeatPlayer(ack.seatid(i), ack.heroid(i));
    return 0;
}
