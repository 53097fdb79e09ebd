// What the control keeps of its properties, so that they outlive a comm object. The values are a new control's.
#pragma once

#include "com/automation_types.h"
#include "portwright.h"
#include "portwright_control.h"

// Enumerations are kept as numbers: a host may set any value and reads it back.
struct StoredProperties {
  // The line.
  Bstr Settings{L""};
  long Handshaking = Handshaking_Default;
  bool RTSEnable = true;
  long CDTimeOut = 0;
  long CTSTimeOut = 0;
  long DSRTimeOut = 0;
  long InBufferSize = 16384;
  long OutBufferSize = 16384;
  bool NullDiscard = false;
  Bstr ParityReplace{L""};

  // Data and events.
  long AutoProcess = PW_AUTO_BOTH;
  bool Echo = false;
  bool CommEcho = false;
  bool InputEcho = true;
  long InputLen = 0;
  long InputMode = InputMode_Text;
  long InTimeOut = 0;
  long OutTimeOut = 0;
  long RThreshold = 0;
  long SThreshold = 0;
  bool IgnoreOnComm = false;

  // Lookups.
  Bstr LookUpText{L""};
  char LookUpSeparator = '|';
  long LookUpTimeOut = 10000;
  long LookUpInputLen = 0;
  Bstr LookUpInput{L""};

  // Dialling.
  Bstr PhoneNumber;  // null until it is set
  long DialMode = DialMode_Tone;
  long DialTimeOut = 60000;
  long DialStatusDialog = StatusDialog_Modeless;
  bool UseTAPI = true;
  long ModemIndex = 0;

  // File transfer.
  long XferProtocol = Protocol_ZModem;
  long XferStatusDialog = StatusDialog_Modeless;
  Bstr XferPath{L""};
  bool AutoZModem = true;
  long ResumeMethod = ResumeMethod_Never;
  bool AbortTransfer = false;

  // The terminal.
  long Columns = 80;
  long Rows = 25;
  long ScrollRows = 0;
  long Emulation = Emulation_VT100;
  long EndOfLineMode = EndOfLineMode_NextLine;
  long BackSpace = BackSpace_Destructive;
  long colors = TerminalColor_Blue << 4 | TerminalColor_White;  // BackColor and ForeColor
  long ColorFilter = ColorFilter_Full;
  Bstr CaptureFilename{L""};
  long CaptureMode = Capture_Standard;
  long AutoScroll = 2;
  bool AutoScrollRow = true;
  bool AutoScrollColumn = false;
  bool AutoScrollKeyboard = true;

  // The control's window.
  bool Enabled = true;
  long AutoSize = AutoSize_None;
  long BorderStyle = BorderStyle_Single;
  bool ToolbarVisible = true;
  bool StatusbarVisible = true;
  Bstr ProjectFilename;  // null until it is set

  // The diagnostic log.
  bool Tracely = false;
  bool TracelyEvents = false;
  bool TracelyInput = false;
  bool TracelyOutput = false;
  bool TracelyProperties = false;
  bool TracelyWarnings = false;
  bool TracelyTransfer = false;

  // What the comm object is given for two of them.
  int TerminalEmulation() const { return Emulation == Emulation_None ? long{Emulation_TTY} : Emulation; }
  int ParityCharacter() const {
    const std::string text = ParityReplace.Ansi();
    return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
  }
};
