// The events of _IKelCommEvents. Any handler of the host may run inside each.
#pragma once

#include "com/automation_types.h"
#include "com/connection_point.h"
#include "portwright_control.h"

// The handler gets each of them by reference.
struct MouseArguments {
  short button;
  short shift;
  float x;
  float y;
};

// Each method raises one event by its dispatch id. The host's sink tells events apart by that
// number, so changing one would reach another handler or none.
class CProxy_IKelCommEvents {
 public:
  explicit CProxy_IKelCommEvents(ConnectionPoint& point) : m_point(point) {}

  void Fire_Receive() { m_point.Fire(0x01); }
  void Fire_Click() { m_point.Fire(0x02); }
  // Both arguments go by reference, so the caller sees what the handler wrote: a key passed as 65
  // and set to 0 by the handler is 0 on return.
  void Fire_KeyDown(short& key, short& shift) { m_point.Fire(0x03, {ByReference(key), ByReference(shift)}); }
  void Fire_KeyPress(short& character) { m_point.Fire(0x04, {ByReference(character)}); }
  void Fire_KeyUp(short& key, short& shift) { m_point.Fire(0x05, {ByReference(key), ByReference(shift)}); }
  void Fire_Send() { m_point.Fire(0x06); }
  void Fire_CTSChanged() { m_point.Fire(0x07); }
  void Fire_DSRChanged() { m_point.Fire(0x08); }
  void Fire_CarrierChanged() { m_point.Fire(0x09); }
  void Fire_Ring() { m_point.Fire(0x0A); }
  void Fire_AbortFileTransfer() { m_point.Fire(0x0B); }
  void Fire_FinishFileTransfer() { m_point.Fire(0x0C); }
  void Fire_WaitForFile() { m_point.Fire(0x0D); }
  void Fire_PrepareFile() { m_point.Fire(0x0E); }
  void Fire_StartFile() { m_point.Fire(0x0F); }
  void Fire_AbortFile() { m_point.Fire(0x10); }
  void Fire_FinishFile() { m_point.Fire(0x11); }
  void Fire_TransferBlock() { m_point.Fire(0x12); }
  void Fire_OnComm() { m_point.Fire(0x13); }
  void Fire_Command(CommCommand command, VARIANT_BOOL& cancel) {
    // VARIANT_BOOL is a plain short to the compiler, so its variant type is named outright. The
    // command goes by value and cannot be changed by the handler.
    m_point.Fire(0x14, {Variant(static_cast<long>(command)), ByReference(cancel, VT_BOOL)});
  }
  void Fire_DblClick() { m_point.Fire(0x15); }
  void Fire_Hide() { m_point.Fire(0x16); }
  void Fire_Paint() { m_point.Fire(0x17); }
  void Fire_Show() { m_point.Fire(0x18); }
  // The arguments are a copy, so a handler's changes end here, unlike those to a key.
  void Fire_MouseMove(MouseArguments mouse) { FireMouseEvent(0x19, mouse); }
  void Fire_MouseDown(MouseArguments mouse) { FireMouseEvent(0x1A, mouse); }
  void Fire_MouseUp(MouseArguments mouse) { FireMouseEvent(0x1B, mouse); }
  void Fire_NewConnection() { m_point.Fire(0x1C); }
  void Fire_LookUp() { m_point.Fire(0x1D); }

 private:
  // The reference is to the calling method's own copy, which lives until Fire returns, so the four
  // pointers hold while handlers run.
  void FireMouseEvent(DISPID event, MouseArguments& mouse) {
    m_point.Fire(event,
                 {ByReference(mouse.button), ByReference(mouse.shift), ByReference(mouse.x), ByReference(mouse.y)});
  }

  // Held but not owned: the connection point must outlive this object.
  ConnectionPoint& m_point;
};
