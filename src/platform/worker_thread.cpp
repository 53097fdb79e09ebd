#include "platform/worker_thread.h"

#include <objbase.h>
#include <process.h>

#include "platform/messages.h"
#include "platform/module.h"
#include "platform/scope.h"

struct WorkerThread::State {
  bool EndsWithin(DWORD milliseconds) const { return WaitForSingleObject(thread.Get(), milliseconds) == WAIT_OBJECT_0; }

  Body body;
  KernelEvent stop;
  UniqueHandle thread;
  unsigned threadId = 0;
  // The thread's own. Messages are numbered so that the late answer to an abandoned one is not taken for the next's.
  ULONG_PTR lastSent = 0;
  std::optional<LRESULT> answer;
};

namespace {

// No answer comes from a window that is destroyed before it gets to a message.
constexpr DWORD kWindowCheck = 100;

// Not thread_local, which this compiler emulates with a leak for each thread that it did not start itself.
class ThreadSlot {
 public:
  ~ThreadSlot() { TlsFree(m_index); }
  void* Get() const { return TlsGetValue(m_index); }
  void Set(void* value) const { TlsSetValue(m_index, value); }

 private:
  const DWORD m_index = TlsAlloc();
};

const ThreadSlot currentWorker;

// Takes a reference on the library for the thread to give back as it ends.
bool PinLibrary() {
  HMODULE library = nullptr;
  return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(&currentWorker),
                            &library);
}

}  // namespace

WorkerThread::State* WorkerThread::Current() { return static_cast<State*>(currentWorker.Get()); }

bool WorkerThread::Start(Body body) {
  auto state = std::make_shared<State>();
  state->body = std::move(body);
  auto share = std::make_unique<std::shared_ptr<State>>(state);
  if (!state->stop || !PinLibrary()) return false;

  // Held until the state is complete, for a body that calls Stop at once.
  const ScopedLock lock(m_lock);
  const uintptr_t thread = _beginthreadex(nullptr, 0, ThreadProc, share.get(), 0, &state->threadId);
  if (thread == 0) {
    FreeLibrary(LibraryInstance());
    return false;
  }
  std::ignore = share.release();
  state->thread = UniqueHandle(reinterpret_cast<HANDLE>(thread));
  m_state = std::move(state);
  return true;
}

unsigned WINAPI WorkerThread::ThreadProc(void* argument) {
  {
    const std::unique_ptr<std::shared_ptr<State>> share(static_cast<std::shared_ptr<State>*>(argument));
    State& state = **share;
    currentWorker.Set(&state);
    WithoutThrowing([&] { state.body(state.stop); });
    state.body = nullptr;
    currentWorker.Set(nullptr);
  }
  FreeLibraryAndExitThread(LibraryInstance(), 0);
}

std::shared_ptr<WorkerThread::State> WorkerThread::RequestStop() {
  const ScopedLock lock(m_lock);
  if (!m_state) return nullptr;
  m_state->stop.Set();
  return m_state->threadId == GetCurrentThreadId() ? nullptr : m_state;
}

void WorkerThread::Stop() {
  const std::shared_ptr<State> state = RequestStop();
  if (state && !state->EndsWithin(m_stopLimit)) TerminateThread(state->thread.Get(), 0);
}

bool WorkerThread::StopWithin(DWORD milliseconds) {
  const std::shared_ptr<State> state = RequestStop();
  return !state || state->EndsWithin(milliseconds);
}

HANDLE WorkerThread::Handle() const {
  const ScopedLock lock(m_lock);
  return m_state ? m_state->thread.Get() : nullptr;
}

bool WorkerThread::IsStopRequested() {
  const State* state = Current();
  return state && state->stop.Wait(0);
}

std::optional<LRESULT> WorkerThread::SendUnlessStopped(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State* state = Current();
  if (!state) return SendMessageA(window, message, wParam, lParam);

  struct Receiver {
    static void CALLBACK OnAnswer(HWND, UINT, ULONG_PTR number, LRESULT result) {
      if (State* sender = Current(); sender && sender->lastSent == number) sender->answer = result;
    }
  };
  state->answer.reset();
  if (!SendMessageCallbackA(window, message, wParam, lParam, Receiver::OnAnswer, ++state->lastSent)) return {};

  const HANDLE stop = state->stop.Get();
  for (bool waiting = true; waiting && !state->answer;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &stop, FALSE, kWindowCheck, QS_ALLINPUT);
    AnswerSentMessages();
    waiting = woken == WAIT_OBJECT_0 + 1 || (woken == WAIT_TIMEOUT && IsWindow(window));
  }
  return state->answer;
}

void WorkerThread::WaitUnlessStopped(const KernelEvent& answer, HWND window) {
  const State* state = Current();
  const HANDLE events[] = {answer.Get(), state ? state->stop.Get() : nullptr};
  while (WaitForMultipleObjects(state ? 2 : 1, events, FALSE, kWindowCheck) == WAIT_TIMEOUT && IsWindow(window)) {
  }
}

ComApartment::ComApartment() : m_entered(SUCCEEDED(CoInitialize(nullptr))) {}

ComApartment::~ComApartment() {
  if (m_entered) CoUninitialize();
}
