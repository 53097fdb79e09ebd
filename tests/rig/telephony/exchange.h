// The far side of the tests' tapi32.dll: the devices and the telephone exchange that they are connected to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/tapi/tapi_api.h"

inline constexpr char kDeskModem[] = "Desk Modem 56K";
inline constexpr char kVoiceLine[] = "Office Voice Line";
// Long enough that the structures that hold it need a second call.
inline constexpr char kRackModem[] = "Rack Modem 33.6 in the second slot of the upper shelf (leased line capable)";

struct LineDevice {
  std::string name;
  DWORD mediaModes;
  std::string providerInfo;
  DWORD maximumRate;
  std::string config;
};

struct Location {
  DWORD id;
  std::string name;
  DWORD countryId;
  std::string areaCode;
  std::string outsideLine;  // dialled first
};

struct Country {
  DWORD id;
  DWORD code;
  std::string name;
};

struct CallState {
  DWORD state;
  DWORD detail = 0;
};

struct DialledCall {
  DWORD device;
  std::string number;
  LINECALLPARAMS parameters;
};

// The fields belong to the thread that owns the controls.
class Exchange {
 public:
  // What the machine has.
  std::vector<LineDevice> devices = {
      {kVoiceLine, LINEMEDIAMODE_INTERACTIVEVOICE, "Voice provider", 0, ""},
      {kDeskModem, LINEMEDIAMODE_DATAMODEM | LINEMEDIAMODE_INTERACTIVEVOICE, "Modem provider", 115200, "abc"},
      {kRackModem, LINEMEDIAMODE_DATAMODEM, "Rack provider", 57600, std::string("\x00\xFF\x10\x0F", 4)}};
  std::vector<Location> locations = {{0, "Home", 1, "212", ""}, {7, "Office", 44, "20", "9,"}};
  DWORD currentLocation = 0;
  std::vector<Country> countries = {{1, 1, "United States"}, {44, 44, "United Kingdom"}, {107, 1, "Canada"}};
  std::string portName;  // the port that a connected call hands out

  // How it behaves.
  std::map<std::string, DWORD> errors;  // of a function, by its name without the A, for as long as the entry is there
  bool givesEvent = true;               // false: lineInitializeEx succeeds, as Wine's own does, without an event
  std::optional<DWORD> dialReply = 0;   // none: the request is never replied to
  std::vector<CallState> dialStates = {{LINECALLSTATE_DIALTONE, LINEDIALTONEMODE_NORMAL},
                                       {LINECALLSTATE_DIALING},
                                       {LINECALLSTATE_PROCEEDING},
                                       {LINECALLSTATE_CONNECTED}};
  DWORD dropReply = 0;
  bool isHasty = false;  // all messages of a dial have been fetched before lineMakeCall returns
  // Gives a request's number to the next request once its reply has been fetched or its line closed, as TAPI may.
  bool reusesRequests = false;

  // What the library did.
  std::vector<DialledCall> dialled;
  DWORD ringsBeforeAnswer = 0;
  std::vector<std::pair<DWORD, HWND>> configDialogs;  // the device and the owner
  std::vector<std::string> complaints;                // calls that break the API's rules

  virtual int CountApplications() = 0;
  virtual int CountLines() = 0;
  virtual int CountCalls() = 0;
  // Whether a line of the device is open to take data calls.
  virtual bool IsListening(DWORD device) = 0;

  // What the exchange does.
  virtual void Ring(DWORD device) = 0;
  virtual void Offer(DWORD device) = 0;
  // Of the newest call, also when its line has been closed: such a message can be under way.
  virtual void Report(CallState state) = 0;
  // To every application.
  virtual void Post(const LINEMESSAGE& message) = 0;
  // Makes the next lineGetMessage of every application fail.
  virtual void BreakDown() = 0;

  // Back to the state at loading.
  virtual void Reset() = 0;

 protected:
  ~Exchange() = default;
};

extern "C" Exchange* GetExchange();
