// Runs registration scripts:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {...} = s 'Description'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Apartment'
//   ...
#pragma once

#include <windows.h>

#include <string_view>

enum class Registration { kRegister, kUnregister };

// A script that does not parse gives DISP_E_EXCEPTION and changes nothing.
HRESULT RunRegistrationScript(std::string_view script, Registration mode);
// Of a REGISTRY resource of the library.
HRESULT RunRegistrationResource(int id, Registration mode);
