// The window that is a comm object.
#pragma once

#include <windows.h>

#include "core/comm_record.h"

inline constexpr char kCommObjectClass[] = "KelCommObject";

// The window's private messages. Both have an event code in wParam.
inline constexpr UINT kCommEventMessage = 0x9DD;   // to be handed to the owning control
inline constexpr UINT kRaiseEventMessage = 0x9DE;  // raised on another thread, to be delivered from this one

int RegisterCommObjectClass();
LRESULT CALLBACK CommObjectWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The owner has to outlive the window.
void SetOwnerControl(HWND window, CommOwner* owner);

// The set-up for a host that shows an idle object as an icon. The library itself uses InitKelCommObjects.
struct CommObjectModule {
  HICON icon;
  SIZE iconSize;
  bool isClassRegistered;
  UINT transferMessage;
};
CommObjectModule InitCommObjectModule();
