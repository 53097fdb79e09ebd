#include "transfer/transfer_rig.h"

namespace {

class AutomaticStart : public TransferTest {
 protected:
  void SetUp() override { SetAutoProcess(comm, PW_AUTO_RECEIVE); }

  // Whether the bytes start a download once they have all been read.
  bool Triggers(std::string_view bytes) {
    SetCommEcho(comm, 1);
    for (const char byte : bytes) {
      cable.Send({&byte, 1});
      EXPECT_EQ(cable.ReceiveThrough({&byte, 1}).back(), byte);
    }
    const bool hasStarted = GetTransferType(comm) == 2;
    SetPortOpen(comm, 0, nullptr);
    EXPECT_TRUE(OpenPort(comm, cable.PortName()));
    return hasStarted;
  }
};

TEST_F(AutomaticStart, RunsZModemWhateverTheProtocolIs) {
  const std::vector<NamedFile> files{{"one.bin", RandomBytes(5000)}, {"two.bin", RandomBytes(100)}};
  StartSender(kZModemPeer, files);
  SetProtocol(comm, PW_PROTOCOL_KERMIT);
  ASSERT_TRUE(WaitUntil([&] { return !statuses.empty(); }));
  ExpectArrival(kZModemPeer, files, local);
  EXPECT_EQ(GetProtocol(comm), PW_PROTOCOL_KERMIT);
}

TEST_F(AutomaticStart, FindsTheTriggerAfterAFalseStart) {
  for (const char* bytes : {"**\030B00", "***\030B00", "**\030**\030B00", "**\030B0**\030B00"}) {
    EXPECT_TRUE(Triggers(bytes)) << bytes;
  }
  for (const char* bytes : {"**\030B01", "*\030B00", "**\030*\030B00"}) EXPECT_FALSE(Triggers(bytes)) << bytes;
  SetAutoZModem(comm, 0);
  EXPECT_FALSE(Triggers("**\030B00"));
}

}  // namespace
