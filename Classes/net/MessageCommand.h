/*
 * Declares the client's outgoing protocol calls: most methods turn plain arguments into one
 * request for the login or game server, and the battle events can travel as datagrams as well. The
 * request path runs from a builder, which makes the body, to Queue, which frames it with an id and
 * a room word for the chosen server. A few methods work the other way and take the body of an
 * answer. The class has no data members, so what must last between calls, such as the battle-event
 * sequence, is kept outside the instances.
 */
#pragma once
// Every request to the login and game servers: build the message, frame it, queue it. Main thread
// only; no builder waits for its answer. A builder returns -1 when nothing could be queued (its
// server's socket closed, a refused argument, a full send queue), else 0.
#include <cstdint>
#include <string>

#include "foundation/GlobalData.h"

namespace com::vurmelox::protocol::game {
// Forward declarations are enough here because both messages are passed by reference; code that
// fills one in needs its full definition.
class ProtocolMonsterShowEvent_2510;
class ProtocolMonsterCtrlEvent_2500;
}  // namespace com::vurmelox::protocol::game

// An instance carries no state, so one object serves as well as another. A result of 0 from a
// request builder means that the frame was queued, not that the server has received or accepted
// it. The control word of GetPlayerPostion has 4 bits each for type and seat and 12 each for x and
// y: type 1, seat 2, x 3, y 4 give 0x12003004. An x of 4,096 is masked to 0, and a type of 8 or
// more sets the top bit, which makes the returned int negative.
class MessageCommand {
public:
    // Picks the socket a frame is queued for, and with it the connection whose closed state makes
    // a builder return -1.
    enum Server { kLogin, kGame };

    // Frames the serialised body and queues it for the server's socket.
    static int Queue(Server server, uint32_t id, uint32_t roomWord, const std::string& body);
    // The room id of CBattleRoom widened with its sign, as the header word carries it.
    static uint32_t CurrentRoomWord();

    // This and the next builder take a message the caller has already filled in, where the others
    // assemble theirs from separate arguments.
    int ProcessPlayerSendShowMonsterPacket(const com::vurmelox::protocol::game::ProtocolMonsterShowEvent_2510& m);
    int ProcessStepMonsterActionPacket(const com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500& m);
    int ProcessHeartBeatPacket(int orderId);
    int ProcessCreateRoomPacket(const std::string& name, const std::string& password, int type);
    int ProcessCloseRoomPacket();
    int ProcessEneterRoomPacket(int roomId, const std::string& password);
    int ProcessExitRoomPacket(int roomId, int seatId);
    // With no arguments and no members to draw on, a request like this one can take variable
    // content just from state outside the class. That state has to be current before the call,
    // since the body is already serialised when Queue gets it.
    int ProcessUserOneKeyRegisterPacket();
    int ProcessUserRegisterPacket(const std::string& name, const std::string& password, const std::string& email);
    int ProcessUserLoginPacket(const std::string& name, const std::string& password);
    int ProcessPlayerLoginPacket();
    int ProcessPlayerRegisterPacket();
    int ProcessPlayerRegisterPacket(const std::string& roleName, const std::string& unused, int heroId, int sex);
    int ProcessPlayerGetRoleNamePacket();
    int ProcessGetRoomListPacket(int page, int roomType);
    int ProcessGetRoomPlayerDataPacket(int roomId);
    int ProcessGetRoomPlayerInfoPacket(int roomId);
    int ProcessModifyRoomTypePacket(int roomId, int roomType);
    int ProcessPVPGameStartPacket(int roomId, int type);
    int ProcessPlayerGamePacket(int roomId, int type, int mapId, int mapType);
    int ProcessPlayerCreateMapPacket(int sceneId, const std::string& name, int mapId, const std::string& mapText);
    int ProcessPlayerBuyProductPacket(int productId);
    int ProcessPlayerEquPacket(int backpackIndex, int roomId);
    int ProcessPlayerEquHeroPacket(int heroId);
    int ProcessPlayerTakeOffEquPacket(int index, int roomId);
    int ProcessPlayerSaleItemPacket(int index);
    int ProcessPlayerPayCheckPacket(int productId, const std::string& productText, int amount,
                                    const std::string& receipt, const std::string& orderId);
    int ProcessPlayerChatPacket(const std::string& text, int msgType, uint64_t playerId, int unused,
                                const std::string& name, uint64_t friendId);
    int ProcessPlayerCreateUnionPacket(const std::string& name, int icon);
    int ProcessPlayerGetUnionListPacket(int page);
    int ProcessPlayerGetUnionPlayerListPacket();
    int ProcessPlayerSearchUnionPacket(const std::string& name);
    int ProcessPlayerJoinUnionPacket(int unionId);
    int ProcessPlayerQuitUnionPacket();
    // The two overloads differ in argument count, and the union id moves: third of four here,
    // second of two below.
    int ProcessPlayerUnionAppointPacket(uint64_t playerId, int unused, int unionId, int unused2);
    int ProcessPlayerUnionAppointPacket(uint64_t playerId, int unionId);
    int ProcessPlayerUnionReliefPostionPacket(uint64_t playerId, int unused, int unionId);
    int ProcessPlayerUnionReliefPacket(uint64_t playerId, int unionId);
    int ProcessPlayerUnionDeleteMemberPacket(uint64_t playerId, int unused, int unionId);
    int ProcessPlayerUnionRemovePacket(uint64_t playerId, int unionId);
    int ProcessPlayerUnionJoinRequestPacket(int unionId);
    int ProcessPlayerUnionWarJionPacket(int unionId, int requestId);
    int ProcessPlayerUnionWarRequestPacket(int unionId, int ownUnionId);
    int ProcessPlayerAddNewFriendPacket(uint64_t playerId, const std::string& name, int vipLevel, int level, int sex,
                                        int heroId);
    int ProcessPlayerHeroRecruitPacket(int heroId);
    int ProcessPlayerSignInPacket(int sign);
    int ProcessPlayerLoginGiftPacket(int id);
    int ProcessPlayerActiveGiftPacket(int id);
    int ProcessPlayerTejiaPacket(int productId);
    int ProcessPlayerExchangePacket(int productId);
    int ProcessPlayerSubmitQuestionPacket(const std::string& question, const std::string& roleName, uint64_t playerId);
    int ProcessPlayerArenaSeatLockPacket(int seatId, int status, int roomId);
    int ProcessPlayerMatchPVPRoomPacket(int roomId, int type);
    int ProcessPlayerSaveConfigPacket();
    int ProcessPlayerCloseMatchPVPRoomPacket(int roomId, int type);
    int ProcessPlayerDeleteFriendPacket(uint64_t playerId);
    int ProcessPlayerGiftFriendPacket(int index, uint64_t playerId);
    int ProcessPlayerGetUnionWorkList(int unionId);
    int ProcessPlayerDealUnionWorkPacket(int unionId, int result, int requestId);
    int ProcessPlayerGetUnionWarList(int unionId);
    int ProcessPlayerOpenMailPacket(int mailId);
    int ProcessPlayerDeleteMailPacket(int mailId);
    int ProcessPlayerChallengeFriendPacket(uint64_t playerId, uint64_t friendId);
    int ProcessPlayerChallengeFriendAcceptPacket(uint64_t playerId, uint64_t friendId, int result);
    int ProcessPlayerSaveUserGuideIDPacket(int guideId);
    int ProcessPlayerChangeHeroPacket(int seatId, int heroId, int unused);
    // The seat comes before the room here, while the exit and kick-out requests take the room
    // first. Both are ints, so a swapped pair still compiles.
    int ProcessPlayerHeroReadyPacket(int seatId, int roomId, int status);
    int ProcessPlayerBattleReportPacket(int battleType, int id, int roomId, int score, int result);
    int ProcessPlayerGetBattleResultReportPacket(int roomId, int battleType, int id);
    int ProcessPlayerGameChatMessager(int roomId, int chatId, int seatId);
    int ProcessPlayerGameStartPacket(int roomId);
    int ProcessPlayerGetBillBoardPacket();
    int ProcessPlayerGetBillBoardGiftPacket(int type);
    int ProcessPlayerKickOutFromRoomPacket(int roomId, int seatId);
    int ProcessPlayerPlayReduceHPPacket(int gameType);
    int ProcessPlayerAddNewFriendByPlayerNamePacket(const std::string& name);
    int ProcessPlayerChallengePacket(uint64_t targetId);
    int ProcessPlayerChallengeEchoServerPacket(uint64_t challengerId);
    int ProcessPlayerQuickEnterRoomPacket(int roomType, int gameMode);
    int ProcessPlayerFindEnterRoomPacket(int roomId, const std::string& password);
    int ProcessPlayerPayProductPacket(int payId);
    int ProcessPlayerSelectMapPacket(int pvpId, int roomId);
    int ProcessPlayerRoomHeartBeatPacket(int roomId);
    int ProcessPlayerGetGiftByGameCode(const std::string& code);
    int ProcessPlayerSwitchRoomGameMode(int roomId, int type);

    // The packed control word: type << 28 | seat << 24 | x << 12 | y, each part masked to its width.
    static int GetPlayerPostion(int type, int seat, int x, int y);
    // The next battle-event sequence: 0 to 64,999, then 0 again.
    static int NextEchoSequence();

    // Battle events: a type-2 datagram while the datagram socket is open, and the stream frame
    // while the game socket is open. They return 0.
    int ProcessPlayerDestoryPyItemPacket(int column, int row, int senderSeat);
    // Since the result is 0 whichever sockets are open, a caller cannot learn from it whether the
    // event left by datagram, by stream, by both or not at all.
    int ProcessPlayerDestoryHeroPacket(int deadSeat, int senderSeat, int killerSeat);
    // A monster id stands where the hero event has the dead seat; the sender and killer seats keep
    // their places.
    int ProcessPlayerDestoryMonsterPacket(int monsterId, int senderSeat, int killerSeat);
    int ProcessPlayerGamePickItemPacket(int itemId, int dropIndex, int seat, int cellWord);
    int ProcessPlayerHeroAttrStepPacket(int kind, int value1, int value2, int targetId, int senderSeat, int x, int y);

    // Bare datagrams.
    int UDPProcessGamePacket(uint32_t address, int port, const void* bytes, int length);
    // Takes no address or port, unlike UDPProcessGamePacket, whose caller names the destination
    // and the byte count.
    int UDPProcessGamePacketToServer(int playerId, int roomId, int position);
    int UDPProcessConnectServer();
    int UDPProcessHeartBeat();

    // Answers of the login server, turned into local events; and the room-entry seats.
    int ProcessUserLoginAckPacket(const std::string& body);
    // PushLocalEvent puts local events into game_recv_queue_data, marked with the kind
    // kMessageLocalEvent, so they are read in turn with whatever is already waiting there. When
    // that queue is full it deletes the event and returns false. The queue is built with
    // kOneReader and its get takes no lock, so a single thread must do the reading.
    int ProcessUserRegisterAckPacket(const std::string& body);
    int ParseEnterRoomAckPacket(const std::string& body);
    // The body is not read here, so an empty one gives 0 too, and the result says nothing about
    // the server's answer.
    int ParseCreateRoomAckPacket(const std::string&) { return 0; }
    int ParseCloseRoomAckPacket(const std::string&) { return 0; }
    int ProcessExitRoomAckPacket(const std::string&) { return 0; }
};
