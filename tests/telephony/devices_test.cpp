#include "control/tapi/tapi_block.h"
#include "platform/format.h"
#include "rig/process_usage.h"
#include "rig/program.h"
#include "telephony/telephony_fixture.h"

using testing::IsEmpty;

namespace {

const char* const kModemTexts[] = {"ModemTitle",           "ModemInitCommand",
                                   "ModemDialToneCommand", "ModemDialPulseCommand",
                                   "ModemAnswerCommand",   "ModemHangUpCommand"};

Texts NamesIn(const Variant& collection) {
  const auto read = [&](const char* member, const std::vector<Value>& arguments) {
    return CallMember(*collection.pdispVal, member, DISPATCH_PROPERTYGET, arguments);
  };
  const long count = AsLong(read("Count", {}).value).value();
  Texts names;
  for (long index = 1; index <= count; ++index) names.push_back(AsAnsiText(read("Item", {index}).value).value());
  EXPECT_EQ(read("Item", {0}).error, "80070057 ");
  EXPECT_EQ(read("Item", {count + 1}).error, "80004005 ");
  return names;
}

// Not through Invoke, which makes an empty string of a null one.
bool HasConfig(IKelComm& control) {
  Bstr config;
  EXPECT_EQ(control.get_Config(config.Put()), S_OK);
  return config.Get() != nullptr;
}

class Devices : public TelephonyTest {
 protected:
  // By the provider's subtype.
  std::map<std::string, DWORD> ports{
      {"COM1", PST_RS232}, {"COM2", PST_MODEM}, {"COM8", PST_RS422}, {"LPT1", PST_PARALLELPORT}};
  const ImportHook portHook = HOOK_IMPORT(GetDefaultCommConfigA, [this](LPCSTR name, COMMCONFIG* config, DWORD* size) {
    if (!ports.contains(name) || *size < sizeof *config) return FALSE;
    config->dwProviderSubType = ports.at(name);
    return TRUE;
  });
};

// The only test of this program that lists ports, as the first list of a process settles how far all others look.
TEST_F(Devices, PortsAreListedAnewAfterTwoSeconds) {
  DWORD now = 1000;
  const auto clock = HOOK_IMPORT(GetTickCount, [&] { return now; });
  const Variant collection = Get("CommPorts");
  EXPECT_EQ(NamesIn(collection), (Texts{"COM8", "COM1", kDeskModem, kRackModem}));
  ports["COM3"] = ports["COM10"] = PST_RS232;
  now += 1999;
  EXPECT_EQ(NamesIn(Get("CommPorts")), (Texts{"COM8", "COM1", kDeskModem, kRackModem}));
  now += 1;
  Get("CommPorts");
  control.Reset();
  EXPECT_EQ(NamesIn(collection), (Texts{"COM8", "COM3", "COM1", kDeskModem, kRackModem}));
}

TEST_F(Devices, PortTypes) {
  const std::pair<const char*, PortType> cases[] = {{"COM1", PortType_Serial},  {"COM2", PortType_Modem},
                                                    {"LPT1", PortType_Unknown}, {kDeskModem, PortType_Modem},
                                                    {"COM9", PortType_Unknown}, {"", PortType_Unknown}};
  for (const auto& [name, type] : cases) EXPECT_EQ(Number("GetPortType", {name}), type) << name;
}

TEST_F(Devices, LocationsAreListedOnce) {
  telephony->errors["lineGetTranslateCaps"] = LINEERR_INIFILECORRUPT;
  EXPECT_THAT(NamesIn(Get("Locations")), IsEmpty());
  telephony->errors.clear();
  const Variant first = Get("Locations");
  EXPECT_EQ(NamesIn(first), (Texts{"Home", "Office"}));
  telephony->locations.push_back({9, "Hotel", 1, "415", "8,"});
  const Variant second = Get("Locations");
  EXPECT_EQ(second.pdispVal, first.pdispVal);
  EXPECT_EQ(NamesIn(second), (Texts{"Home", "Office"}));
}

TEST_F(Devices, LocationIsChosenByName) {
  EXPECT_EQ(Text("Location"), "Home");
  Set("Location", "oFFice");
  EXPECT_EQ(Text("Location"), "Office");
  EXPECT_EQ(ErrorOfSet("Location", "Moon"), "800A0000 Not a valid location.");
  for (const char* function : {"lineGetTranslateCaps", "lineSetCurrentLocation"}) {
    telephony->errors = {{function, LINEERR_OPERATIONFAILED}};
    EXPECT_EQ(ErrorOfSet("Location", "Home"), "800A0000 Not a valid location.") << function;
  }
  EXPECT_EQ(telephony->currentLocation, 7);
}

TEST_F(Devices, ConfigGoesRoundAndMalformedTextIsRefused) {
  EXPECT_EQ(Text("Config"), "GBGCGD");
  std::string& config = telephony->devices[kDeskDevice].config;
  config = RandomBytes(3000);
  const std::string letters = Text("Config");
  Set("Config", "AAPPB");
  for (const std::string& text : Texts{"", "GBGQ", "gbgc", "GB\xE9G", "G@", std::string("GB\0\0GC", 6)})
    Set("Config", text);
  EXPECT_EQ(config, std::string("\x00\xFF", 2));
  Set("Config", letters);
  EXPECT_EQ(config, RandomBytes(3000));

  for (const char* port : {kVoiceLine, "COM1"}) {
    Set("CommPort", port);
    Set("Config", "GB");
    EXPECT_FALSE(HasConfig(*control)) << port;
  }
}

TEST_F(Devices, ModemsFillBoxesWithTheirNamesCut) {
  telephony->devices[kRackDevice].name = std::string(5000, 'M');
  telephony->locations[0].name = std::string(5000, 'L');
  EXPECT_EQ(Text("Location"), std::string(255, 'L'));

  const struct {
    const char* member;
    const char* windowClass;
    UINT getText;
  } boxes[] = {{"FillModemCombo", "ComboBox", CB_GETLBTEXT}, {"FillModemList", "ListBox", LB_GETTEXT}};
  const HostWindow form;
  for (const auto& [member, windowClass, getText] : boxes) {
    const HWND box = CreateWindowA(windowClass, "", WS_CHILD, 0, 0, 100, 100, form.Get(), nullptr, nullptr, nullptr);
    for (const bool usesTapi : {true, false}) {
      Set("UseTAPI", usesTapi);
      Set(member, HandleToLong(box));
    }
    Texts entries;
    char text[5001];
    while (SendMessageA(box, getText, entries.size(), reinterpret_cast<LPARAM>(text)) >= 0) entries.emplace_back(text);
    EXPECT_EQ(entries, (Texts{kDeskModem, std::string(255, 'M'), "Hayes Compatible"})) << member;
  }
}

TEST_F(Devices, ModemIndexCountsDataModems) {
  Set("ModemIndex", 1);
  for (const int index : {2, -1}) {
    EXPECT_EQ(ErrorOfSet("ModemIndex", index), "800A0000 Modem not found.");
    EXPECT_EQ(Number("ModemIndex"), index);
  }
  EXPECT_EQ(Text("ModemTitle"), kRackModem);
}

TEST(TapiBlock, GrowsAsAskedAndLetsNoOffsetLeadOutside) {
  const TapiBlock<VARSTRING> block([](VARSTRING* head) {
    head->dwNeededSize = std::min<DWORD>(head->dwTotalSize + 4, sizeof *head + 8);
    if (head->dwTotalSize < head->dwNeededSize) return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
    std::memcpy(head + 1, "no zeros", 8);
    return 0L;
  });
  ASSERT_TRUE(block);
  constexpr DWORD kTail = sizeof(VARSTRING);
  EXPECT_EQ(block.Text(kTail, 8), "no zeros");
  EXPECT_EQ(block.Text(kTail, 9), "");
  EXPECT_EQ(block.Text(0xFFFFFFFC, 8), "");
  EXPECT_EQ(block.Entries<DWORD>(kTail + 1, 0xFFFFFFFF).size(), 1);

  EXPECT_FALSE(TapiBlock<VARSTRING>([](VARSTRING* head) {
    head->dwNeededSize = head->dwTotalSize + 1;
    return 0L;
  }));
}

// In a process of its own, with a copy of the library that finds the tests' tapi32.dll beside it.
TEST(Script, ListsPortsAndLocationsWithForEach) {
  const TempFolder folder;
  ASSERT_TRUE(CopyFileA(ProjectPath("build/Portwright.ocx").c_str(), folder.Path("Portwright.ocx").c_str(), TRUE));
  ASSERT_TRUE(CopyFileA(FakeTelephony::LibraryPath().c_str(), folder.Path("tapi32.dll").c_str(), TRUE));
  WriteWholeFile(folder.Path("list.vbs"), R"(
    Set comm = CreateObject("Portwright.CommControl")
    For Each name In comm.CommPorts
      If comm.GetPortType(name) = 2 Then WScript.Echo name
    Next
    For Each name In comm.Locations
      WScript.Echo name
    Next
    Set places = comm.Locations
    WScript.Echo places.Count & " " & places(2)
  )");
  ASSERT_EQ(RunProgram("regsvr32 /s " + folder.Path("Portwright.ocx")).status, 0);
  EXPECT_EQ(RunProgram("cscript //nologo " + folder.Path("list.vbs")).output,
            Format("%s\r\n%s\r\nHome\r\nOffice\r\n2 Office\r\n", kDeskModem, kRackModem));
  EXPECT_EQ(RunProgram("regsvr32 /s /u " + folder.Path("Portwright.ocx")).status, 0);
}

using NoTelephony = TelephonyTest;

TEST_F(NoTelephony, LocationGivesTheReason) {
  const std::pair<DWORD, std::string> cases[] = {{LINEERR_INIFILECORRUPT, "Ini file is corrupt."},
                                                 {LINEERR_INVALAPPNAME, "Invalid application name."},
                                                 {LINEERR_INVALPARAM, "Invalid parameter."},
                                                 {LINEERR_INVALPOINTER, "Invalid pointer."},
                                                 {LINEERR_NOMEM, "Out of memory."},
                                                 {LINEERR_OPERATIONFAILED, "Operation failed."},
                                                 {LINEERR_REINIT, "Line re-initialized."},
                                                 {LINEERR_NODRIVER, "Error code -2147483581."}};
  for (const auto& [error, reason] : cases) {
    telephony->errors["lineInitializeEx"] = error;
    RenewControl();
    EXPECT_EQ(ErrorOfGet("Location"), "800A0000 Unable to access the Windows Telephony API: " + reason);
    EXPECT_EQ(ErrorOfSet("Location", "Home"), ErrorOfGet("Location"));
  }
}

// Without its event no dial would hear of its result, so telephony that starts without one is not used either.
TEST_F(NoTelephony, ControlIsASerialControl) {
  for (const bool isRefused : {true, false}) {
    SCOPED_TRACE(isRefused ? "refused" : "without its event");
    telephony->errors.erase("lineInitializeEx");
    if (isRefused) telephony->errors["lineInitializeEx"] = LINEERR_NODRIVER;
    telephony->givesEvent = isRefused;
    RenewControl();
    EXPECT_THAT(NamesIn(Get("Locations")), IsEmpty());
    EXPECT_FALSE(HasConfig(*control));
    EXPECT_EQ(ErrorOfSet("ModemIndex", 0), "800A0000 Modem not found.");
    EXPECT_EQ(Dial(), "Port not found");
    Open();
    EXPECT_FALSE(Flag("HangUp"));
    EXPECT_FALSE(Flag("PortOpen"));
    Set("CommPort", "");
    EXPECT_EQ(Text("CommPort"), "") << "no modem takes the place of a port";
  }
}

// Wine's own tapi32.dll reports success and gives no event.
using SystemTelephony = ControlTest;

TEST_F(SystemTelephony, StartsNoThreadAndLeavesThePortWorking) {
  const int threads = CountThreads();
  auto another = CreateControl();
  EXPECT_LE(CountThreads(), threads);
  another.Reset();
  Set("AutoReceive", false);
  Open();
  Deliver("data");
  EXPECT_EQ(Text("Input"), "data");
}

class ModemCommands : public ControlTest {
 protected:
  Texts All() {
    Texts texts;
    for (const char* name : kModemTexts) texts.push_back(Text(name));
    return texts;
  }

  Texts expected{"Hayes Compatible", "ATX4E1V1S7=60&C1^M", "ATDT", "ATDP", "ATS0=2^M", "~~+++~~ATH0^M"};
};

TEST_F(ModemCommands, EachChangesAloneEvenToNothing) {
  for (const std::string text : {"", "AT&F"}) {
    for (size_t index = 0; index < expected.size(); ++index) {
      Set(kModemTexts[index], expected[index] = text.empty() ? text : text + std::to_string(index));
      EXPECT_EQ(All(), expected);
    }
  }
}

TEST_F(ModemCommands, OutliveTheCommObjectAndKeepControlCharactersInTheirPlace) {
  Set("ModemTitle", expected[0] = "");
  Set("ModemInitCommand", "ATZ\rAT\tE0\r");
  expected[1] = "ATZ^MAT^IE0^M";
  Host();
  EXPECT_EQ(All(), expected);
}

TEST_F(ModemCommands, OnlyAChangeIsWrittenBackAndItKeepsNoSpeed) {
  const auto options = [&] {
    char buffer[PW_MODEM_OPTIONS_SIZE];
    return std::string(buffer, GetModemOptions(CommWindow(), buffer));
  };
  const std::string initial = options();
  EXPECT_THAT(initial, testing::EndsWith("\t14400\t"));
  EXPECT_EQ(All(), expected);
  EXPECT_EQ(options(), initial);
  Set("ModemAnswerCommand", "ATA");
  EXPECT_EQ(options(), "Hayes Compatible\tATX4E1V1S7=60&C1^M\tATDT\tATDP\tATA\t~~+++~~ATH0^M\t");

  SetModemOptions(CommWindow(), "Short\tATZ\tATDT");
  EXPECT_EQ(All(), (Texts{"Short", "ATZ", "ATDT", "", "", ""}));
}

TEST_F(ModemCommands, ThatDoNotFitAreRefused) {
  Set("ModemInitCommand", expected[1] = std::string(148, 'I'));  // which makes 198 with the others and the tabs
  for (const size_t length : {149, 100'000}) {
    EXPECT_EQ(ErrorOfSet("ModemInitCommand", std::string(length, 'X')), "800A0000 The modem's commands are too long.");
  }
  EXPECT_EQ(All(), expected);
  Host();
  EXPECT_EQ(All(), expected);
}

}  // namespace
