#include <gmock/gmock.h>

#include "transfer/transfer_rig.h"
#include "transfer/xyzmodem_wire.h"

using testing::HasSubstr;
using testing::Not;

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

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

// A sender of our own kind offers its first file along with its greeting. Here both are read in one go, as by a window
// that was busy when they came.
TEST_F(AutomaticStart, TakesTheOfferThatCameWithTheGreeting) {
  Cable nullModem(0, Cable::FarEnd::kPort);
  const HWND sender = CreateCommObject(host.Get());
  SetPortOpen(comm, 0, nullptr);
  SetAutoProcess(comm, 0);
  SetInterval(comm, 10);
  ASSERT_TRUE(OpenPort(comm, nullModem.PortName()) && OpenPort(sender, nullModem.PortName(Cable::kFar)));
  SetEmulation(comm, PW_EMULATION_TTY);
  SetInputEcho(comm, 1);
  SetXferPath(sender, remote.Path().c_str());
  SetProtocol(sender, PW_PROTOCOL_ZMODEM);
  DeleteLog();
  SetTracelyTransfer(sender, 1);

  const NamedFile file{"readings-of-the-long-night.bin", RandomBytes(30'000)};
  WriteWholeFile(remote.Path(file.name), file.contents);
  ASSERT_TRUE(Upload(sender, file.name.c_str()));
  // The greeting and more than the offer's header, which has fewer escapes than this one.
  const size_t offerBegun = HexHeader(ZRQINIT).size() + BinaryHeader(ZFILE, Flags(0, ZMCLOB)).size();
  ASSERT_TRUE(WaitUntil([&] { return GetInBufferCount(comm) >= static_cast<int>(offerBegun); }));
  SetAutoProcess(comm, PW_AUTO_RECEIVE);

  ASSERT_TRUE(WaitUntil([&] { return GetTransferStatus(sender) <= PW_TRANSFER_SUCCESS; }, 4 * kPatience));
  EXPECT_EQ(GetTransferStatus(sender), PW_TRANSFER_SUCCESS);
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  EXPECT_TRUE(ReadWholeFile(local.Path(file.name)) == file.contents);
  // Offered once, and not shown.
  EXPECT_EQ(CountOf(ReadLog(), "ZFILE"), 1);
  EXPECT_THAT(GetTextAt(comm, 0, 0), testing::AllOf(HasSubstr("B00"), Not(HasSubstr(file.name))));
  DestroyCommObject(sender);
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
