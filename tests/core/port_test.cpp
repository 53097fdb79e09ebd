#include "core/comm_fixture.h"
#include "rig/test_files.h"

namespace {

using namespace testing;
using Settings = CommTest;
using Port = CommTest;

TEST_F(Settings, TextsAreReadAndWrittenBack) {
  EXPECT_EQ(SettingsOf(comm), "9600,n,8,1");
  const std::pair<const char*, const char*> cases[] = {{"19200,E,7,1.5", "19200,e,7,1.5"},
                                                       {" 300 ,\to , 5 , 2 ", "300,o,5,2"},
                                                       {"2147483647,s,4,1", "2147483647,s,4,1"},
                                                       {"115200,m,6,1       and more", "115200,m,6,1"},
                                                       {"1200n81", "1200,n,8,1"},
                                                       {",e,7,2", ",e,7,2"},
                                                       {"2400,,7", "2400,,7,"},
                                                       {"", ",,,"}};
  for (const auto& [text, readBack] : cases) {
    EXPECT_EQ(SetSettings(comm, text), 0) << text;
    EXPECT_EQ(SettingsOf(comm), readBack);
  }
}

TEST_F(Settings, RefusedTextChangesNothing) {
  SetSettings(comm, "1200,e,7,2");
  for (const char* text : {"9600,x,8,1", "9600,n,9,1", "9600,n,8,1,0", "9600,none,8,1", "9600x", "-1,n,8,1",
                           "2147483648,n,8,1", "4294976896,n,8,1"}) {
    EXPECT_EQ(SetSettings(comm, text), 380) << text;
    EXPECT_EQ(SettingsOf(comm), "1200,e,7,2") << text;
  }
}

TEST_F(Settings, ReachTheDeviceAtTheOpenAndAfterIt) {
  SetSettings(comm, ",,,");
  SetInBufferSize(comm, 40000);
  SetOutBufferSize(comm, 500);
  Open();
  DCB state = device.State();
  EXPECT_THAT((std::array<DWORD, 4>{state.BaudRate, state.Parity, state.ByteSize, state.StopBits}),
              ElementsAre(1200, NOPARITY, 8, ONESTOPBIT));
  EXPECT_THAT((std::array<DWORD, 4>{device.inQueueSize, device.outQueueSize, state.XonLim, state.XoffLim}),
              ElementsAre(40000, 500, 8192, 8192));
  EXPECT_TRUE(state.fBinary && state.fParity && !state.fErrorChar && device.dtr && device.rts);

  SetInBufferSize(comm, 16);
  EXPECT_EQ(GetInBufferSize(comm), 40000);
  SetNullDiscard(comm, 1);
  EXPECT_FALSE(device.State().fNull);
  SetParityReplace(comm, '?');
  SetSettings(comm, "19200,o,7,2");
  state = device.State();
  EXPECT_THAT((std::array<DWORD, 4>{state.BaudRate, state.Parity, state.ByteSize, state.StopBits}),
              ElementsAre(19200, ODDPARITY, 7, TWOSTOPBITS));
  EXPECT_TRUE(state.fNull && state.fErrorChar && state.ErrorChar == '?');
  SetParityReplace(comm, 0);
  EXPECT_FALSE(device.State().fParity);
  SetParityReplace(comm, -5);
  EXPECT_EQ(GetParityReplace(comm), -1);
}

TEST_F(Settings, HandshakingAndRtsDecideTheFlowControl) {
  Open();
  const struct {
    int handshaking, rts;
    DWORD cts, xon, rtsControl;
  } cases[] = {{0, 1, 0, 0, RTS_CONTROL_ENABLE},    {1, 1, 0, 1, RTS_CONTROL_ENABLE},
               {2, 1, 1, 0, RTS_CONTROL_HANDSHAKE}, {3, 0, 1, 1, RTS_CONTROL_DISABLE},
               {-1, 1, 1, 1, RTS_CONTROL_DISABLE},  {4, 1, 0, 0, RTS_CONTROL_ENABLE}};
  for (const auto& row : cases) {
    SetRTS(comm, row.rts);
    SetHandshaking(comm, row.handshaking);
    const DCB state = device.State();
    EXPECT_THAT((std::array<DWORD, 4>{state.fOutxCtsFlow, state.fInX, state.fOutX, state.fRtsControl}),
                ElementsAre(row.cts, row.xon, row.xon, row.rtsControl))
        << row.handshaking;
  }
}

TEST_F(Port, LinesFollowTheDeviceOnlyWhileOpen) {
  device.lines = MS_CTS_ON | MS_RLSD_ON;
  SetBreak(comm, 1);
  EXPECT_FALSE(GetCTS(comm) || GetCarrier(comm) || device.isBreaking);
  Open();
  EXPECT_THAT((std::array{GetCTS(comm), GetDSR(comm), GetCarrier(comm)}), ElementsAre(1, 0, 1));
  SetBreak(comm, 1);
  EXPECT_TRUE(device.isBreaking);
  SetRTS(comm, 0);
  SetDTR(comm, 0);
  SetDTR(comm, 1);
  Close();
  EXPECT_THAT(device.Escapes(), ElementsAre(CLRRTS, CLRDTR, SETDTR, CLRDTR));
}

TEST_F(Port, AFailedOpenSaysWhy) {
  char error[PW_ERROR_TEXT_SIZE];
  SetCommPort(comm, "COM99");
  EXPECT_EQ(SetPortOpen(comm, 1, error), 0);
  EXPECT_STREQ(error, "Port not found");
  SetPort(comm, cable.PortName());
  device.openError = ERROR_ACCESS_DENIED;
  EXPECT_EQ(SetPortOpen(comm, 1, error), 0);
  EXPECT_STREQ(error, "Port unavailable");
  device.openError = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(SetPortOpen(comm, 1, error), 0);
  EXPECT_THAT(error, HasSubstr("parameter"));
  EXPECT_EQ(GetCommID(comm), nullptr);
  device.openError = 0;
  EXPECT_EQ(SetPortOpen(comm, 1, error), 1);
  EXPECT_STREQ(error, "");
}

TEST_F(Port, TheNameChangesOnlyWhileClosed) {
  Open();
  const HANDLE handle = GetCommID(comm);
  EXPECT_TRUE(OpenPort(comm, "COM99"));
  EXPECT_EQ(GetCommID(comm), handle);
  Close();
  EXPECT_EQ(GetCommID(comm), INVALID_HANDLE_VALUE);
  SetCommPort(comm, std::string(256, 'x').c_str());
  EXPECT_STREQ(GetPort(comm), cable.PortName());
}

TEST_F(Port, StaysOpenWhenTheDeviceRefusesTheSettings) {
  device.refusesState = true;
  SetRThreshold(comm, 1);
  Open();
  cable.Send("x");
  EXPECT_TRUE(WaitUntil([&] { return !host.events.empty(); }));
  EXPECT_EQ(GetBreak(comm), 0);
  Close();
  SetInterval(comm, 50);
  Open();
  EXPECT_EQ(GetBreak(comm), 1);
}

HANDLE OpenByHand(const Cable& line) {
  return CreateFileA((std::string("\\\\.\\") + line.PortName()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

// Wine reports unread input for as long as it waits, and Windows only as it arrives.
TEST_F(Port, InputThatCameBeforeTheMonitorIsAnnounced) {
  const HANDLE port = OpenByHand(cable);
  cable.Send("hello");
  ASSERT_TRUE(WaitUntil([&] {
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(port, &errors, &status) && status.cbInQue == 5;
  }));
  const auto noArrival = HOOK_IMPORT(WaitCommEvent, [](auto...) { return SetLastError(ERROR_IO_PENDING), FALSE; });
  SetRThreshold(comm, 1);
  SetCommID(comm, port);
  EXPECT_TRUE(WaitUntil([&] { return !host.events.empty(); }));
  EXPECT_EQ(TakeInput(comm), "hello");
  Close();
}

TEST_F(Port, AnAdoptedHandleCarriesDataAndIsClosedWhenReplaced) {
  Cable second;
  const HANDLE firstHandle = OpenByHand(cable);
  const HANDLE secondHandle = OpenByHand(second);
  SetCommID(comm, firstHandle);
  OutputText(comm, "one");
  EXPECT_EQ(cable.Receive(3), "one");
  EXPECT_EQ(device.State().BaudRate, 1200U);

  SetCommID(comm, secondHandle);
  OutputText(comm, "two");
  EXPECT_EQ(second.Receive(3), "two");
  SetCommID(comm, nullptr);
  EXPECT_EQ(GetPortOpen(comm), 0);
  EXPECT_EQ(GetCommID(comm), INVALID_HANDLE_VALUE);
  EXPECT_NE(GetFileType(secondHandle), DWORD{FILE_TYPE_CHAR});
}

TEST_F(Port, TwoObjectsTalkOverANullModem) {
  Cable nullModem(115'200, Cable::FarEnd::kPort);
  const HWND other = CreateCommObject(host.Get());
  ASSERT_TRUE(OpenPort(comm, nullModem.PortName()) && OpenPort(other, nullModem.PortName(Cable::kFar)));
  SetAutoProcess(other, PW_AUTO_RECEIVE);
  SetCommEcho(other, 1);
  const std::string data = RandomBytes(3000);
  OutputText(comm, data);
  std::string received;
  EXPECT_TRUE(WaitUntil([&] { return (received += TakeInput(comm)).size() >= data.size(); }));
  EXPECT_TRUE(received == data);
}

TEST_F(Port, ClosesWhileWritesArePendingAndKeepsWhatIsStillQueued) {
  cable.SetBaudRate(300);
  Open();
  ASSERT_NO_FATAL_FAILURE(JamOutput());
  const std::string direct(4096, 'd');
  EXPECT_EQ(ComOutput(comm, direct.data(), direct.size()), 0);
  Close();

  Cable next;
  ASSERT_TRUE(OpenPort(comm, next.PortName()));
  EXPECT_EQ(next.Receive(15 * 1024), std::string(15 * 1024, 'j'));
}

TEST_F(Port, AnUnpluggedAdapterMakesNothingSpinAndLosesNothing) {
  Open();
  device.isUnplugged = true;
  cable.Send("x");  // ends the wait that the monitor is in
  OutputText(comm, "kept");
  ASSERT_TRUE(WaitUntil([&] { return device.failedCalls > 0; }));
  const DWORD start = GetTickCount();
  DispatchMessagesFor(1000);
  EXPECT_LT(device.failedCalls, 10 + static_cast<int>(GetTickCount() - start) / 10);
  EXPECT_EQ(FlushOutputBuffer(comm, 0), 0);

  device.isUnplugged = false;
  EXPECT_EQ(cable.Receive(4), "kept");
  device.isUnplugged = true;
  OutputText(comm, "more");
  Close();
}

// Without a fake device: what the system itself makes of a name that a host or a project file gives.
class PortName : public testing::Test {
 protected:
  bool Opens(const std::string& name) {
    SetCommPort(comm, name.c_str());
    return SetPortOpen(comm, 1, error);
  }

  HostWindow host;
  HWND comm = CreateCommObject(host.Get());
  char error[PW_ERROR_TEXT_SIZE] = "";
};

// Taken for a port, a file would be overwritten from its start by the first output.
TEST_F(PortName, OfAFileOrADiskIsAPortThatDoesNotExist) {
  const TempFolder folder;
  const std::string notes = folder.Path("notes.txt");
  WriteWholeFile(notes, "keep this");
  for (const std::string& name : {notes, std::string("C:")}) {
    SetLastError(0);
    EXPECT_FALSE(Opens(name)) << name;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND}) << name;
    EXPECT_STREQ(error, "Port not found");
    EXPECT_EQ(GetPortOpen(comm), 0);
    EXPECT_FALSE(OutputText(comm, "overwritten"));
    EXPECT_EQ(ComOutput(comm, "overwritten", 11), 0);
    FlushOutputBuffer(comm, kPatience);
    SetPortOpen(comm, 0, nullptr);
  }
  EXPECT_EQ(ReadWholeFile(notes), "keep this");
}

TEST_F(PortName, OfADeviceOrAPipeOpensAsBefore) {
  // The null device takes no settings, as some adapters take none.
  ASSERT_TRUE(Opens("NUL")) << error;
  EXPECT_TRUE(OutputText(comm, "gone"));
  EXPECT_EQ(FlushOutputBuffer(comm, kPatience), 1);
  EXPECT_EQ(SetPortOpen(comm, 0, nullptr), 1);

  const UniqueHandle pipe(
      CreateNamedPipeA("\\\\.\\pipe\\portwright-name", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(pipe);
  ASSERT_TRUE(Opens("pipe\\portwright-name")) << error;
  EXPECT_TRUE(OutputText(comm, "through"));
  std::string received(7, '\0');
  DWORD count = 0;
  EXPECT_TRUE(ReadFile(pipe.Get(), received.data(), 7, &count, nullptr));
  EXPECT_EQ(received.substr(0, count), "through");
  EXPECT_EQ(SetPortOpen(comm, 0, nullptr), 1);
}

}  // namespace
