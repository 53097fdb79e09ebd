// An engine with the real services above a line, a disk, a clock and a comm object that are all in memory. Waiting only
// moves the clock. It includes no Windows header.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "transfer/engines.h"
#include "transfer/environment.h"
#include "transfer/memory_files.h"
#include "transfer/services.h"

class MemoryTransfer : private TransferEnvironment {
 public:
  virtual ~MemoryTransfer() = default;

  // The far side.
  std::string input;                // has arrived
  std::deque<std::string> replies;  // one arrives whenever the engine waits for input; an empty one is silence
  std::function<void(std::string_view)> onSend;  // may add to either
  std::function<void()> onArrival;               // once a reply has arrived, before it is read
  std::string sent;
  size_t unsent = 0;          // of that, what is still on its way, until the next wait for output
  bool takesNothing = false;  // from now on all that is sent stays on its way, as behind CTS that is held off
  bool isPortOpen = true;
  uint32_t now = 0;

  // The host.
  MemoryFiles files;
  std::string folder = "in";
  std::deque<std::string> queue;  // paths
  bool resumes = false;
  bool abort = false;
  std::function<void(XferCallbackCode)> onReport;

  // What was reported.
  int filesDone = 0;
  int filesSkipped = 0;
  std::vector<int64_t> sizes;
  std::vector<int64_t> progress;
  std::vector<size_t> sentAtProgress;  // how much had been sent at each
  std::vector<std::string> messages;
  std::map<int, std::string> items;
  std::string caption;
  int percentage = 0;
  bool keepsLog = true;
  std::vector<std::string> log;

  _TRANSFER record = InitTransfer(*this, files);

  void AddFile(const std::string& path, std::string contents) {
    files.contents[path] = std::move(contents);
    queue.push_back(path);
  }

  // Whether the transfer would end with status 0.
  bool Run(int protocol, TransferDirection direction) {
    record.protocol = protocol;
    record.direction = direction;
    return RunEngine(record) == 0 && !xfMustCancel(record);
  }

  // What the host would find after the transfer.
  std::string Unread() const { return record.readAhead.substr(record.readAheadUsed) + input; }

 private:
  // Longer than a real step, or a fuzzer would spend its time in time-outs.
  static constexpr uint32_t kSilence = 100;

  bool IsPortOpen() const override { return isPortOpen; }
  uint32_t Now() const override { return now; }
  void Pause(uint32_t milliseconds) override { now += milliseconds; }
  void WaitForOutput() override {
    now += kSilence;
    if (!takesNothing) unsent = 0;
  }
  void HandleMessages() override {}

  std::string Read(size_t wanted, size_t /*foreseen*/) override {
    const bool wait = wanted > 0;
    if (wait && input.empty() && !replies.empty()) {
      input = std::move(replies.front());
      replies.pop_front();
      if (onArrival) onArrival();
    }
    if (wait && input.empty()) now += kSilence;
    return std::exchange(input, {});
  }

  bool Send(std::string_view data) override {
    sent += data;
    if (onSend) onSend(data);
    if (takesNothing) unsent += data.size();
    return true;
  }

  int InCount() override { return static_cast<int>(input.size()); }
  int OutCount() override { return static_cast<int>(unsent); }
  void ClearInput() override { input.clear(); }
  void ClearOutput() override {
    sent.resize(sent.size() - std::min(unsent, sent.size()));
    unsent = 0;
  }
  void SetBreak(bool) override {}

  intptr_t Notify(XferCallbackCode code, intptr_t argument) override {
    if (code == kXferAbortFlag) return abort;
    if (code == kXferQueuedNames) return static_cast<intptr_t>(queue.size());
    if (code == kXferFileSize) sizes.push_back(argument);
    if (code == kXferBytesDone) {
      progress.push_back(argument);
      sentAtProgress.push_back(sent.size());
    }
    if (code == kXferStatusText && keepsLog) messages.emplace_back(reinterpret_cast<const char*>(argument));
    if (code == kXferNextFile) TakeName(*reinterpret_cast<XferFileNames*>(argument));
    filesDone += code == kXferFileDone;
    filesSkipped += code == kXferFileSkipped;
    if (onReport) onReport(code);
    return 0;
  }

  void TakeName(const XferFileNames& names) {
    if (queue.empty()) return;
    if (!queue.front().empty()) *names.destination = queue.front();
    if (record.direction == kUpload) *names.source = queue.front();
    queue.pop_front();
  }

  void SetAbort(bool value) override { abort = value; }
  std::string XferPath() const override { return folder; }
  bool IsResumeWanted() const override { return resumes; }
  void ShowText(int item, std::string_view text) override { items[item] = text; }
  void ShowCaption(std::string_view text) override { caption = text; }
  void ShowPercentage(int value) override { percentage = value; }
  void Log(LogKind kind, std::string_view text) override {
    if (keepsLog && kind != LogKind::kDebugger) log.emplace_back(text);
  }
};
