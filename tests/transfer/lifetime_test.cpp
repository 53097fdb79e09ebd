// Ending a transfer from outside and from inside its events, and its dialog.
#include <commctrl.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/handle.h"
#include "resources/transfer_ids.h"
#include "rig/dialog_driver.h"
#include "rig/import_hook.h"
#include "rig/process_usage.h"
#include "transfer/kermit_wire.h"
#include "transfer/transfer_rig.h"

namespace {

// TransferCallback is a plain function and can capture nothing, so a test's lambda reaches it
// through this variable. The lambdas hold references to locals of their test, so each test assigns
// its own before it installs the handler.
std::function<void()> onCallback;

int CALLBACK TransferCallback(HWND, int, int event) {
  if (event == PW_EVENT_TRANSFER) onCallback();
  return 0;
}

// Asks for the file with no sharing at all, which Windows refuses with a sharing violation while
// another handle to it is open. A file that does not exist gives a different error and counts as
// not open.
bool IsLeftOpen(const std::string& path) {
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

HWND ProgressDialogOf(HWND parent) {
  // A dialog is a top-level window that its parent owns, so the search goes over top-level windows
  // of the system's dialog class and compares owners. Each search resumes behind the last find,
  // which passes over dialogs that belong to others.
  for (HWND dialog = nullptr; (dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr));) {
    if (GetWindow(dialog, GW_OWNER) == parent) return dialog;
  }
  return nullptr;
}

// While it lives, what the library frees stays unused, and reads as a value that no pointer has. A read through a stale
// pointer then fails at once.
class FreedMemory {
 public:
  FreedMemory() : m_hook("free", reinterpret_cast<void*>(&Keep)) {}
  FreedMemory(const FreedMemory&) = delete;
  FreedMemory& operator=(const FreedMemory&) = delete;
  ~FreedMemory() = default;

  static bool Holds(const void* address) {
    const std::scoped_lock lock(Kept().lock);
    // The end is exclusive: a block of 16 bytes at 1000 holds 1000 to 1015.
    return std::ranges::any_of(Kept().blocks, [&](const std::pair<char*, size_t>& block) {
      return address >= block.first && address < block.first + block.second;
    });
  }

 private:
  struct Blocks {
    std::mutex lock;
    std::vector<std::pair<char*, size_t>> blocks;
  };

  // Left to the end of the process: a thread of the library may still be on its way out when the hook goes.
  static Blocks& Kept() {
    static auto* const kept = new Blocks;
    return *kept;
  }

  // Stands in for free and never releases the block, so its address cannot be given out again and
  // Holds stays true for it. The block is filled before it is listed: whoever sees it in Holds can
  // count on the fill being there.
  static void Keep(void* block) {
    if (!block) return;
    const size_t size = _msize(block);
    std::memset(block, 0xDD, size);
    const std::scoped_lock lock(Kept().lock);
    Kept().blocks.emplace_back(static_cast<char*>(block), size);
  }

  const ImportHook m_hook;
};

// A Kermit download with a modal dialog, whose sender is the test.
struct Scene : TransferRig {
  Scene() {
    SetProtocol(comm, PW_PROTOCOL_KERMIT);
    SetTransferDialogType(comm, PW_DIALOG_MODAL);
  }

  // The packets are sent before the download starts, so the library finds them waiting. Without
  // isWhole the batch stops after "hello", with the file still open and the library waiting for
  // packet 3, which holds the transfer in mid-file for as long as a test needs.
  void Start(bool isWhole) {
    cable.Send(Packet('S', 0) + Packet('F', 1, "a") + Packet('D', 2, "hello") +
               (isWhole ? Packet('Z', 3) + Packet('B', 4) : ""));
    ASSERT_TRUE(Download(comm, ""));
  }

  // Its answer goes before its progress is reported, which a close that came between would leave unreported.
  void AwaitData() {
    ASSERT_TRUE(cable.ReceiveThrough(Packet('Y', 2)).ends_with(Packet('Y', 2)));
    ASSERT_TRUE(WaitUntil([&] {
      DispatchWaitingMessages();
      return std::ranges::count(statuses, PW_TRANSFER_TRANSFERRING) > 0;
    }));
  }
  // Undoes what a modal transfer holds: the host disabled, the dialog shown and the file "a" open.
  // It asks the host window, so it says nothing useful once that window is destroyed.
  bool IsTidy() const {
    return IsWindowEnabled(host.Get()) && !ProgressDialogOf(host.Get()) && !IsLeftOpen(local.Path("a"));
  }
};

class Lifetime : public testing::Test {
 protected:
  // The replacement ends no thread and reports failure to the library, so a forced end fails the
  // test in whichever of this fixture's tests it happens.
  const ImportHook noForce = HOOK_IMPORT(TerminateThread, [](HANDLE, DWORD) {
    ADD_FAILURE() << "a thread was ended by force";
    return FALSE;
  });
};

TEST_F(Lifetime, CloseFailsTheTransferAndLeavesTheObjectUsable) {
  Scene scene;
  scene.Start(false);
  scene.AwaitData();
  // These two hold before the close, so that the tidy state after it is known to be the work of
  // the close.
  ASSERT_FALSE(IsWindowEnabled(scene.host.Get()));
  ASSERT_TRUE(IsLeftOpen(scene.local.Path("a")));
  ASSERT_TRUE(SetPortOpen(scene.comm, 0, nullptr));
  EXPECT_TRUE(scene.IsTidy());
  EXPECT_EQ(GetTransferStatus(scene.comm), PW_TRANSFER_FAILED);
  EXPECT_EQ(ReadWholeFile(scene.local.Path("a")), "hello");
  // The status is already final when the close returns, but its event may still be in the host's
  // queue.
  DispatchWaitingMessages();
  EXPECT_THAT(scene.statuses, testing::ElementsAre(2, 3, 4, -1));

  ASSERT_TRUE(OpenPort(scene.comm, scene.cable.PortName()));
  scene.ExpectUpload(kZModemPeer, {{"b", RandomBytes(3000)}});
}

TEST_F(Lifetime, DestroyingTheObjectOrItsParentLeavesNoThreadOrHandle) {
  int threads = 0;
  int handles = 0;
  for (int round = 0; round < 5; ++round) {
    {
      Scene scene;
      scene.Start(false);
      // Round 2 does not wait for data, so the object is destroyed at whatever early point the
      // transfer has reached. Even rounds destroy the object, odd ones the host window.
      if (round != 2) scene.AwaitData();
      ASSERT_TRUE(round % 2 ? DestroyWindow(scene.host.Get()) : DestroyCommObject(scene.comm));
      EXPECT_TRUE(round % 2 ? !IsLeftOpen(scene.local.Path("a")) : scene.IsTidy());
      DispatchWaitingMessages();
      EXPECT_EQ(std::ranges::count(scene.statuses, PW_TRANSFER_FAILED), 0);
    }
    // Counted after the first round and outside its scope, so that whatever the first use sets up
    // for good belongs to the baseline and only growth per round fails the test.
    if (round == 0) std::tie(threads, handles) = std::pair(CountThreads(), CountHandles());
  }
  EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= threads && CountHandles() <= handles; }));
}

enum Action { kClose, kDestroy, kRestart };

class InsideEvent : public Lifetime, public testing::WithParamInterface<std::tuple<Action, bool>> {};

TEST_P(InsideEvent, AnyEventMayEndTheTransfer) {
  const auto [action, onTransferThread] = GetParam();
  for (const int fatalStatus : {2, 3, 4, 7, 0}) {
    SCOPED_TRACE(fatalStatus);
    Scene scene;
    // With the handler installed the callback runs on the transfer's thread while the test's
    // thread polls these.
    std::atomic<bool> hasActed = false;
    std::atomic<bool> hasReturned = false;
    std::atomic<int> endsSince = 0;
    onCallback = [&, action = action] {
      const int status = GetTransferStatus(scene.comm);
      // Counts before the exchange below, so the event that acts is not counted as an end that
      // followed it. After a restart only the second download's success counts.
      if (hasActed) endsSince += status == (action == kRestart ? PW_TRANSFER_SUCCESS : PW_TRANSFER_FAILED);
      // The flag is set before the action: events that arrive while the action runs must not act
      // again.
      if (status != fatalStatus || hasActed.exchange(true)) return;
      EXPECT_TRUE(action == kDestroy ? DestroyCommObject(scene.comm) : SetPortOpen(scene.comm, 0, nullptr));
      if (action == kRestart) {
        EXPECT_TRUE(OpenPort(scene.comm, scene.cable.PortName()));
        EXPECT_TRUE(Download(scene.comm, "b"));
      }
      // Set last, so that the test sends the second batch only when the port is open again and the
      // new download has begun.
      hasReturned = true;
    };
    scene.onStatus = [](int) { onCallback(); };
    SetEventHandler(scene.comm, onTransferThread ? TransferCallback : nullptr);
    scene.Start(true);
    ASSERT_TRUE(WaitUntil([&] { return hasReturned.load(); }));

    if (action == kRestart) {
      // The name packet is empty here; the file gets the "b" that was passed to Download.
      scene.cable.Send(Packet('S', 0) + Packet('F', 1) + Packet('D', 2, "again") + Packet('Z', 3) + Packet('B', 4));
      EXPECT_EQ(scene.AwaitEnd(), PW_TRANSFER_SUCCESS);
      EXPECT_EQ(ReadWholeFile(scene.local.Path("b")), "again");
    }
    // One end is due after a restart, or after a close that cut the transfer short. A close from
    // within the success event finds the transfer ended, and a destroyed object reports nothing,
    // so both expect 0.
    const int endsDue = action == kRestart || (action == kClose && fatalStatus != PW_TRANSFER_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return scene.IsTidy() && endsSince >= endsDue; }));
    EXPECT_EQ(endsSince, endsDue);
    EXPECT_EQ(IsWindow(scene.comm), action != kDestroy);
    // The host had not yet agreed to the name.
    EXPECT_EQ(FileExists(scene.local.Path("a")), fatalStatus != 2 && fatalStatus != 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, InsideEvent,
                         testing::Combine(testing::Values(kClose, kDestroy, kRestart), testing::Bool()));

TEST(ProgressDialog, ShowsTheFileAndCancelsIt) {
  TransferRig rig(115'200);
  ShowWindow(rig.host.Get(), SW_SHOW);
  SetTransferDialogType(rig.comm, PW_DIALOG_MODAL);
  rig.onStatus = [&](int status) {
    const int bytes = GetTransferBytesTransferred(rig.comm);
    if (status != PW_TRANSFER_TRANSFERRING || bytes == 0) return;
    const DialogDriver dialog(ProgressDialogOf(rig.host.Get()));
    EXPECT_EQ(dialog.Text(IDC_XFER_BYTES), Format("%d bytes", bytes));
    // The bar has 100 steps for 90,000 bytes: at 20,480 bytes it stands at 22.
    EXPECT_EQ(SendMessageA(dialog.Item(IDC_XFER_BAR), PBM_GETPOS, 0, 0), bytes / 900);
  };
  rig.StartUpload(kYModemPeer, {{"report.bin", RandomBytes(90'000)}});
  ASSERT_TRUE(WaitUntil([&] { return GetTransferBytesTransferred(rig.comm) > 20'000; }));

  const DialogDriver dialog(FindDialog("Sending " + rig.local.Path("report.bin") + " (YModem)"));
  ASSERT_TRUE(dialog.IsOpen());
  EXPECT_FALSE(IsWindowEnabled(rig.host.Get()));
  EXPECT_EQ(dialog.Text(IDC_XFER_SIZE), "90000 bytes");
  EXPECT_EQ(dialog.Text(IDC_XFER_BLOCK), "1024");
  EXPECT_THAT(dialog.Text(IDC_XFER_TIME), testing::StartsWith("00:00:"));
  EXPECT_TRUE(Animate_Play(dialog.Item(IDC_XFER_ANIMATION), 0, -1, -1)) << "no clip is open";
  SaveScreenshot("transfer_progress");

  auto* const transfer = reinterpret_cast<_TRANSFER*>(GetWindowLongPtrA(dialog.Window(), GWLP_USERDATA));
  // While the transfer lives, only the timer decides: one with time left has not expired, one of
  // zero has.
  EXPECT_FALSE(TimerExpired(transfer, CreateTimer(kPatience)));
  EXPECT_TRUE(TimerExpired(transfer, CreateTimer(0)));
  dialog.Click(IDCANCEL);
  EXPECT_FALSE(dialog.IsEnabled(IDCANCEL));
  EXPECT_EQ(rig.AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_TRUE(IsWindowEnabled(rig.host.Get()));
  EXPECT_FALSE(IsWindow(dialog.Window()));
  // A status of 0 would mean that the peer believes it has the whole file.
  EXPECT_GT(rig.cable.WaitForPeer(), 0);
  rig.ExpectUsablePort();
}

TEST(ProgressDialog, ItsDataTellsTheTimerNothingOnceTheTransferHasGone) {
  // Must outlive the scene, so that the transfer's memory is kept when the library frees it.
  const FreedMemory freed;
  _TRANSFER* kept = nullptr;
  {
    Scene scene;
    scene.Start(false);
    scene.AwaitData();
    kept = reinterpret_cast<_TRANSFER*>(GetWindowLongPtrA(ProgressDialogOf(scene.host.Get()), GWLP_USERDATA));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(TimerExpired(kept, CreateTimer(kPatience)));
    ASSERT_TRUE(DestroyCommObject(scene.comm));
    // The same fresh timer now counts as expired, because the transfer is gone. A loop that waits
    // on it would otherwise go on.
    EXPECT_TRUE(TimerExpired(kept, CreateTimer(kPatience)));
  }
  // The memory may be freed later than the object is destroyed. Only from here on does the next
  // check use a pointer to freed memory.
  ASSERT_TRUE(WaitUntil([&] { return freed.Holds(kept); }));
  EXPECT_TRUE(TimerExpired(kept, CreateTimer(kPatience)));
  std::string neverGiven(4096, '\0');
  EXPECT_TRUE(TimerExpired(reinterpret_cast<_TRANSFER*>(neverGiven.data()), CreateTimer(kPatience)));
}

TEST(ProgressDialog, ModelessOneLeavesItsChosenParentEnabled) {
  Scene scene;
  const HostWindow other;
  SetDialogParent(scene.comm, other.Get());
  SetTransferDialogType(scene.comm, PW_DIALOG_MODELESS);
  scene.Start(false);
  scene.AwaitData();
  const DialogDriver dialog(ProgressDialogOf(other.Get()));
  EXPECT_TRUE(dialog.IsOpen() && IsWindowEnabled(other.Get()) && IsWindowEnabled(scene.host.Get()));
  DispatchWaitingMessages();
  // Closing the window is a cancel. SendMessage returns after the dialog has handled it, so the
  // text can be checked at once.
  SendMessageA(dialog.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog.Text(IDC_XFER_STATUS), "Terminating transfer...");
  EXPECT_EQ(scene.AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_THAT(scene.cable.ReceiveWaiting(), testing::EndsWith(std::string(10, '\x18') + std::string(10, '\b')));
}

TEST(Cancel, ByAbortAtOnceOrByAQuitMessage) {
  Scene scene;
  SetTransferDialogType(scene.comm, PW_DIALOG_NONE);
  onCallback = [&] {
    EXPECT_FALSE(ProgressDialogOf(scene.host.Get()));
    // The quit message goes to the queue of the calling thread, which is the transfer's own once
    // TransferCallback is installed.
    if (GetTransferStatus(scene.comm) == PW_TRANSFER_TRANSFERRING) PostQuitMessage(0);
  };
  ASSERT_TRUE(Download(scene.comm, ""));
  AbortTransfer(scene.comm);
  EXPECT_EQ(scene.AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_THAT(scene.cable.ReceiveWaiting(), testing::HasSubstr(std::string(10, '\x18')));

  SetEventHandler(scene.comm, TransferCallback);
  scene.Start(false);
  EXPECT_THAT(scene.cable.ReceiveThrough("\b"), testing::HasSubstr(std::string(10, '\x18')));
  SetEventHandler(scene.comm, nullptr);
  EXPECT_EQ(scene.AwaitEnd(), PW_TRANSFER_FAILED);
}

}  // namespace
