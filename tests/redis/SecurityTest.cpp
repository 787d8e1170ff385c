// Who may talk to the database, and how: URL forms, refusals, and the agent running under the
// minimal ACL of the documentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/statedb/redis/Endpoint.h"
#include "tests/redis/RedisAgent.h"

namespace PinlampTest {
namespace {

using namespace Statedb::Redis;

TEST(EndpointTest, ParsesBothFormsAndRefusesPasswordsInTheUrl) {
  std::string error;
  auto local = endpointOf("unix:/run/db.sock?db=3&user=led&password-file=/etc/pw", error);
  ASSERT_TRUE(local) << error;
  EXPECT_EQ(local->path, "/run/db.sock");
  EXPECT_EQ(local->db, 3);
  EXPECT_EQ(local->user, "led");
  EXPECT_EQ(local->describe(), "unix:/run/db.sock?db=3");

  auto remote = endpointOf("redis://led@[fd00::1]:6380/2?password-file=/etc/pw", error);
  ASSERT_TRUE(remote) << error;
  EXPECT_EQ(remote->host, "fd00::1");
  EXPECT_EQ(remote->port, 6380);
  EXPECT_EQ(remote->db, 2);

  for (char const* bad : {"redis://led:secret@host", "unix:/s?password=secret", "unix:",
                          "redis://host:0", "redis://host/16", "unix:/s?user=led", "tcp://x"}) {
    EXPECT_FALSE(endpointOf(bad, error)) << bad;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  }
}

TEST(EndpointTest, PlainTcpToAnotherMachineNeedsCredentialsOrAnExplicitAllowance) {
  std::string error;
  auto remote = *endpointOf("redis://10.0.0.5", error);
  EXPECT_NE(refusalOf(remote, false), "");
  EXPECT_EQ(refusalOf(remote, true), "");
  EXPECT_EQ(refusalOf(*endpointOf("redis://127.0.0.1:7000", error), false), "");
  EXPECT_EQ(refusalOf(*endpointOf("redis://u@10.0.0.5?password-file=/p", error), false), "");
  // Loopback is an address, not a name that happens to begin like one.
  for (char const* local : {"redis://127.0.0.1", "redis://127.9.8.7:6380", "redis://[::1]:6379",
                            "redis://localhost", "redis://[::ffff:127.0.0.1]"}) {
    EXPECT_EQ(refusalOf(*endpointOf(local, error), false), "") << local;
  }
  for (char const* remote : {"redis://127example.net", "redis://127.0.0.1.example.net",
                             "redis://localhost.example.net", "redis://[::2]", "redis://127.1"}) {
    EXPECT_NE(refusalOf(*endpointOf(remote, error), false), "") << remote;
  }
}

class AclTest : public ::testing::Test {
 protected:
  AclTest() {
    std::ofstream(passwordFile) << "s3cret-pw\n";
    RedisAgent admin(server);  // the default user, as an administrator would
    admin.publisher().command({"ACL",
                               "SETUSER",
                               "pinlamp",
                               "reset",
                               "on",
                               ">s3cret-pw",
                               "%R~LED_CONFIG|*",
                               "%R~GPIO_LED|*",
                               "~GPIO_PIN|*",
                               "&__keyspace@0__:LED_CONFIG|*",
                               "&__keyspace@0__:GPIO_LED|*",
                               "&pinlamp:probe:*",
                               "+ping",
                               "+scan",
                               "+hgetall",
                               "+hget",
                               "+hset",
                               "+del",
                               "+psubscribe",
                               "+subscribe",
                               "+publish"});
  }
  std::string url(char const* password) {
    return server.url() + "?user=pinlamp&password-file=" + password;
  }

  RedisServer server{{"--notify-keyspace-events", "Kghx"}};
  std::string passwordFile = server.folder() + "/password";
};

TEST_F(AclTest, AgentFollowsAndWritesPinsUnderTheMinimalAcl) {
  RedisAgent agent(server, url(passwordFile.c_str()));
  agent.publishMapping("eth1", {.green = {"g1"}});
  agent.publishLed("eth1", setting("g"));
  ASSERT_TRUE(agent.settle());
  EXPECT_EQ(agent.harness.pinValue("g1"), 1);
  EXPECT_EQ(agent.tablePins(), agent.agentPins());

  std::string error;
  auto asAgent = TablePublisher::publisherIs(*endpointOf(url(passwordFile.c_str()), error), error);
  ASSERT_TRUE(asAgent) << error;
  EXPECT_EQ(asAgent->command({"HSET", "LED_CONFIG|eth1", "red", "1"}).substr(0, 6), "NOPERM");
  EXPECT_EQ(asAgent->command({"GET", "other"}).substr(0, 6), "NOPERM");
}

TEST_F(AclTest, AScanRefusedOnReconnectIsRetriedAndNeverTakenForAnEmptyTable) {
  RedisAgent agent(server, url(passwordFile.c_str()));
  agent.publishMapping("eth1", {.green = {"g1"}});
  agent.publishLed("eth1", setting("g"));
  ASSERT_TRUE(agent.settle());
  agent.publisher().command({"ACL", "SETUSER", "pinlamp", "-scan"});
  agent.publisher().command({"CLIENT", "KILL", "TYPE", "pubsub"});
  ASSERT_TRUE(agent.pumpUntil([&] { return !agent.backend->isUp(); }));
  agent.advance(3.0);  // several refused resyncs
  EXPECT_EQ(agent.harness.pinValue("g1"), 1);
  EXPECT_EQ(std::count_if(agent.log.begin(), agent.log.end(),
                          [](std::string const& line) {
                            return line.find("refused a read of the tables (NOPERM") !=
                                   std::string::npos;
                          }),
            1);

  agent.publisher().command({"ACL", "SETUSER", "pinlamp", "+scan"});
  agent.advance(6.0);  // the longest back-off
  ASSERT_TRUE(agent.pumpUntil([&] { return agent.backend->isUp(); }));
  ASSERT_TRUE(agent.settle());
  EXPECT_EQ(agent.harness.pinValue("g1"), 1);
  EXPECT_EQ(agent.tablePins(), agent.agentPins());
}

TEST_F(AclTest, WrongPasswordIsRefusedWithoutShowingIt) {
  std::string const wrong = server.folder() + "/wrong";
  std::ofstream(wrong) << "not-the-pw\n";
  EXPECT_THROW(RedisAgent(server, url(wrong.c_str())), std::runtime_error);
}

}  // namespace
}  // namespace PinlampTest
