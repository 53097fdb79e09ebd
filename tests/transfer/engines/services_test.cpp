#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/format.h"
#include "resources/transfer_ids.h"
#include "transfer/memory_transfer.h"
#include "transfer/runtime/progress_dialog.h"

namespace {

using namespace std::string_literals;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;

class Services : public testing::Test {
 protected:
  MemoryTransfer line;
  _TRANSFER& transfer = line.record;
};

TEST(SenderName, StaysInTheFolderAndNamesNoDevice) {
  for (const std::string& name :
       {"../a"s, "a/../../b"s, "/a"s, "\\a"s, "a\\b"s, "C:a"s, "a:stream"s, "//host/share"s, "CON"s, "com1"s,
        "Nul.txt"s, "aux .tar.gz"s, "a/LPT9"s, "prn/a"s, "CONOUT$"s, "COM\xB2"s, "a\0b"s}) {
    EXPECT_FALSE(IsSafeSenderName(name)) << name;
  }
  for (const char* name : {"", "a.txt", "a/b/c.txt", "./a", ".profile", "COM10", "console", "a.con", "\xE9t\xE9 1"}) {
    EXPECT_TRUE(IsSafeSenderName(name)) << name;
  }
}

TEST(Paths, OnlyABareNameIsJoined) {
  EXPECT_EQ(MakeTransferPath("C:\\In", "a/b"), "C:\\In\\a/b");
  EXPECT_EQ(MakeTransferPath("C:\\In\\", "a"), "C:\\In\\a");
  EXPECT_EQ(MakeTransferPath("C:\\In", "x\\a"), "x\\a");
  EXPECT_EQ(MakeTransferPath("C:\\In", ""), "");
  EXPECT_EQ(MakeTransferPath("", "a"), "a");
  for (std::string name : {"C:\\x\\a.b", "C:a.b", "a.b"}) {
    xfStripPath(name);
    EXPECT_EQ(name, "a.b");
  }
}

TEST_F(Services, WaitLastsItsTimeAcrossTheWrapOfTheClock) {
  line.now = UINT32_MAX - 999;
  EXPECT_EQ(xfReceiveByte(transfer, 5000), kNoByte);
  EXPECT_EQ(line.now, 4000U);
  EXPECT_THAT(line.log, ElementsAre("Receive timeout."));

  line.input = "\xFF!";
  EXPECT_EQ(xfReceiveByte(transfer, 0), 0xFF);
  EXPECT_EQ(xfInCount(transfer), 1);
  xfClearInput(transfer);
  EXPECT_EQ(xfReceiveByte(transfer, 0), kNoByte);
  EXPECT_EQ(line.now, 4000U);
}

TEST_F(Services, ClosedPortEndsEveryWaitAndSetsTheAbortFlag) {
  line.isPortOpen = false;
  const std::function<void()> calls[] = {[&] { EXPECT_EQ(xfReceiveByte(transfer, 1000), kNoByte); },
                                         [&] { EXPECT_FALSE(xfSendByte(transfer, 'a')); },
                                         [&] { xfDelay(transfer, 1000); }, [&] { xfFlushOutput(transfer); }};
  for (const auto& call : calls) {
    line.abort = false;
    call();
    EXPECT_TRUE(line.abort);
  }
  EXPECT_EQ(line.now, 0U);
}

TEST_F(Services, CancelWaitsForSilenceButNotForEver) {
  line.replies = {"rest of", "a block"};
  CancelTransfer(transfer);
  EXPECT_EQ(line.sent, std::string(10, '\x18') + std::string(10, '\b'));
  EXPECT_EQ(line.now, 2000U);
  EXPECT_EQ(line.Unread(), "");
  EXPECT_TRUE(line.abort);

  // A sentence every half second, or every 1.9 seconds: the wait for the next must not outlast the ten seconds either.
  for (const int silences : {5, 19}) {
    line.replies.clear();
    for (int sentence = 0; sentence < 600; ++sentence) {
      line.replies.push_back("$GPGGA");
      line.replies.insert(line.replies.end(), silences, "");
    }
    const uint32_t start = line.now;
    CancelTransfer(transfer);
    // With at most one read's time, 100 ms on this line.
    EXPECT_LE(line.now - start, 10'100U) << silences;
  }
}

// What the far side still owes after a cancel is waited for, but only as long as the hold lasts.
TEST_F(Services, HoldLetsTheWaitsInsideItOutlastACancelButNotItsDeadline) {
  line.abort = true;
  line.replies = {"", "", "a"};
  {
    const CancelHold hold(transfer, 1000);
    EXPECT_FALSE(xfGetAbort(transfer));
    EXPECT_EQ(xfReceiveByte(transfer, 5000), 'a');
    EXPECT_EQ(line.now, 200U);
    {
      const CancelHold longer(transfer, 5000);
      EXPECT_EQ(xfReceiveByte(transfer, 5000), kNoByte);
    }
    EXPECT_EQ(line.now, 1000U);
    xfDelay(transfer, 1000);
    EXPECT_EQ(line.now, 1000U);
  }
  EXPECT_TRUE(xfGetAbort(transfer));

  // A cancel that comes meanwhile is kept for the end; a closed port ends the waits.
  line.abort = false;
  {
    const CancelHold hold(transfer, 1000);
    line.abort = true;
    EXPECT_FALSE(xfGetAbort(transfer));
    line.isPortOpen = false;
    EXPECT_EQ(xfReceiveByte(transfer, 1000), kNoByte);
  }
  EXPECT_EQ(line.now, 1000U);
  EXPECT_TRUE(xfGetAbort(transfer));
}

TEST_F(Services, ProgressFillsTheDialog) {
  xfBeginFile(transfer);
  xfSetTotalSize(transfer, kUnknownSize);
  EXPECT_EQ(line.items[IDC_XFER_SIZE], "");
  xfSetTotalSize(transfer, 100'000'000);
  xfSetProgress(transfer, 128, 128);
  EXPECT_EQ(line.items[IDC_XFER_TIME], "");
  line.now += 3'723'000;
  xfSetProgress(transfer, 60'000'000, 1024);
  EXPECT_EQ(line.percentage, 60);
  EXPECT_EQ(line.items[IDC_XFER_BYTES], "60000000 bytes");
  EXPECT_EQ(line.items[IDC_XFER_SIZE], "100000000 bytes");
  EXPECT_EQ(line.items[IDC_XFER_TIME], "01:02:03");
  EXPECT_EQ(line.items[IDC_XFER_BLOCK], "1024");

  xfSetTotalSize(transfer, 5'000'000'000);
  EXPECT_THAT(line.sizes, ElementsAre(100'000'000, INT32_MAX));
}

TEST(Panel, FramesItsColourRaisedOrSunken) {
  constexpr COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128), kFill = RGB(0, 0, 255), kNone = 0;
  const ClientDC screen(nullptr);
  const std::unique_ptr<HDC__, decltype(&DeleteDC)> dc(CreateCompatibleDC(screen.Get()), DeleteDC);
  const UniqueGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), 8, 8));
  const ScopedSelection selection(dc.get(), bitmap.get());
  const auto pixels = [&] {
    // The top and left edges, the right and bottom ones, the inside, and around the panel.
    return std::array{GetPixel(dc.get(), 3, 1), GetPixel(dc.get(), 1, 2), GetPixel(dc.get(), 5, 2),
                      GetPixel(dc.get(), 3, 4), GetPixel(dc.get(), 3, 2), GetPixel(dc.get(), 6, 2),
                      GetPixel(dc.get(), 3, 5)};
  };
  for (const bool isRaised : {true, false}) {
    PatBlt(dc.get(), 0, 0, 8, 8, BLACKNESS);
    DrawPanel(dc.get(), 1, 1, 5, 4, kFill, isRaised);
    const COLORREF light = isRaised ? kWhite : kGrey, shadow = isRaised ? kGrey : kWhite;
    EXPECT_THAT(pixels(), ElementsAre(light, light, shadow, shadow, kFill, kNone, kNone)) << isRaised;
  }
  PatBlt(dc.get(), 0, 0, 8, 8, BLACKNESS);
  DrawPanel(dc.get(), 1, 1, 0, 4, kFill, true);
  DrawPanel(dc.get(), 1, 1, 5, 0, kFill, true);
  EXPECT_THAT(pixels(), Each(kNone));
}

TEST_F(Services, FileWithoutANameGetsTheFirstFreeOne) {
  line.files.contents["in\\UNTITLED.000"];
  transfer.protocol = kProtocolXModemCrc;
  std::string name;
  xfBeginReceiveFile(transfer, name, name);
  EXPECT_EQ(name, "in\\UNTITLED.001");
  EXPECT_EQ(line.caption, "Receiving in\\UNTITLED.001 (XModem CRC)");

  for (int number = 1; number < 999; ++number) line.files.contents[Format("in\\UNTITLED.%03d", number)];
  EXPECT_EQ(xfUniqueFilename(transfer), "in\\UNTITLED.999");
  line.files.contents["in\\UNTITLED.999"];
  EXPECT_EQ(xfUniqueFilename(transfer), "");
  EXPECT_THAT(line.log, Contains("Unique filename:in\\UNTITLED.999 after 1000"));
}

}  // namespace
