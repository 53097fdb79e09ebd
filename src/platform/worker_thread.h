#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/handle.h"
#include "platform/sync.h"

// A thread with a stop event. The body owns whatever it captures, and the library stays loaded until it has returned.
class WorkerThread {
 public:
  using Body = std::function<void(const KernelEvent& stop)>;

  explicit WorkerThread(DWORD stopLimit) : m_stopLimit(stopLimit) {}
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Stop(); }

  // False when the thread could not be started. An earlier thread is let go, to end by itself.
  bool Start(Body body);

  // Sets the stop event and waits for the thread, ending it by force only when the limit has passed. On the thread
  // itself it only sets the event. No message is answered meanwhile, so a body sends through SendUnlessStopped.
  void Stop();
  // The same without force. False when the thread runs on.
  bool StopWithin(DWORD milliseconds);

  // Of the thread that was started last, which may have ended. Null before the first start.
  HANDLE Handle() const;

  // Whether the calling thread is a worker that has been asked to stop.
  static bool IsStopRequested();

  // SendMessage, except that a worker stops waiting for the answer when it is asked to stop: the handler may be the one
  // who is asking. The message is then still delivered, so it must not point at anything of the sender's.
  static std::optional<LRESULT> SendUnlessStopped(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The same wait, for a window that answers by setting an event.
  static void WaitUnlessStopped(const KernelEvent& answer, HWND window);

 private:
  struct State;

  static State* Current();
  static unsigned WINAPI ThreadProc(void* argument);
  // Null when there is no other thread to wait for.
  std::shared_ptr<State> RequestStop();

  const DWORD m_stopLimit;
  mutable CriticalSection m_lock;  // guards m_state, not what it points at
  std::shared_ptr<State> m_state;
};

// Keeps COM initialised on a thread for a scope.
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();

 private:
  bool m_entered;
};
