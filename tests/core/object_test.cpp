/*
 * Checks the comm object as a window, from the names its module exports to what remains after its
 * destruction. NameOf provokes a log entry and cuts the object's name out of it, which lets the
 * tests follow how names are counted, replaced and shortened. Calls with a handle that is no comm
 * object have to give a neutral result and leave the caller's buffer alone. The last test repeats
 * a whole life of create, open, send, close and destroy and compares the counts of threads and
 * handles.
 */
#include "core/comm_fixture.h"
#include "rig/process_usage.h"
#include "rig/test_files.h"

namespace {

using namespace testing;
using Object = CommTest;

// The name shows only in the log.
std::string NameOf(HWND comm) {
  DeleteLog();
  SetTracelyInput(comm, 1);
  TracelyReadBytes(RecordOf(comm), "x", 1);
  const std::string log = ReadLog();
  // The first line feed ends the header, and the first space behind it ends the entry's time
  // stamp; the name runs from there to " reads ".
  const size_t start = log.find(' ', log.find('\n')) + 1;
  return log.substr(start, log.find(" reads ") - start);
}

TEST(Library, ExportsTheNamesThatMicrosoftCompilersLinkTo) {
  // In 32-bit stdcall names the number after the @ is the size of the arguments in bytes: three of
  // four bytes give @12.
  for (const char* name : {"_CreateCommObject@4", "_InitKelCommObjects@0", "_SetLookUpText@12",
                           "?ComOutput@@YGHPAUHWND__@@PBDH@Z", "?GetSettingsBaud@@YGJPAUHWND__@@@Z",
                           "?LookUpChar@@YGHPAUtagCOMCTL@@D@Z", "?TracelyTransfer@@YAXPAUHWND__@@PBDZZ",
                           "?TracelyTransfer@@YGXPAUHWND__@@PBD1H@Z", "?qorvHangUp@@YGXPAUHWND__@@@Z"}) {
    EXPECT_NE(GetProcAddress(ModuleUnderTest(), name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(ModuleUnderTest(), "CreateCommObject"), nullptr);
}

TEST(Library, ImportsOnlyWindowsOwnLibraries) {
  std::istringstream imports(
      RunShell("i686-w64-mingw32-objdump -p \"$PORTWRIGHT_ROOT/build/Portwright.ocx\" | sed -n 's/.*DLL Name: //p' | "
               "tr A-Z a-z"));
  const std::vector<std::string> names(std::istream_iterator<std::string>(imports), {});
  // An empty list would pass the subset check below, so one known name is required first.
  EXPECT_THAT(names, Contains("kernel32.dll"));
  EXPECT_THAT(names, IsSubsetOf({"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
                                 "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "tapi32.dll", "user32.dll",
                                 "uxtheme.dll", "version.dll"}));
}

TEST_F(Object, IsAHiddenChildOrAHiddenPopUp) {
  EXPECT_EQ(GetParent(comm), host.Get());
  EXPECT_EQ(GetWindowLongA(comm, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), DWORD{WS_CHILD});
  const HWND parentless = CreateCommObject(nullptr);
  EXPECT_EQ(GetWindowLongA(parentless, GWL_STYLE) & (WS_POPUP | WS_VISIBLE), DWORD{WS_POPUP});
  EXPECT_EQ(DestroyCommObject(parentless), 1);
  // The named variant refuses a missing parent, for which CreateCommObject makes a pop-up.
  EXPECT_EQ(CreateCommObjectName(nullptr, "title"), nullptr);
  EXPECT_EQ(InitKelCommObjects(), 1);
}

TEST_F(Object, NamesAreCountedAndCanBeReplaced) {
  const int number = std::stoi(NameOf(comm).substr(4));
  DestroyCommObject(comm);
  comm = CreateCommObjectName(host.Get(), "title");
  EXPECT_EQ(NameOf(comm), "Comm" + std::to_string(number + 1));

  SetWindowTextA(comm, std::string(254, 'a').c_str());
  // As a window text 254 characters are accepted and 255 are ignored, while SetObjectName cuts its
  // text to 255.
  SetWindowTextA(comm, std::string(255, 'b').c_str());
  EXPECT_EQ(NameOf(comm), std::string(254, 'a'));
  SetObjectName(comm, std::string(1000, 'c').c_str());
  EXPECT_EQ(NameOf(comm), std::string(255, 'c'));
  SetObjectName(comm, nullptr);
  EXPECT_EQ(NameOf(comm), "KelComm");
}

TEST_F(Object, HandlesOfOtherAndOfDestroyedWindowsAreIgnored) {
  // Taken while the object lives: the record functions get it again below, when its object is
  // gone, and have to ignore it.
  tagCOMCTL* const record = RecordOf(comm);
  DestroyCommObject(comm);
  // A list box keeps a pointer of its own where a comm object keeps its record.
  const HWND listBox = CreateWindowA("LISTBOX", "", WS_CHILD, 0, 0, 9, 9, host.Get(), nullptr, nullptr, nullptr);
  for (const HWND window : {HWND{}, comm, listBox, GetDesktopWindow()}) {
    char text[PW_SETTINGS_SIZE] = "untouched";
    SetCommLong(window, 7);
    // The results are joined with |, so that a nonzero value from any of the three fails the
    // check.
    EXPECT_EQ(GetCommLong(window) | GetSettings(window, text) | SetPortOpen(window, 1, text), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(GetCommPort(window), nullptr);
    EXPECT_EQ(DestroyCommObject(window), 0);
    EXPECT_NE(ComPause(window, 100'000), 0);
  }
  AddLookUpString(record, "x", '|');
  EXPECT_EQ(MatchLookUpString(record, "x" + 1, 1), -1);
}

TEST_F(Object, EachSettingHasItsDefaultAndAFieldOfItsOwn) {
  const struct {
    int(WINAPI* get)(HWND);
    void(WINAPI* set)(HWND, int);
    int initial;
  } settings[] = {{GetInBufferSize, SetInBufferSize, 2048},
                  {GetOutBufferSize, SetOutBufferSize, 2048},
                  {GetDTR, SetDTR, -1},
                  {GetRTS, SetRTS, -1},
                  {GetHandshaking, SetHandshaking, 0},
                  {GetParityReplace, SetParityReplace, -1},
                  {GetDiscardNulls, SetNullDiscard, 0},
                  {GetCarrierTimeOut, SetCarrierTimeOut, 0},
                  {GetCTSTimeOut, SetCTSTimeOut, 0},
                  {GetDSRTimeOut, SetDSRTimeOut, 0},
                  {GetDriverInputTimeOut, SetInputDriverTimeOut, 0},
                  {GetInputTimeOut, SetInputTimeOut, 0},
                  {GetOutputTimeOut, SetOutputTimeOut, 0},
                  {GetEcho, SetEcho, 0},
                  {GetInputEcho, SetInputEcho, 0},
                  {GetCommEcho, SetCommEcho, 0},
                  {GetNotification, SetNotification, 0},
                  {GetAutoProcess, SetAutoProcess, 0},
                  {GetInterval, SetInterval, 0},
                  {GetRThreshold, SetRThreshold, 0},
                  {GetSThreshold, SetSThreshold, 0},
                  {GetShutDown, SetShutDown, 0},
                  {GetLookUpTimeOut, SetLookUpTimeOut, 10000},
                  {GetDialMode, SetDialMode, 0},
                  {GetDialTimeOut, SetDialTimeOut, 30000}};
  // The 25 settings get the values 100 to 124. Setting each right after checking its default shows
  // a setter that disturbs a later setting, and reading all of them back in a second pass shows
  // two that share a field.
  for (int value = 100; const auto& setting : settings) {
    EXPECT_EQ(setting.get(comm), setting.initial) << value;
    setting.set(comm, value++);
  }
  for (int value = 100; const auto& setting : settings) EXPECT_EQ(setting.get(comm), value++);
}

TEST_F(Object, TwoHundredLivesLeaveNoThreadAndNoHandle) {
  const auto live = [&] {
    const HWND object = CreateCommObject(nullptr);
    ASSERT_TRUE(OpenPort(object, cable.PortName()));
    ASSERT_TRUE(OutputText(object, "x"));
    ASSERT_EQ(cable.Receive(1), "x");
    SetPortOpen(object, 0, nullptr);
    ASSERT_TRUE(DestroyCommObject(object));
  };
  const int threads = CountThreads();
  live();  // Windows keeps a few handles from the first use of each facility.
  const int handles = CountHandles();
  // A failed ASSERT leaves just the lambda, so HasFailure is what stops the rounds.
  for (int round = 0; round < 200 && !HasFailure(); ++round) live();
  // Threads may still be on their way out, so their number is waited for.
  EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= threads; })) << CountThreads() - threads;
  EXPECT_LE(CountHandles(), handles);
}

}  // namespace
