// The queue, the statuses and the port around a transfer, whatever its protocol.
#include <gmock/gmock.h>

#include <algorithm>

#include "platform/handle.h"
#include "rig/fake_device.h"
#include "transfer/kermit_wire.h"
#include "transfer/transfer_rig.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Runs whole transfers through the library's host interface and checks what the host sees: the
// order of statuses, the file names, the input left over, the log and the port's settings. The far
// side is either a real peer program or Kermit packets that the test puts on the cable itself.
// Status handlers run in the middle of a transfer, and several tests act from within them. The
// port tests at the end build their own rig, because the fake device has to exist before the rig
// and outlive it.
class Queue : public TransferTest {
 protected:
  std::string Name(int(WINAPI* get)(HWND, char*, int), int size = MAX_PATH) const {
    std::string name(size, '?');
    // Cutting to the returned length checks that count along with the text.
    name.resize(get(comm, name.data(), size));
    return name;
  }

  // A whole Kermit batch in one piece, which suits a receiver that reads no further than it has to.
  void SendWithKermit(const std::string& name, const std::string& data, const std::string& after = "") {
    SetProtocol(comm, PW_PROTOCOL_KERMIT);
    cable.Send(Packet('S', 0) + Packet('F', 1, name) + Packet('D', 2, data) + Packet('Z', 3) + Packet('B', 4) + after);
  }
};

TEST_F(Queue, HostSeesEachStepAndMayRenameTheFile) {
  // A manual-reset event stays signalled, so the wait at the end of the test succeeds even if the
  // signal came long before.
  const UniqueHandle ended(CreateEventA(nullptr, TRUE, FALSE, "LINKANDPORTKELEVENT"));
  onStatus = [&](int status) {
    if (status != PW_TRANSFER_PREPARING) return;
    EXPECT_EQ(GetTransferType(comm), 2);
    EXPECT_EQ(Name(GetSourceFilename), "theirs.txt");
    // Four bytes hold three characters and the terminator.
    EXPECT_EQ(Name(GetSourceFilename, 4), "the");
    EXPECT_EQ(Name(GetDestFilename), local.Path("theirs.txt"));
    SetDestFilename(comm, "mine.txt");
    // The bare name has been placed in the download folder, so the length is that of the full
    // path.
    EXPECT_EQ(GetDestFilenameLength(comm), std::ssize(local.Path("mine.txt")));
  };
  SendWithKermit("theirs.txt", "hello");
  ASSERT_TRUE(Download(comm, nullptr));
  WaitUntilTransferIsFinished(comm);
  EXPECT_THAT(statuses, ElementsAre(2, 3, 4, 7, 0));
  EXPECT_EQ(ReadWholeFile(local.Path("mine.txt")), "hello");
  EXPECT_FALSE(FileExists(local.Path("theirs.txt")));
  EXPECT_EQ(GetTransferBytesTransferred(comm), 5);
  EXPECT_EQ(GetTransferType(comm) + GetSourceFilenameLength(comm) + GetDestFilenameLength(comm), 0);
  EXPECT_EQ(WaitForSingleObject(ended.Get(), kPatience), WAIT_OBJECT_0);
}

TEST_F(Queue, NameThatTheHostGivesIsUsedAsItIs) {
  SendWithKermit("theirs.txt", "hello");
  ASSERT_TRUE(Download(comm, local.Path("..\\outside.txt").c_str()));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  EXPECT_EQ(ReadWholeFile(local.Path("..\\outside.txt")), "hello");
}

TEST_F(Queue, WhatFollowsTheTransferIsTheHosts) {
  SetRThreshold(comm, 1);
  std::string received;
  // Input may come in several events, so the pieces are added up.
  host.onEvent = [&](int event) { received += event == PW_EVENT_RECEIVE ? TakeInput(comm, 100) : ""; };
  SetProtocol(comm, PW_PROTOCOL_KERMIT);
  // The download starts before the packets are sent. With a threshold of 1, packets that came
  // first could raise a receive event, and the handler would take them.
  ASSERT_TRUE(Download(comm, ""));
  SendWithKermit("a", "hello", "login:");
  EXPECT_TRUE(WaitUntil([&] { return received == "login:"; })) << received;
  EXPECT_EQ(GetTransferStatus(comm), PW_TRANSFER_SUCCESS);
}

TEST_F(Queue, InputThatWasGivenBackComesFirstAndCanBeCleared) {
  SendWithKermit("a", "hello", "first");
  ASSERT_TRUE(Download(comm, ""));
  ASSERT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  // Taking two characters of "first" leaves "rst", which has to come out ahead of the bytes that
  // arrive next.
  EXPECT_EQ(TakeInput(comm, 2), "fi");
  ASSERT_TRUE(Deliver(cable, comm, " second"));
  EXPECT_EQ(TakeInput(comm), "rst second");

  SendWithKermit("a", "hello", "unwanted");
  ASSERT_TRUE(Download(comm, ""));
  ASSERT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  ClearInputBuffer(comm);
  EXPECT_EQ(GetInBufferCount(comm), 0);
}

TEST_F(Queue, RefusedRequestChangesNothing) {
  WriteWholeFile(local.Path("a"), "a");
  for (const char* name : {"missing", "", "."}) EXPECT_FALSE(Upload(comm, name)) << name;
  EXPECT_FALSE(Upload(comm, nullptr));
  // MAX_PATH counts the terminator, so a name of that many characters is one too long.
  EXPECT_FALSE(Download(comm, std::string(MAX_PATH, 'n').c_str()));
  {
    // Zero is how _beginthreadex reports failure. The hook lasts until the end of this block, so
    // the upload below gets its thread.
    const ImportHook noThread("_beginthreadex", reinterpret_cast<void*>(+[] { return uintptr_t{0}; }));
    EXPECT_FALSE(Upload(comm, "a"));
    EXPECT_EQ(StartTransfer(comm), INVALID_HANDLE_VALUE);
  }
  EXPECT_EQ(GetTransferType(comm), 0);
  EXPECT_EQ(GetTransferStatus(comm), PW_TRANSFER_SUCCESS);

  StartUpload(kZModemPeer, {{"b", "b"}});
  EXPECT_FALSE(Download(comm, ""));
  ExpectArrival(kZModemPeer, {{"b", "b"}}, remote);
  // The upload that failed for want of a thread must not have left its name in the queue, or "a"
  // would have gone out with "b".
  EXPECT_FALSE(FileExists(remote.Path("a")));
}

TEST_F(Queue, FileThatAnotherProgramKeepsOpenForWritingIsSent) {
  WriteWholeFile(local.Path("log"), "so far");
  // The writer shares reading only. Windows lets a second handle in only if that one in turn
  // shares writing, so this fails if the library opens the file without FILE_SHARE_WRITE.
  const UniqueHandle writer(
      CreateFileA(local.Path("log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  for (const Peer& peer : {kZModemPeer, kGKermitPeer}) {
    RunPeer(peer, peer.ReceiveCommand("log"));
    ASSERT_TRUE(Upload(comm, "log")) << peer.name;
    ExpectArrival(peer, {{"log", "so far"}}, remote);
    // Otherwise the next peer's check could be met by the file that this one received.
    ASSERT_TRUE(DeleteFileA(remote.Path("log").c_str()));
  }
}

TEST_F(Queue, TransferWithoutEngineOrPortFails) {
  SetProtocol(comm, 7);
  ASSERT_TRUE(Download(comm, ""));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);

  SetProtocol(comm, PW_PROTOCOL_ZMODEM);
  const UniqueHandle thread(StartTransfer(comm));
  EXPECT_TRUE(WaitUntil([&] { return WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0; }));

  // Another program that waits for the end hears of this one too.
  const UniqueHandle ended(CreateEventA(nullptr, TRUE, FALSE, "LINKANDPORTKELEVENT"));
  SetPortOpen(comm, 0, nullptr);
  ASSERT_TRUE(Download(comm, ""));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  // One failure for each of the three starts: no engine, nothing requested, no open port. No other
  // status comes before any of them.
  EXPECT_THAT(statuses, ElementsAre(-1, -1, -1));
  EXPECT_EQ(cable.ReceiveWaiting(), "");
  EXPECT_EQ(WaitForSingleObject(ended.Get(), kPatience), WAIT_OBJECT_0);
}

TEST_F(Queue, UploadFromAHandlerIsNeverLost) {
  const std::vector<NamedFile> files{{"first", "1"}, {"at-file-done", "2"}, {"at-none-left", "3"}, {"at-end", "4"}};
  for (const NamedFile& file : files) WriteWholeFile(local.Path(file.name), file.contents);
  size_t next = 1;
  onStatus = [&](int status) {
    const bool isNoneLeft = status == PW_TRANSFER_STARTING && GetSourceFilenameLength(comm) == 0;
    // Indexed by the file whose turn it is: file 1 waits for a finished file, file 2 for the start
    // with no name left, file 3 for success. The last false stops the handler once next is 4, past
    // the end of the list.
    const bool isDue[] = {false, status == PW_TRANSFER_FILE_DONE, isNoneLeft, status == PW_TRANSFER_SUCCESS, false};
    if (isDue[next]) {
      EXPECT_TRUE(Upload(comm, files[next++].name.c_str()));
    }
  };
  // The upload made at the first success starts a second session, hence two receivers and two
  // successes.
  RunPeer(kZModemPeer, "sh -c 'rz && rz'");
  ASSERT_TRUE(Upload(comm, "first"));
  ExpectArrival(kZModemPeer, files, remote);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_SUCCESS), 2);
}

TEST_F(Queue, NameThatComesDuringTheGoodbyeIsSentBeforeSuccessIsReported) {
  WriteWholeFile(local.Path("a"), "");
  WriteWholeFile(local.Path("late"), "");
  SetProtocol(comm, PW_PROTOCOL_KERMIT);
  ASSERT_TRUE(Upload(comm, "a"));
  for (const std::string name : {"a", "late"}) {
    int number = 0;
    // The test plays the receiver and acknowledges each packet by its number. The files are empty,
    // so no 'D' packet comes between 'F' and 'Z'.
    for (const std::string& packet : {Packet('S', 0, "~* @-#"), Packet('F', 1, name), Packet('Z', 2), Packet('B', 3)}) {
      ASSERT_EQ(cable.ReceiveThrough("\r"), packet);
      // Packet 3 is the 'B' that closes the batch. The new name is queued before its
      // acknowledgement, so a second batch has to follow, beginning again at number 0.
      if (name == "a" && number == 3) {
        ASSERT_TRUE(Upload(comm, "late"));
      }
      cable.Send(Packet('Y', number++));
    }
  }
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  // The single 0 comes after both files.
  EXPECT_THAT(statuses, ElementsAre(2, 3, 4, 7, 2, 3, 4, 7, 0));
}

TEST_F(Queue, FailedWriteFailsTheTransfer) {
  const auto diskFull = HOOK_IMPORT(WriteFile, [](HANDLE file, auto... rest) {
    // Only handles to disk files fail; other writes reach the real function.
    return GetFileType(file) == FILE_TYPE_DISK ? FALSE : WriteFile(file, rest...);
  });
  SendWithKermit("a", "hello");
  ASSERT_TRUE(Download(comm, ""));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_THAT(statuses, ElementsAre(2, 3, 4, 5, -1));
}

TEST_F(Queue, LogFollowsTheSwitch) {
  for (const int on : {0, 1}) {
    DeleteLog();
    SetTracelyTransfer(comm, on);
    // The percent sign shows that names are not used as format strings: "%s" has to reach the log
    // unchanged.
    SendWithKermit("100%s", "hello");
    ASSERT_TRUE(Download(comm, ""));
    ASSERT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
    const std::string log = ReadLog();
    EXPECT_THAT(log, HasSubstr("Receiving 100%s"));
    for (const char* line : {"Transfer protocol is Kermit", "Source file=100%s", "5 bytes transferred"}) {
      // These lines must be there when the switch is 1 and absent when it is 0, unlike the one
      // above, which is logged either way.
      EXPECT_EQ(log.find(line) != std::string::npos, on) << line;
    }
  }
}

TEST_F(Queue, LogThatIsSwitchedOnMidwayGetsTheEnginesLines) {
  DeleteLog();
  onStatus = [&](int) { SetTracelyTransfer(comm, 1); };
  SendWithKermit("a", "hello");
  ASSERT_TRUE(Download(comm, ""));
  ASSERT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  // The switch goes on at the first status, too late for the source file's line but in time for
  // the engine's packets.
  EXPECT_THAT(ReadLog(), testing::AllOf(HasSubstr("ReceivePacket returns 'Z'."), Not(HasSubstr("Source file="))));
}

TEST(TransferPort, IsMadeTransparentAndRestored) {
  const FakeDevice device;
  TransferRig rig;
  SetSettings(rig.comm, "9600,e,7,1");
  SetHandshaking(rig.comm, PW_HANDSHAKE_XONXOFF);
  SetDiscardNulls(rig.comm, 1);
  SetParityReplace(rig.comm, '?');
  const auto describe = [&] {
    const DCB state = device.State();
    return Format("%d,%d %d%d%d%d", state.ByteSize, state.Parity, state.fInX, state.fOutX, state.fNull,
                  state.fErrorChar);
  };
  std::string during;
  // Keeps the port's state as it was at the last start, since later statuses leave the string
  // alone.
  rig.onStatus = [&](int status) { during = status == PW_TRANSFER_STARTING ? describe() : during; };
  rig.ExpectDownload(kYModemPeer, {{"a", "a"}});
  EXPECT_EQ(during, "8,0 0000");
  EXPECT_EQ(describe(), "7,2 1111");
  rig.ExpectDownload(kGKermitPeer, {{"b", "b"}});
  // Kermit keeps the host's seven bits and even parity, while YModem needs eight bits and none.
  // Both turn off flow control, null discarding and parity replacement.
  EXPECT_EQ(during, "7,2 0000");
  EXPECT_EQ(describe(), "7,2 1111");
}

TEST(TransferPort, DtrAndRtsStayAsTheHostSwitchedThem) {
  const FakeDevice device;
  TransferRig rig;
  for (const bool on : {false, true}) {
    SetRTS(rig.comm, on);
    // Starts out wrong, so the test also fails if the starting status never comes.
    bool rtsDuring = !on;
    rig.onStatus = [&](int status) {
      if (status == PW_TRANSFER_STARTING) rtsDuring = device.rts;
      // DTR is switched during the transfer, and restoring the port afterwards must not undo that.
      if (status == PW_TRANSFER_FILE_DONE) SetDTR(rig.comm, on);
    };
    rig.ExpectDownload(kGKermitPeer, {{"a", "a"}});
    EXPECT_EQ(rtsDuring, on);
    EXPECT_EQ(device.rts, on);
    EXPECT_EQ(device.dtr, on);
  }
}

TEST(TransferPort, UnpluggedAdapterDoesNotMakeTheThreadSpin) {
  FakeDevice device;
  TransferRig rig;
  SetProtocol(rig.comm, PW_PROTOCOL_ZMODEM);
  ASSERT_TRUE(Download(rig.comm, ""));
  // Waits for the engine's first byte, so that the adapter vanishes from under a running transfer.
  ASSERT_FALSE(rig.cable.Receive(1).empty());
  device.isUnplugged = true;
  const DWORD start = GetTickCount();
  ASSERT_TRUE(WaitUntil([&] { return device.failedCalls >= 50; }));
  // Fifty failed calls in at least 100 ms means 2 ms or more apiece on average; a loop without a
  // pause would be far quicker. The unsigned difference holds even if the tick count wraps.
  EXPECT_GE(GetTickCount() - start, 100U);
}

TEST(TransferTimer, SaturatesWhereTheTickCountWraps) {
  const auto clock = HOOK_IMPORT(GetTickCount, [] { return DWORD{0xFFFFFF00}; });
  EXPECT_EQ(CreateTimer(0x10), 0xFFFFFF10);
  // 0xFFFFFF00 plus 1000 would wrap to 0x2E8, a deadline that seems long past, so the result stays
  // at the maximum.
  EXPECT_EQ(CreateTimer(1000), 0xFFFFFFFF);
}

}  // namespace
