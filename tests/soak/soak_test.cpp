// Faults in combination, on four hosted controls at once. For a longer run, or other choices:
//   PORTWRIGHT_SOAK_SECONDS=600 PORTWRIGHT_SOAK_SEED=2 tests/rig/run build/soak.exe
#include <random>

#include "control/fixture/control_fixture.h"
#include "platform/deadline.h"
#include "rig/process_usage.h"
#include "transfer/transfer_rig.h"

namespace {

constexpr int kBaudRate = 460'800;
constexpr DWORD kRoundLength = 10'000;
constexpr DWORD kStep = 25;
// For what is left of one transfer to leave the line. No protocol can tell an old acknowledgement from a new one.
constexpr DWORD kQuietTime = 500;
constexpr size_t kXModemBlock = 128;
// Wine 8 loses this much in each WaitCommEvent that has to wait, in any program: the thread-local data of a helper
// thread.
constexpr int kWineLeakPerWait = 180;

constexpr Peer kPeers[] = {kXModemPeer, kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kZModemPeer, kGKermitPeer};
constexpr const char* kEvents[] = {"OnComm",     "PrepareFile",        "StartFile",        "TransferBlock",
                                   "FinishFile", "FinishFileTransfer", "AbortFileTransfer"};

int Setting(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value ? std::stoi(value) : otherwise;
}

struct World {
  int Below(int limit) { return static_cast<int>(random() % limit); }
  bool OneIn(int chances) { return Below(chances) == 0; }
  template <class Item, size_t kCount>
  const Item& Any(const Item (&items)[kCount]) {
    return items[Below(kCount)];
  }

  std::mt19937 random{static_cast<unsigned>(Setting("PORTWRIGHT_SOAK_SEED", 1))};
  FakeDevice device;
  TempFolder local;
  TempFolder remote;
  int filesMade = 0;
  std::map<std::string, int> tally;
};

// One control on its form, with its cable.
class Station {
 public:
  explicit Station(World& world) : m_world(world) {
    for (const char* event : kEvents) m_sink.on[event] = [this, event](const auto&) { OnEvent(event); };
  }
  ~Station() {
    m_sink.on.clear();
    Release();
    DropTransfer();
  }

  void Step() {
    m_sink.Take();
    if (m_transfer && m_transfer->succeeded) return CheckArrival();
    if (m_transfer && (!m_control || Number("XferStatus") < 0)) DropTransfer();
    if (!m_control) return Create();
    if (!Number("PortOpen")) return Open();
    if (m_world.OneIn(m_transfer ? 100 : 40)) return Disturb("");
    if (m_world.OneIn(20)) Resize();
    if (!m_transfer && m_quiet.HasPassed() && Number("XferStatus") <= 0) StartTransfer();
  }

 private:
  struct Transfer {
    Peer peer;
    std::string contents;
    std::string source;
    std::string target;
    std::optional<Deadline> succeeded;  // a peer may still be closing its file
  };

  void Set(const char* name, const Value& value) {
    EXPECT_EQ(CallMember(*m_control, name, DISPATCH_PROPERTYPUT, {value}).error, "") << name;
  }
  long Number(const char* name) { return AsLong(CallMember(*m_control, name, DISPATCH_PROPERTYGET, {}).value).value(); }

  void Create() {
    m_control = CreateControl();
    m_sink.Connect(m_control.Get());
    m_host.emplace(m_control.Get());
    Set("ScrollRows", 50);
    Set("AutoZModem", false);
    Set("Interval", m_world.OneIn(4) ? 30 : 0);
    Set("XferPath", m_world.local.Path());
  }

  void Release() {
    m_host.reset();
    m_control.Reset();
  }

  void Open() {
    DropTransfer();
    m_cable.emplace(kBaudRate);
    Set("CommPort", m_cable->PortNumber());
    Set("PortOpen", true);
    ++m_world.tally[Number("PortOpen") ? "opens" : "opens of an unplugged port"];
    m_cable->Send(RandomBytes(m_world.Below(3000), m_world.random()));
  }

  void Resize() {
    ++m_world.tally["resizes"];
    MoveWindow(m_host->ControlWindow(), 0, 0, m_world.Below(700), m_world.Below(460), TRUE);
    Set(m_world.OneIn(2) ? "Rows" : "Columns", 1 + m_world.Below(132));
  }

  void Disturb(const std::string& where) {
    const int choice = m_world.Below(3);
    ++m_world.tally[std::array{"aborts", "closes", "releases"}[choice] + where];
    if (choice == 0) Set("AbortTransfer", true);
    if (choice == 1) Set("PortOpen", false);
    if (choice == 2) Release();
  }

  void OnEvent(std::string_view event) {
    if (event == "FinishFileTransfer" && m_transfer) m_transfer->succeeded.emplace(kPatience);
    if (!m_control || event != m_trap) return;
    m_trap = {};
    Disturb(" inside a handler");
  }

  void StartTransfer() {
    const Peer& peer = m_world.Any(kPeers);
    const bool isUpload = m_world.OneIn(2);
    const std::string name = Format("file%d", ++m_world.filesMade);
    const size_t size = m_world.Below(peer.protocol == PW_PROTOCOL_KERMIT ? 5'000 : 30'000);
    m_transfer = {peer, RandomBytes(size, m_world.random()), m_world.remote.Path(name), m_world.local.Path(name), {}};
    if (isUpload) std::swap(m_transfer->source, m_transfer->target);
    WriteWholeFile(m_transfer->source, m_transfer->contents);
    m_trap = m_world.OneIn(3) ? m_world.Any(kEvents) : "";

    // A sum of six or eight bits lets some damage through, which is no fault of the library's.
    const bool hasCrc = peer.protocol != PW_PROTOCOL_XMODEM && peer.protocol != PW_PROTOCOL_KERMIT;
    if (hasCrc && m_world.OneIn(3)) {
      ++m_world.tally["noisy transfers"];
      m_cable->SetNoise(10'000, m_world.random());
    }
    Set("XferProtocol", peer.protocol);
    Set("XferStatusDialog", m_world.Below(3));
    peer.Run(*m_cable, Cable::kFar, m_world.remote, isUpload ? peer.ReceiveCommand(name) : peer.sender + (" " + name));
    if (isUpload) return Set("Upload", name);
    Set("Download", peer.CarriesNames() ? "" : name);
  }

  void CheckArrival() {
    std::string expected = m_transfer->contents;
    const std::string arrived = ReadWholeFile(m_transfer->target);
    if (!m_transfer->peer.CarriesNames() && arrived.size() - expected.size() < 8 * kXModemBlock) {
      expected.resize(arrived.size(), '\x1A');
    }
    if (arrived != expected && !m_transfer->succeeded->HasPassed()) return;
    EXPECT_TRUE(arrived == expected) << m_transfer->peer.name << " reported success for " << m_transfer->target
                                     << " with " << arrived.size() << " bytes of " << expected.size();
    ++m_world.tally[m_transfer->source.starts_with(m_world.local.Path()) ? "uploads checked" : "downloads checked"];
    DropTransfer();
  }

  void DropTransfer() {
    m_quiet = Deadline(kQuietTime);
    if (!m_transfer) return;
    m_cable->KillPeer();
    m_cable->SetNoise(0, 0);
    m_cable->ReceiveWaiting();
    for (const std::string& path : {m_transfer->source, m_transfer->target}) {
      EXPECT_TRUE(DeleteFileA(path.c_str()) || !FileExists(path) ||
                  WaitUntil([&] { return DeleteFileA(path.c_str()); }))
          << path << " was left open";
    }
    m_transfer.reset();
  }

  World& m_world;
  std::optional<Cable> m_cable;
  EventSink m_sink;
  ComPtr<IKelComm> m_control;
  std::optional<AxHost> m_host;
  std::optional<Transfer> m_transfer;
  Deadline m_quiet{0};
  std::string_view m_trap;  // the event whose handler does some mischief
};

// Ends with every control released, in the middle of whatever it was doing.
void RunRound(World& world) {
  Station stations[] = {Station(world), Station(world), Station(world), Station(world)};
  for (const Deadline end(kRoundLength); !end.HasPassed() && !testing::Test::HasFailure();) {
    for (Station& station : stations) station.Step();
    if (world.OneIn(world.device.isUnplugged ? 8 : 150)) {
      world.device.isUnplugged = !world.device.isUnplugged;
      world.tally["unpluggings"] += world.device.isUnplugged;
    }
    DispatchMessagesFor(kStep);
  }
}

TEST(Soak, NothingBreaksAndNothingGrows) {
  World world;
  const int threads = CountThreads();
  const auto runRound = [&] {
    RunRound(world);
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= threads; })) << CountThreads() - threads << " threads remain";
  };
  // Windows keeps a little from the first use of each facility, so growth counts from when all have been used.
  const Deadline end(1000 * Setting("PORTWRIGHT_SOAK_SECONDS", 30));
  for (int round = 0; round < 10 && !(world.tally["uploads checked"] && world.tally["downloads checked"]); ++round) {
    runRound();
  }
  ASSERT_TRUE(world.tally["uploads checked"] && world.tally["downloads checked"]);
  const std::map<HANDLE, std::string> handlesBefore = DescribeHandles();
  const int handles = static_cast<int>(handlesBefore.size());
  const auto ownBytes = [&] {
    return static_cast<int>(HeapBytesInUse()) - kWineLeakPerWait * world.device.pendingWaits;
  };
  const int bytes = ownBytes();
  do {
    runRound();
  } while (!end.HasPassed() && !HasFailure());

  for (const auto& [what, count] : world.tally) std::printf("%6d %s\n", count, what.c_str());
  std::printf("handles %d -> %d, heap bytes %d -> %d\n", handles, CountHandles(), bytes, ownBytes());
  EXPECT_LE(CountHandles(), handles) << "new:" << HandlesSince(handlesBefore);
  EXPECT_LT(ownBytes(), bytes + 64 * 1024);
}

}  // namespace
