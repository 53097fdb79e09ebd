// The library as a COM server.
#include "com/class_object.h"
#include "com/registrar.h"
#include "com/type_library.h"
#include "control/collections.h"
#include "control/kel_comm_ctl.h"
#include "control/pages/pages.h"
#include "control/script_extension.h"
#include "portwright.h"
#include "portwright_control.h"
#include "resources/registry_ids.h"

namespace {

const ObjectMapEntry kObjectMap[] = {
    {CLSID_KelComm, IDR_CONTROL, NewObject<CKelCommCtl>},
    {CLSID_PropCommunications, IDR_COMMUNICATIONS_PAGE, NewObject<CPropCommunications>},
    {CLSID_PropTracely, IDR_TRACELY_PAGE, NewObject<CPropTracely>},
    {CLSID_PropTerminal, IDR_TERMINAL_PAGE, NewObject<CPropTerminal>},
    {CLSID_PropAbout, IDR_ABOUT_PAGE, NewObject<CPropAbout>},
    {CLSID_ScriptExtension, IDR_SCRIPT_EXTENSION, NewObject<CScriptExtension>},
    {CLSID_TapiLocation, IDR_TAPI_LOCATION, NewObject<CTapiLocation>},
    {CLSID_CommPort, IDR_COMM_PORT, NewObject<CCommPort>},
};

void RunRegistrationScripts(Registration mode) {
  for (const ObjectMapEntry& entry : kObjectMap) ThrowIfFailed(RunRegistrationResource(entry.registrationScript, mode));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    InitKelCommObjects();
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  return GetClassObject(kObjectMap, clsid, iid, result);
}

STDAPI DllCanUnloadNow() { return IsServerLocked() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
  return ComBoundary([] {
    RunRegistrationScripts(Registration::kRegister);
    RegisterOwnTypeLibrary();
  });
}

STDAPI DllUnregisterServer() {
  return ComBoundary([] {
    RunRegistrationScripts(Registration::kUnregister);
    UnregisterOwnTypeLibrary();
  });
}
