// What no host can reach.
#include "core/comm_fixture.h"
#include "core/comm_window.h"
#include "core/synchronous_io.h"
#include "platform/files.h"
#include "rig/test_files.h"

namespace {

using namespace testing;

std::string ReadPiece(CRingBuffer& ring) {
  // One Read hands out at most the run up to the end of the storage, so wrapped data takes two
  // calls.
  char piece[16];
  return {piece, ring.Read(piece)};
}

TEST(RingBuffer, HandsOutWrappedBytesInOrderAndKeepsThemWhenResized) {
  CRingBuffer ring(8);
  EXPECT_TRUE(ring.Write("12345"));
  // As the reader does: the wake resets the event, and a read that leaves nothing does not set it again.
  EXPECT_TRUE(ring.DataEvent().Wait(0));
  EXPECT_EQ(ReadPiece(ring), "12345");
  EXPECT_FALSE(ring.DataEvent().Wait(0));
  // The five bytes read before left the position at 5, so these seven lie at 5 to 7 and 0 to 3 and
  // come back as "abc" and "defg". One byte stays free, which is why the two of "hi" are refused.
  EXPECT_TRUE(ring.Write("abcdefg"));
  EXPECT_FALSE(ring.Write("hi"));
  EXPECT_EQ(ReadPiece(ring), "abc");
  EXPECT_TRUE(ring.DataEvent().Wait(0));
  EXPECT_EQ(ReadPiece(ring), "defg");

  EXPECT_TRUE(ring.Write("ABCDEF"));
  EXPECT_FALSE(ring.SetCapacity(5));
  EXPECT_TRUE(ring.SetCapacity(6));
  EXPECT_EQ(ReadPiece(ring), "ABCDEF");
}

TEST(FileWrappers, AppendAndReadLines) {
  const std::string path = TempFolder().Path("lines");
  for (const auto& [open, text] :
       {std::pair{&FCreate, "0123456789abcdefghijABCDE\r\n"}, {FopenAppend, "\xff\nz\r\r"}}) {
    const UniqueHandle file(open(path.c_str()));
    EXPECT_TRUE(WriteAll(file.Get(), text));
  }
  const UniqueHandle file(FopenRead(path.c_str()));
  std::vector<std::string> lines;
  for (char line[10]; Fgets(line, sizeof line, file.Get());) lines.emplace_back(line);
  // A full line of nine swallows the character after it, here the 9 and the j. Line feeds are
  // skipped, and the empty line before the last return ends the loop.
  EXPECT_THAT(lines, ElementsAre("012345678", "abcdefghi", "ABCDE", "\xffz"));
}

TEST(Worker, ThatDoesNotStopIsEndedByForce) {
  static HANDLE terminated;
  const auto hook = HOOK_IMPORT(TerminateThread, [](HANDLE thread, DWORD) { return terminated = thread, TRUE; });
  const KernelEvent release;
  WorkerThread worker(50);
  ASSERT_TRUE(worker.Start([&](const KernelEvent&) { release.Wait(INFINITE); }));
  worker.Stop();
  EXPECT_EQ(terminated, worker.Handle());
  // The hook ended nothing, so the thread still runs and uses release from this stack; it must be
  // over before the test returns.
  release.Set();
  WaitForSingleObject(worker.Handle(), INFINITE);
}

using SynchronousIo = OpenCommTest;

TEST_F(SynchronousIo, WritesInPiecesAndReadsWhatIsThere) {
  const CommRef record = FindRecord(comm);
  const std::string data = RandomBytes(5000);
  EXPECT_TRUE(WriteSynchronously(*record, data));
  SwitchSevenBit(*record, true);
  // Seven-bit mode clears the top bit: 0xC1 becomes 0x41, the letter A.
  EXPECT_TRUE(WriteSynchronously(*record, "\xc1z"));
  EXPECT_TRUE(cable.Receive(data.size() + 2) == data + "Az");

  CPortReader reader(record->Port());
  cable.Send("abc");
  EXPECT_TRUE(reader.WaitForCount(3, kPatience));
  EXPECT_FALSE(reader.WaitForCount(4, 0));
  char buffer[8];
  EXPECT_EQ(std::string(buffer, reader.Read(buffer)), "abc");
}

class AutomaticLookUp : public CommTest, public CommOwner {
 protected:
  AutomaticLookUp() {
    SetOwnerControl(comm, this);
    // The empty entry keeps its number, so OK is 0 and ERROR is 2.
    SetLookUpText(comm, "OK||ERROR", '|');
  }

  bool IsTapiConnected() const override { return false; }
  void OnCommEventMessage(HWND, int) override {}
  void OnLookUpEnded(std::string_view captured) override { ends.emplace_back(GetLookUpIndex(comm), captured); }

  void Feed(std::string_view text) const {
    for (const char character : text) LookUpChar(RecordOf(comm), character);
  }

  std::vector<std::pair<int, std::string>> ends;
};

TEST_F(AutomaticLookUp, EndsWithATargetOrAFullCapture) {
  Feed("textOK");
  SetLookUpInputLen(comm, 10);
  Feed("ATZ\r\nOK0123456okERROR");
  // With a limit of ten, "0123456okE" fills the capture and ends the look-up with -1; the
  // lower-case ok is no match here. The E still counts towards the next target, so ERROR is found
  // with nothing captured.
  EXPECT_THAT(ends, ElementsAre(Pair(0, ""), Pair(0, "ATZ\r\n"), Pair(-1, "0123456okE"), Pair(2, "")));
  EXPECT_EQ(GetLookUpIndex(comm), -1);
  SetLookUpInputLen(comm, -1);
  EXPECT_EQ(FindRecord(comm)->lookUp.LookUpInputLen, 0U);
}

TEST_F(AutomaticLookUp, TimesOutAcrossTheWrapAndDoesNotFindItsLastTargetAgain) {
  FakeClock clock;
  // The time-out is 200,000 ms and the wrap comes after 100,000. The first look, at 150,000, finds
  // the look-up still running; the second, at 300,000, ends it.
  clock.SetTo(0U - 100'000);
  SetLookUpTimeOut(comm, 200'000);
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  Open();
  Feed("OK");
  for (const size_t expected : {1, 2}) {
    clock.Advance(150'000);
    SendMessageA(comm, WM_TIMER, 0, 0);
    EXPECT_EQ(ends.size(), expected);
  }
  EXPECT_THAT(ends, ElementsAre(Pair(0, ""), Pair(-1, "")));
}

}  // namespace
