/*
 * Checks the lookup of message names by id and direction. The direction matters where one id
 * serves two messages: 2528 is a request to the server and a differently named answer from it. Ids
 * without a message give the text "unknown", and std::string makes the comparison one of text.
 */
#include <gtest/gtest.h>

#include <string>

#include "Protocol/MessageNames.h"

namespace {

TEST(MessageNames, EachIdNamesItsSchemaMessageInTheDirectionAsked) {
    struct Case {
        uint32_t id;
        bool toServer;
        const char* name;
    } cases[] = {
        {50002, true, "ProtocolServerPlayerLogin_50002"},
        {50003, false, "ProtocolServerPlayerLoginAck_50003"},
        {100, false, "ProtocolPlayerHeartBeat_100"},  // one name serves both ways
        {2528, true, "ProtocolPlayerGetOnlineList_2528"},
        {2528, false, "ProtocolPlayerGetOnlineListAck_2528"},
        {5013, true, "ProtocolPlayerChallengePacketReq_5013"},
        {5013, false, "ProtocolPlayerAddFriendByNamePacketAck_5013"},
        {2008, true, "ProtocolSearchUnion_2008"},
        {2008, false, "ProtocolSearchUnionAck_2008"},
        {0, true, "unknown"},
        {64999, false, "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(wire::MessageName(c.id, c.toServer)), c.name) << c.id;
}

}  // namespace
