/*
 * Points the module's tapi32.dll imports at functions of the same names in the tests' library, and
 * checks on destruction that nothing is left.
 */
#include "rig/fake_telephony.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "rig/test_files.h"

namespace {

// The static handle loads the library once per process. A failed load and a missing name end in
// the same exception.
void* StandInFunction(const std::string& name) {
  static const HMODULE library = LoadLibraryA(FakeTelephony::LibraryPath().c_str());
  const FARPROC function = library ? GetProcAddress(library, name.c_str()) : nullptr;
  if (!function) throw std::runtime_error("the tests' tapi32.dll has no " + name);
  return reinterpret_cast<void*>(function);
}

}  // namespace

FakeTelephony::FakeTelephony(const std::string& portName)
    : m_exchange(reinterpret_cast<decltype(&GetExchange)>(StandInFunction("GetExchange"))()) {
  m_exchange->Reset();
  m_exchange->portName = portName;
  // The library was bound to the system's tapi32.dll as the program started.
  for (const std::string& name : ImportsFrom("tapi32.dll")) m_hooks.emplace_back(name.c_str(), StandInFunction(name));
}

// These checks run while the hooks are still in place, because members are destroyed after the
// destructor's body.
FakeTelephony::~FakeTelephony() {
  EXPECT_THAT(m_exchange->complaints, testing::IsEmpty());
  EXPECT_EQ(m_exchange->CountCalls(), 0);
  EXPECT_EQ(m_exchange->CountLines(), 0);
  EXPECT_EQ(m_exchange->CountApplications(), 0);
}

std::string FakeTelephony::LibraryPath() { return ProjectPath("build/telephony/tapi32.dll"); }
