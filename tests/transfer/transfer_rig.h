// A comm object with an open port, and one of the independent programs at the far end of its cable.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/format.h"
#include "rig/comm_host.h"
#include "rig/test_files.h"

// Each command is followed by file names; that of a receiver only where the protocol carries none.
struct Peer {
  const char* name;
  int protocol;
  const char* sender;
  const char* receiver;

  bool CarriesNames() const { return protocol >= PW_PROTOCOL_YMODEM; }
  std::string ReceiveCommand(const std::string& file, const std::string& options = "") const {
    return Format("%s %s %s", receiver, options.c_str(), CarriesNames() ? "" : file.c_str());
  }

  void Run(Cable& cable, Cable::End end, const TempFolder& folder, const std::string& command) const {
    const Cable::Line line = protocol == PW_PROTOCOL_KERMIT ? Cable::Line::kTerminal : Cable::Line::kSocket;
    cable.RunPeer(Format("cd %s && exec %s", folder.LinuxPath().c_str(), command.c_str()), line, end);
  }
};

inline constexpr Peer kXModemPeer{"XModem", PW_PROTOCOL_XMODEM, "sx -b", "rx -b"};
inline constexpr Peer kXModemCrcPeer{"XModemCrc", PW_PROTOCOL_XMODEM_CRC, "sx -b", "rx -b -c"};
inline constexpr Peer kXModem1KPeer{"XModem1K", PW_PROTOCOL_XMODEM_1K, "sx -b -k", "rx -b -c"};
inline constexpr Peer kYModemPeer{"YModem", PW_PROTOCOL_YMODEM, "sb -b -k", "rb -b"};
inline constexpr Peer kYModemGPeer{"YModemG", PW_PROTOCOL_YMODEM_G, "sb -b -k",
                                   R"(python3 "$PORTWRIGHT_ROOT/tests/transfer/ymodem_g_receiver.py")"};
inline constexpr Peer kZModemPeer{"ZModem", PW_PROTOCOL_ZMODEM, "sz -b", "rz -b"};
// A receiver that asks for every control character to be escaped, and a sender that escapes them from the start.
inline constexpr Peer kZModemEscapingPeer{"ZModemEscaping", PW_PROTOCOL_ZMODEM, "sz -b -e", "rz -b -e"};
inline constexpr Peer kGKermitPeer{"GKermit", PW_PROTOCOL_KERMIT, "gkermit -qXSiP -e 94 -s", "gkermit -qXSiP -e 94 -r"};
inline constexpr Peer kCKermitPeer{"CKermit", PW_PROTOCOL_KERMIT, "kermit -Y -q -i -P -s", "kermit -Y -q -i -P -r"};

inline void PrintTo(const Peer& peer, std::ostream* out) { *out << peer.name; }

struct NamedFile {
  std::string name;
  std::string contents;
};

class TransferRig {
 public:
  explicit TransferRig(int baudRate = 0) : cable(baudRate) {
    EXPECT_TRUE(OpenPort(comm, cable.PortName()));
    SetXferPath(comm, local.Path().c_str());
    host.onEvent = [this](int event) {
      if (event != PW_EVENT_TRANSFER) return;
      statuses.push_back(GetTransferStatus(comm));
      if (onStatus) onStatus(statuses.back());
    };
  }

  // In the remote folder.
  void RunPeer(const Peer& peer, const std::string& command) {
    SetProtocol(comm, peer.protocol);
    peer.Run(cable, Cable::kFar, remote, command);
  }

  void StartUpload(const Peer& peer, const std::vector<NamedFile>& files, const std::string& options = "") {
    for (const NamedFile& file : files) WriteWholeFile(local.Path(file.name), file.contents);
    RunPeer(peer, peer.ReceiveCommand(files[0].name, options));
    for (const NamedFile& file : files) EXPECT_TRUE(Upload(comm, file.name.c_str())) << file.name;
  }

  void StartSender(const Peer& peer, const std::vector<NamedFile>& files, const std::string& options = "") {
    std::string command = peer.sender + (" " + options);
    for (const NamedFile& file : files) {
      WriteWholeFile(remote.Path(file.name), file.contents);
      command += " " + file.name;
    }
    RunPeer(peer, command);
  }

  void StartDownload(const Peer& peer, const std::vector<NamedFile>& files, const std::string& options = "") {
    StartSender(peer, files, options);
    EXPECT_TRUE(Download(comm, peer.CarriesNames() ? "" : files[0].name.c_str()));
  }

  // The status at the end, or the present one when the transfer does not end in time.
  int AwaitEnd() const {
    std::ignore = WaitUntil([this] { return GetTransferStatus(comm) <= PW_TRANSFER_SUCCESS; }, 4 * kPatience);
    return GetTransferStatus(comm);
  }

  // These run a whole transfer, and expect both sides to be content and the files to be the same.
  void ExpectUpload(const Peer& peer, const std::vector<NamedFile>& files) {
    StartUpload(peer, files);
    ExpectArrival(peer, files, remote);
  }

  void ExpectDownload(const Peer& peer, const std::vector<NamedFile>& files) {
    StartDownload(peer, files);
    ExpectArrival(peer, files, local);
  }

  void ExpectArrival(const Peer& peer, const std::vector<NamedFile>& files, const TempFolder& folder) {
    ASSERT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
    EXPECT_EQ(cable.WaitForPeer(), 0);
    for (NamedFile file : files) {
      constexpr size_t kBlock = 128;
      const std::string arrived = ReadWholeFile(folder.Path(file.name));
      // XModem cannot tell a file's length, and fills its last block.
      const bool isFilled =
          !peer.CarriesNames() && arrived.size() % kBlock == 0 && arrived.size() - file.contents.size() < 8 * kBlock;
      if (isFilled) file.contents.resize(arrived.size(), '\x1A');
      EXPECT_TRUE(FileExists(folder.Path(file.name))) << file.name;
      EXPECT_TRUE(arrived == file.contents) << file.name << ": " << arrived.size() << " of " << file.contents.size();
    }
  }

  // In place of the peer: bytes that mean nothing to any protocol, without end and at full speed. What is sent goes
  // nowhere, as on a line. The source is a shell command that writes them.
  void FillLineWithGarbage(const std::string& source = "exec yes 'line noise'") {
    cable.KillPeer();
    cable.SetBaudRate(921'600);
    // A command put in the background would read nothing but /dev/null, without the copy of its input.
    cable.RunPeer("exec 3<&0; cat <&3 >/dev/null & " + source);
  }

  // A source of garbage: the one byte, over and over.
  static std::string OnlyByte(char byte) {
    return Format("exec tr '\\0' '\\%03o' </dev/zero", static_cast<unsigned char>(byte));
  }

  void ExpectUsablePort() {
    cable.KillPeer();
    cable.SetDead(false);
    ASSERT_TRUE(OutputText(comm, "still there"));
    EXPECT_TRUE(cable.ReceiveThrough("still there").ends_with("still there"));
    cable.Send("so am I");
    std::string received;
    EXPECT_TRUE(WaitUntil([&] { return (received += TakeInput(comm)).ends_with("so am I"); }));
  }

  std::vector<int> statuses;  // one for each transfer event
  std::function<void(int status)> onStatus;
  TempFolder local;
  TempFolder remote;
  Cable cable;
  HostWindow host;
  HWND comm = CreateCommObject(host.Get());
};

class TransferTest : public testing::Test, public TransferRig {};

// A line with a speed and noise, which hits each way the bytes that the seed picks.
struct NoisyLine {
  int baudRate;
  int oneByteIn;
  unsigned seed;
};

// The seconds from the start to the last file's arrival, or nothing when a file did not arrive intact. Either side may
// run on any thread.
class NoisyUpload {
 public:
  // Runs on a thread of its own while an upload does, with the receiver's copy of the middle file.
  using Watcher = std::function<void(const std::string& path, const std::atomic<bool>& hasEnded)>;

  NoisyUpload(const NoisyLine& line, const std::vector<NamedFile>& files, Watcher watcher = {})
      : m_line(line), m_files(files), m_watcher(std::move(watcher)) {}

  // The peer's sender against its receiver, each at one end of a cable of their own.
  std::optional<double> BetweenPeers(const Peer& peer) const {
    const auto [from, to] = MakeFolders();
    Cable cable(m_line.baudRate);
    cable.SetNoise(m_line.oneByteIn, m_line.seed);
    std::string command = peer.sender;
    for (const NamedFile& file : m_files) {
      WriteWholeFile(from->Path(file.name), file.contents);
      command += " " + file.name;
    }
    const Clock::time_point start = Clock::now();
    peer.Run(cable, Cable::kFar, *to, peer.ReceiveCommand(m_files[0].name));
    peer.Run(cable, Cable::kNear, *from, command);
    const Watching watching(*this, *to);
    const bool hasEnded = cable.WaitForPeer(Cable::kFar, kLongest) == 0;
    const double seconds = SecondsSince(start);
    return hasEnded && cable.WaitForPeer(Cable::kNear) == 0 && HaveArrived(*to) ? std::optional(seconds) : std::nullopt;
  }

  // The library's upload to the peer's receiver: each file has to be reported done, too.
  std::optional<double> ToPeer(const Peer& peer) const {
    std::unique_lock lock(s_folders);
    TransferRig rig(m_line.baudRate);
    lock.unlock();
    SetSettings(rig.comm, Format("%d,n,8,1", m_line.baudRate).c_str());
    rig.cable.SetNoise(m_line.oneByteIn, m_line.seed);
    const Clock::time_point start = Clock::now();
    rig.StartUpload(peer, m_files);
    const Watching watching(*this, rig.remote);
    // For as long as it gets on: retries on a slow line outlast the rig's patience.
    for (long done = -1; rig.AwaitEnd() > 0 && GetTransferBytesTransferred(rig.comm) > done;) {
      done = GetTransferBytesTransferred(rig.comm);
    }
    const double seconds = SecondsSince(start);
    const bool isReported = GetTransferStatus(rig.comm) == PW_TRANSFER_SUCCESS &&
                            std::ranges::count(rig.statuses, PW_TRANSFER_FILE_DONE) == std::ssize(m_files);
    const bool hasEnded = rig.cable.WaitForPeer(Cable::kFar, kLongest) == 0;
    return isReported && hasEnded && HaveArrived(rig.remote) ? std::optional(seconds) : std::nullopt;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr DWORD kLongest = 10 * 60 * 1000;

  // For as long as it lives.
  class Watching {
   public:
    Watching(const NoisyUpload& upload, const TempFolder& folder) {
      if (!upload.m_watcher) return;
      const std::string path = folder.Path(upload.m_files[upload.m_files.size() / 2].name);
      m_thread = std::thread([this, &upload, path] { upload.m_watcher(path, m_hasEnded); });
    }
    ~Watching() {
      m_hasEnded = true;
      if (m_thread.joinable()) m_thread.join();
    }

   private:
    std::atomic<bool> m_hasEnded = false;
    std::thread m_thread;
  };

  static double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // They are numbered, and may be made on several threads at once.
  static std::pair<std::unique_ptr<TempFolder>, std::unique_ptr<TempFolder>> MakeFolders() {
    const std::lock_guard lock(s_folders);
    return {std::make_unique<TempFolder>(), std::make_unique<TempFolder>()};
  }

  bool HaveArrived(const TempFolder& folder) const {
    return std::ranges::all_of(m_files, [&](const NamedFile& file) {
      return FileExists(folder.Path(file.name)) && ReadWholeFile(folder.Path(file.name)) == file.contents;
    });
  }

  static inline std::mutex s_folders;
  NoisyLine m_line;
  std::vector<NamedFile> m_files;
  Watcher m_watcher;
};
