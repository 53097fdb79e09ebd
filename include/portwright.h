/* Portwright: the exported functions of Portwright.ocx.
 *
 * A comm object is a window, and its handle is the first argument of nearly every function. Call them on the thread
 * that created the object, and keep that thread's messages flowing. Given a null handle, or one whose object was
 * destroyed, a function does nothing and returns 0.
 *
 * Text is ANSI and zero-terminated, times are milliseconds, and flags are zero or nonzero. A function that waits
 * dispatches the thread's messages meanwhile, so any handler of the host may run inside it. No exception leaves any
 * function.
 *
 * The functions in the last section are exported under decorated C++ names and can be called only from C++.
 * The library's export table is generated from this file.
 */
#ifndef PORTWRIGHT_H
#define PORTWRIGHT_H

#include <windows.h>

#undef SetPort /* the print spooler's */

/* What a comm object reports to its host. */
enum PortwrightEvent {
  PW_EVENT_SEND = 1,           /* at most SThreshold bytes remain to be sent */
  PW_EVENT_RECEIVE = 2,        /* at least RThreshold bytes wait */
  PW_EVENT_CTS = 3,            /* CTS changed */
  PW_EVENT_DSR = 4,            /* DSR changed */
  PW_EVENT_CARRIER = 5,        /* the carrier came or went */
  PW_EVENT_RING = 6,           /* the ring indicator came on */
  PW_EVENT_END_OF_FILE = 7,    /* never raised */
  PW_EVENT_LOOKUP = 8,         /* raised by the ActiveX control only */
  PW_EVENT_NEW_CONNECTION = 9, /* raised by the ActiveX control only */
  PW_EVENT_TRANSFER = 100,     /* a step of a file transfer; GetTransferStatus tells which */
  PW_ERROR_BREAK = 1001,
  PW_ERROR_CTS_TIMEOUT = 1002, /* never raised */
  PW_ERROR_DSR_TIMEOUT = 1003, /* never raised */
  PW_ERROR_FRAMING = 1004,
  PW_ERROR_INPUT_TIMEOUT = 1005, /* never raised */
  PW_ERROR_OVERRUN = 1006,
  PW_ERROR_CARRIER_TIMEOUT = 1007, /* never raised */
  PW_ERROR_RECEIVE_OVERFLOW = 1008,
  PW_ERROR_PARITY = 1009,
  PW_ERROR_TRANSMIT_FULL = 1010
};

/* Bits of the Handshaking setting. */
enum PortwrightHandshaking { PW_HANDSHAKE_NONE = 0, PW_HANDSHAKE_XONXOFF = 1, PW_HANDSHAKE_RTSCTS = 2 };

/* The AutoProcess setting: what the object does without its host's help. */
enum PortwrightAutoProcess {
  PW_AUTO_NONE = 0,
  PW_AUTO_RECEIVE = 1, /* received data goes to the terminal, the lookup and the ZModem detector */
  PW_AUTO_KEYS = 2,    /* typed keys go to the port */
  PW_AUTO_BOTH = 3
};

enum PortwrightEmulation {
  PW_EMULATION_NONE = 0,
  PW_EMULATION_TTY = 1,
  PW_EMULATION_ANSI = 2,
  PW_EMULATION_VT52 = 3,
  PW_EMULATION_VT100 = 4
};

/* What a capture file records. */
enum PortwrightCaptureMode {
  PW_CAPTURE_STANDARD = 0, /* text and control characters, without the escape sequences */
  PW_CAPTURE_BINARY = 1,   /* every byte that reaches the terminal */
  PW_CAPTURE_VISIBLE = 2   /* rows as they leave the screen, and the screen when the file is closed */
};

enum PortwrightDialResult {
  PW_DIAL_CONNECT = 0,
  PW_DIAL_NO_CARRIER = 1,
  PW_DIAL_NO_DIALTONE = 2,
  PW_DIAL_BUSY = 3,
  PW_DIAL_TIMEOUT = 4,
  PW_DIAL_CANCELLED = 5
};

enum PortwrightProtocol {
  PW_PROTOCOL_XMODEM = 0,
  PW_PROTOCOL_XMODEM_CRC = 1,
  PW_PROTOCOL_XMODEM_1K = 2,
  PW_PROTOCOL_YMODEM = 3,
  PW_PROTOCOL_YMODEM_G = 4,
  PW_PROTOCOL_ZMODEM = 5,
  PW_PROTOCOL_KERMIT = 6
};

/* PW_EVENT_TRANSFER reports each of these but PW_TRANSFER_WAITING. */
enum PortwrightTransferStatus {
  PW_TRANSFER_FAILED = -1,
  PW_TRANSFER_SUCCESS = 0,
  PW_TRANSFER_WAITING = 1,      /* for the first file, or the next */
  PW_TRANSFER_PREPARING = 2,    /* the file's names are known, and SetDestFilename may change one */
  PW_TRANSFER_STARTING = 3,     /* the names are settled */
  PW_TRANSFER_TRANSFERRING = 4, /* the size is known, or more bytes are done */
  PW_TRANSFER_FILE_SKIPPED = 5,
  PW_TRANSFER_ABORTING = 6, /* never set */
  PW_TRANSFER_FILE_DONE = 7
};

enum PortwrightTransferDialog {
  PW_DIALOG_NONE = 0,
  PW_DIALOG_MODELESS = 1,
  PW_DIALOG_MODAL = 2 /* its parent is disabled meanwhile */
};

enum {
  PW_INVALID_SETTINGS = 380,  /* SetSettings' answer to a text that it cannot parse */
  PW_SETTINGS_SIZE = 20,      /* bytes in the buffer of GetSettings */
  PW_ERROR_TEXT_SIZE = 128,   /* bytes in the buffer of SetPortOpen */
  PW_MODEM_OPTIONS_SIZE = 200 /* bytes in the buffer of GetModemOptions */
};

/* The results of both are ignored. */
typedef int(CALLBACK* PortwrightEventHandler)(HWND comm, int controlId, int event);
typedef void(CALLBACK* PortwrightIdleLoop)(void);

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Objects ---- */

/* Runs by itself when the library is loaded. Returns 1 when the window class is registered. */
int WINAPI InitKelCommObjects(void);
/* With a parent the object is a child window, not yet visible; without one, a hidden pop-up. Null on failure. */
HWND WINAPI CreateCommObject(HWND parent);
/* Always a child window. The title is not the object's name. */
HWND WINAPI CreateCommObjectName(HWND parent, const char* title);
/* Closes the port and ends a transfer. Refused, with 0, while one of the object's functions waits. */
int WINAPI DestroyCommObject(HWND comm);
/* The name that begins the object's log lines: "Comm1", "Comm2", ... at first. Null gives "KelComm". */
void WINAPI SetObjectName(HWND comm, const char* name);
/* A value of the host's own. */
void WINAPI SetCommLong(HWND comm, long value);
long WINAPI GetCommLong(HWND comm);

/* ---- The port ---- */

/* A device name such as "COM1". Ignored while the port is open, and when it has more than 255 characters. */
void WINAPI SetCommPort(HWND comm, const char* name);
/* Valid until the name is set again or the object is destroyed. */
const char* WINAPI GetCommPort(HWND comm);
/* The same two. */
void WINAPI SetPort(HWND comm, const char* name);
const char* WINAPI GetPort(HWND comm);
/* Opens or closes the port; 1 on success. errorText is null or has PW_ERROR_TEXT_SIZE bytes, and receives
 * "Port not found", "Port unavailable" or the system's message. Closing does not wait for output to be sent. */
int WINAPI SetPortOpen(HWND comm, int open, char* errorText);
int WINAPI GetPortOpen(HWND comm);
/* Adopts a port that was opened elsewhere for overlapped use, with its settings as they are; the object will close
 * it. Null or INVALID_HANDLE_VALUE closes the port that is held. */
void WINAPI SetCommID(HWND comm, HANDLE port);
/* Null before the first open, INVALID_HANDLE_VALUE after a close. */
HANDLE WINAPI GetCommID(HWND comm);

/* ---- Line settings: they may be set while the port is closed and take effect when it opens ---- */

/* "baud,parity,data bits,stop bits", at first "9600,n,8,1". Parity is n, o, e, m or s; data bits 4 to 8; stop bits
 * 1, 1.5 or 2. An empty rate keeps the port's own; other empty fields mean n, 8 and 1. Only 19 characters are read.
 * Returns 0, or PW_INVALID_SETTINGS with nothing changed. */
int WINAPI SetSettings(HWND comm, const char* settings);
/* buffer has PW_SETTINGS_SIZE bytes. Returns the length. */
int WINAPI GetSettings(HWND comm, char* buffer);
/* PortwrightHandshaking bits; -1 leaves the device's flow control as it is. */
void WINAPI SetHandshaking(HWND comm, int handshaking);
int WINAPI GetHandshaking(HWND comm);
/* The character that replaces a byte with a parity error; negative for none. 0 turns parity checking off. */
void WINAPI SetParityReplace(HWND comm, int character);
int WINAPI GetParityReplace(HWND comm);
/* Whether the driver drops received zero bytes. */
void WINAPI SetDiscardNulls(HWND comm, int discard);
int WINAPI GetDiscardNulls(HWND comm);
/* The same setting, but an open port learns of it only with the next change of another. */
void WINAPI SetNullDiscard(HWND comm, int discard);
int WINAPI GetNullDiscard(HWND comm);
/* The driver's queues, 2,048 bytes each at first. Ignored while the port is open. */
void WINAPI SetInBufferSize(HWND comm, int size);
int WINAPI GetInBufferSize(HWND comm);
void WINAPI SetOutBufferSize(HWND comm, int size);
int WINAPI GetOutBufferSize(HWND comm);
/* Both are on at first. */
void WINAPI SetDTR(HWND comm, int on);
int WINAPI GetDTR(HWND comm);
void WINAPI SetRTS(HWND comm, int on);
int WINAPI GetRTS(HWND comm);
/* Starts or ends a break on an open port. */
void WINAPI SetBreak(HWND comm, int on);
/* Whether the port's event mask holds the break event; not whether a break is being sent. */
int WINAPI GetBreak(HWND comm);
/* The modem lines; 0 while the port is closed. */
int WINAPI GetCTS(HWND comm);
int WINAPI GetDSR(HWND comm);
int WINAPI GetCarrier(HWND comm);

/* ---- Settings that are only stored and read back ---- */

void WINAPI SetCarrierTimeOut(HWND comm, int milliseconds);
int WINAPI GetCarrierTimeOut(HWND comm);
void WINAPI SetCTSTimeOut(HWND comm, int milliseconds);
int WINAPI GetCTSTimeOut(HWND comm);
void WINAPI SetDSRTimeOut(HWND comm, int milliseconds);
int WINAPI GetDSRTimeOut(HWND comm);
void WINAPI SetDriverInputTimeOut(HWND comm, int milliseconds);
void WINAPI SetInputDriverTimeOut(HWND comm, int milliseconds);
int WINAPI GetDriverInputTimeOut(HWND comm);
void WINAPI SetOutputTimeOut(HWND comm, int milliseconds);
int WINAPI GetOutputTimeOut(HWND comm);
void WINAPI SetNotification(HWND comm, int value);
int WINAPI GetNotification(HWND comm);

/* ---- Events ---- */

/* Events go to the handler; without one, to the event window or else the parent, as WM_COMMAND with the object's
 * control id in wParam and the event in the high word of lParam. A handler may close the port or destroy the object.
 * The handler gets the events of a file transfer on the transfer's thread; a window gets them on its own. */
void WINAPI SetEventHandler(HWND comm, PortwrightEventHandler handler);
void WINAPI SetEventWindow(HWND comm, HWND window);
int WINAPI GetLastCommEvent(HWND comm);
/* The code of the error event that is being delivered, once; otherwise 0. */
int WINAPI GetLastCommError(HWND comm);
void WINAPI ClearLastCommError(HWND comm);
/* With 0 the port is looked at whenever data arrives, and never while it is idle. Otherwise it is polled, which also
 * notices line changes on a silent port. The first interval that takes effect stays for the object's life. */
void WINAPI SetInterval(HWND comm, int milliseconds);
int WINAPI GetInterval(HWND comm);
/* 0 is off. The event is raised at every look at the port for as long as its condition holds. */
void WINAPI SetRThreshold(HWND comm, int count);
int WINAPI GetRThreshold(HWND comm);
void WINAPI SetSThreshold(HWND comm, int count);
int WINAPI GetSThreshold(HWND comm);
/* A PortwrightAutoProcess value. Automatic receiving takes the place of the threshold events. */
void WINAPI SetAutoProcess(HWND comm, int mode);
int WINAPI GetAutoProcess(HWND comm);

/* ---- Sending and receiving ---- */

/* Queues all of the data or none and returns at once: 0 when the port is closed or the queue, which holds 16,384
 * bytes, has no room, and 0 with ERROR_INVALID_PARAMETER for a negative length or a null buffer with a length. */
int WINAPI Output(HWND comm, const char* data, int length);
/* Takes what has arrived and returns its length. 0 while one of the object's functions waits. */
int WINAPI GetInput(HWND comm, char* buffer, int most);
/* Reads up to a CR, drops LFs and waits at most InputTimeOut. buffer has most + 1 bytes. Returns the length. */
int WINAPI GetLineInput(HWND comm, char* buffer, int most);
void WINAPI SetInputTimeOut(HWND comm, int milliseconds);
int WINAPI GetInputTimeOut(HWND comm);
int WINAPI GetInBufferCount(HWND comm);
int WINAPI GetOutBufferCount(HWND comm);
/* These empty the driver's buffers. The output queue keeps its bytes. */
void WINAPI ClearInputBuffer(HWND comm);
void WINAPI ClearOutputBuffer(HWND comm);
/* Sent data is also shown on the terminal. */
void WINAPI SetEcho(HWND comm, int on);
int WINAPI GetEcho(HWND comm);
/* Received data is shown on the terminal. */
void WINAPI SetInputEcho(HWND comm, int on);
int WINAPI GetInputEcho(HWND comm);
/* Received data is sent back. */
void WINAPI SetCommEcho(HWND comm, int on);
int WINAPI GetCommEcho(HWND comm);

/* ---- Waiting ---- */

/* 1 when data waits. */
int WINAPI WaitForInput(HWND comm, int milliseconds);
/* 1 when someone else has read all input. */
int WINAPI FlushInputBuffer(HWND comm, int milliseconds);
/* 1 when all output has been sent. */
int WINAPI FlushOutputBuffer(HWND comm, int milliseconds);
/* 0 when the pause was cut short. */
int WINAPI ComPause(HWND comm, int milliseconds);
/* Called about every 50 ms of a wait, in place of the dispatching of messages. */
void WINAPI SetIdleLoop(HWND comm, PortwrightIdleLoop idle);
/* While set, every wait of the object ends. */
void WINAPI SetShutDown(HWND comm, int shutDown);
int WINAPI GetShutDown(HWND comm);
/* Whether one of the object's functions waits. */
int WINAPI GetBusy(HWND comm);

/* ---- Waiting for texts ---- */

/* Reads until one of up to 49 targets arrives, in either letter case, and returns its index; -1 after LookUpTimeOut
 * or when the buffer is full. The targets follow one another, with an empty one at the end: "OK\0ERROR\0".
 * buffer is null or has most + 1 bytes, and at least 2; it receives all that was read. */
int WINAPI InputUntilLookUp(HWND comm, const char* targets, char* buffer, int most);
int WINAPI DiscardUntilLookUp(HWND comm, const char* targets);
/* 10,000 at first. */
void WINAPI SetLookUpTimeOut(HWND comm, int milliseconds);
int WINAPI GetLookUpTimeOut(HWND comm);
/* The targets of the automatic lookup, which watches automatically received data for the ActiveX control. */
void WINAPI SetLookUpText(HWND comm, const char* targets, char separator);
/* How many bytes the automatic lookup collects before it ends without a target. */
void WINAPI SetLookUpInputLen(HWND comm, int count);
/* The target that was found, during PW_EVENT_LOOKUP; otherwise -1. */
int WINAPI GetLookUpIndex(HWND comm);
/* Only stored and read back. */
void WINAPI SetLookUpSeparator(HWND comm, char separator);
char WINAPI GetLookUpSeparator(HWND comm);

/* ---- Hayes modems ---- */

/* Name, initialisation, tone-dial prefix, pulse-dial prefix, answer, hang-up and speed, separated by tabs.
 * A text of more than 198 characters is ignored. */
void WINAPI SetModemOptions(HWND comm, const char* options);
/* Writes each option followed by a tab, and no terminator, into PW_MODEM_OPTIONS_SIZE bytes. Returns the length. */
int WINAPI GetModemOptions(HWND comm, char* buffer);
/* Sends a command, in which "^M" is a control character and "~" a pause of one second. 1 when all was queued. */
int WINAPI OutputModem(HWND comm, const char* command);
/* These return 1 when the modem answers "OK" within eight seconds. */
int WINAPI WaitForOk(HWND comm);
int WINAPI CheckModem(HWND comm);
int WINAPI InitModem(HWND comm);
int WINAPI InitModemForAnswer(HWND comm);
/* Returns a PortwrightDialResult. */
int WINAPI Dial(HWND comm, const char* number);
/* Cancels a dial, or drops DTR and if need be sends the hang-up command. 1 when the line is free. */
int WINAPI HangUp(HWND comm);
/* 0 tone, 1 pulse. */
void WINAPI SetDialMode(HWND comm, int mode);
int WINAPI GetDialMode(HWND comm);
/* 30,000 at first. */
void WINAPI SetDialTimeOut(HWND comm, int milliseconds);
int WINAPI GetDialTimeOut(HWND comm);
/* Add "Hayes Compatible" and the names in MODEM.LST, which is looked for beside the library, beside the program, in
 * the Windows folder and in the System folder. 0 when there is no such file. */
int WINAPI FillComboWithModemNames(HWND comm, HWND comboBox);
int WINAPI FillListWithModemNames(HWND comm, HWND listBox);

/* ---- Dialogs ---- */

/* Edits the line settings and the handshaking. 1 for OK, 0 for Cancel, -1 when the dialog cannot be shown. */
int WINAPI PortSettingsDialog(HWND comm, HWND parent);
/* Its procedure, for a template of the host's own; the creation parameter is the comm object. Radio buttons:
 * 11 to 18 the rates 1200 to 38400, 22 to 25 five to eight data bits, 31 to 33 the stop bits, 41 to 45 the parities,
 * 51 XON/XOFF, 52 hardware, 53 no handshaking. */
int CALLBACK PortSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* For a host's own usage-error dialog. Control 1003 shows the text that is the creation parameter, and 1005 is an
 * owner-drawn frame. Buttons 1 and 1000 end the dialog with 0, button 1001 with 1. */
int CALLBACK BugTrapDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- The terminal ---- */

/* A PortwrightEmulation value. With none, as at first, the window is blank and keeps the size of an icon: choose an
 * emulation, then size the window and send it WM_SETFONT with a fixed-pitch font. Lines need an OEM font. */
void WINAPI SetEmulation(HWND comm, int emulation);
int WINAPI GetEmulation(HWND comm);
/* 80 by 25 at first. A screen of more than 65,534 cells is refused. The top left of the text is kept. */
void WINAPI SetColumns(HWND comm, int columns);
int WINAPI GetColumns(HWND comm);
void WINAPI SetRows(HWND comm, int rows);
int WINAPI GetRows(HWND comm);
/* The rows of scroll-back, none at first. A new count empties it. Returns 0, or -1 with nothing changed. */
int WINAPI SetScrollRows(HWND comm, int rows);
int WINAPI GetScrollRows(HWND comm);
/* For what is printed or erased from now on: background * 16 + foreground, in the PC's colours. 0x1F at first. */
void WINAPI SetColor(HWND comm, int attribute);
int WINAPI GetColor(HWND comm);
/* How the colours are shown: 0 as they are, 1 in grey, 2 in black and white. */
void WINAPI SetColorFilter(HWND comm, int filter);
int WINAPI GetColorFilter(HWND comm);
/* From 0. A place outside the screen is ignored. */
void WINAPI SetCursorRow(HWND comm, int row);
int WINAPI GetCursorRow(HWND comm);
void WINAPI SetCursorColumn(HWND comm, int column);
int WINAPI GetCursorColumn(HWND comm);
/* 0: a backspace erases; 1, as at first: it only moves the cursor. */
void WINAPI SetBackspace(HWND comm, int mode);
int WINAPI GetBackspace(HWND comm);
/* Where text goes on after the last column: 0 on the next row, 1 in the last column, 2 at the start of the same row,
 * 3 on the next row. Only 0 scrolls; from the last row 2 and 3 go to the top. */
void WINAPI SetEndOfLineMode(HWND comm, int mode);
int WINAPI GetEndOfLineMode(HWND comm);
/* Shows the text as if it had been received. */
void WINAPI TerminalPrintString(HWND comm, const char* text);
/* The same on a cleared screen. */
void WINAPI SetContents(HWND comm, const char* text, int length);
/* The screen, or the scroll-back from its first row with text: rows without their trailing blanks, each followed by
 * CR LF. Writes as many whole rows as fit, and a terminator, and returns the length. */
int WINAPI GetContents(HWND comm, char* buffer, int size);
int WINAPI GetScrollContents(HWND comm, char* buffer, int size);
/* The length of the whole text, without a terminator. */
int WINAPI GetContentsLength(HWND comm);
int WINAPI GetScrollContentsLength(HWND comm);
/* Paints those of the rows that are in view, where the window shows them. Rows of the scroll-back are negative. */
int WINAPI PaintCommWindow(HWND comm, HDC dc, int ignored, int firstRow, int ignoredToo, int rowCount);

/* ---- The terminal's view ---- */

/* The view follows the cursor: 0 never, 1 up and down, 2 sideways, 3 both ways, 4 (as at first) up and down, and
 * sideways when a key is pressed. */
void WINAPI SetAutoScroll(HWND comm, int mode);
int WINAPI GetAutoScroll(HWND comm);
/* The window keeps 0 any size, 1 the size of the screen, 2 that of its parent's client area. With a reference the
 * parent is that window's for now, and nothing happens if the reference has the size already. */
void WINAPI SetAutoSize(HWND comm, int mode, HWND reference);
int WINAPI GetAutoSize(HWND comm);
/* A scroll-bar control to use from the next change of size on, or null for the window's own bar. The host passes the
 * control's WM_VSCROLL or WM_HSCROLL on to the comm object. */
void WINAPI SetVScrollBar(HWND comm, HWND scrollBar, int ignored);
void WINAPI SetHScrollBar(HWND comm, HWND scrollBar, int ignored);

/* ---- The terminal's selection and capture file ---- */

/* A position is row * columns + column, and negative in the scroll-back. Setting the start leaves nothing selected.
 * A start outside the screen and an end below it are ignored. */
void WINAPI SetSelectionStart(HWND comm, int position);
int WINAPI GetSelectionStart(HWND comm);
void WINAPI SetSelectionLength(HWND comm, int length);
int WINAPI GetSelectionLength(HWND comm);
/* Like GetContents, with CR LF only between rows. With a null buffer it returns the length of the whole text. */
int WINAPI GetSelectionText(HWND comm, char* buffer, int size);
/* 1 on success. */
int WINAPI CopySelectionToClipboard(HWND comm);
/* Closes the capture file and appends to the named one from now on; null or "" for none. 0 when it cannot be opened. */
int WINAPI SetCaptureFilename(HWND comm, const char* name);
/* A PortwrightCaptureMode value. */
void WINAPI SetCaptureMode(HWND comm, int mode);
int WINAPI GetCaptureMode(HWND comm);

/* ---- File transfer ---- */

/* Both add a name to the queue, start a transfer unless one runs, and return at once. They return 0 while a transfer
 * runs the other way, for a path of more than 259 characters, and when Upload cannot read the file. A name without a
 * backslash lies in the folder of SetXferPath. With an empty name Download takes the sender's, or makes one up. */
int WINAPI Upload(HWND comm, const char* name);
int WINAPI Download(HWND comm, const char* name);
/* Both cancel the whole transfer. It fails when the far side has been quiet for two seconds, unless Kermit had
 * already finished the batch. */
void WINAPI AbortTransfer(HWND comm);
void WINAPI AbortCurrentFile(HWND comm);
void WINAPI WaitUntilTransferIsFinished(HWND comm);
/* A PortwrightProtocol value; with any other the next transfer fails. */
void WINAPI SetProtocol(HWND comm, int protocol);
int WINAPI GetProtocol(HWND comm);
/* Empty, as at first, means the current folder. No name that a sender gives leads out of it. */
void WINAPI SetXferPath(HWND comm, const char* folder);
/* Whether automatic receiving starts a ZModem download when the far side begins to send. On at first. */
void WINAPI SetAutoZModem(HWND comm, int on);
int WINAPI GetAutoZModem(HWND comm);
/* A PortwrightTransferDialog value. */
void WINAPI SetTransferDialogType(HWND comm, int type);
int WINAPI GetTransferDialogType(HWND comm);
/* Of the progress dialog. Null means the object's own parent. */
void WINAPI SetDialogParent(HWND comm, HWND parent);
HWND WINAPI GetDialogParent(HWND comm);
/* A PortwrightTransferStatus value. */
int WINAPI GetTransferStatus(HWND comm);
/* 0 none, 1 upload, 2 download. */
int WINAPI GetTransferType(HWND comm);
/* Of the current file, as last reported. */
long WINAPI GetTransferFileSize(HWND comm);
long WINAPI GetTransferBytesTransferred(HWND comm);
/* The current file's names. They are cut to fit, and the length copied is returned. */
int WINAPI GetSourceFilename(HWND comm, char* buffer, int size);
int WINAPI GetSourceFilenameLength(HWND comm);
int WINAPI GetDestFilename(HWND comm, char* buffer, int size);
int WINAPI GetDestFilenameLength(HWND comm);
/* During PW_TRANSFER_PREPARING: where to store the file, or under which name YModem and ZModem announce it. */
void WINAPI SetDestFilename(HWND comm, const char* name);

#ifdef __cplusplus
} /* extern "C" */

/* ======== C++ only ======== */

/* A comm object's record. Its address is in the window's extra long 0. */
struct tagCOMCTL;

/* ---- The port and the modem ---- */

long WINAPI GetSettingsBaud(HWND comm);
/* Writes past the output queue, after waiting for the previous such write. Returns the bytes written at once (0 while
 * the write goes on in the background), or -1 with the reason in GetLastError: ERROR_INVALID_PARAMETER for a negative
 * length or a null buffer with a length. */
int WINAPI ComOutput(HWND comm, const char* data, int length);
/* Like HangUp, but leaves DTR on and does not wait for the modem's answer. 1 when there is no carrier afterwards. */
int WINAPI Disconnect(HWND comm);

/* ---- The automatic lookup, on the record ---- */

/* Adds the text up to the first separator as a target. */
void WINAPI AddLookUpString(tagCOMCTL* record, const char* text, char separator);
void WINAPI ClearLookUpStrings(tagCOMCTL* record);
/* The index of the first target with which the length bytes before end finish, or -1. */
int WINAPI MatchLookUpString(tagCOMCTL* record, const char* end, int length);
/* Feeds one received character; 0 only lets the time run out. Returns 0. */
int WINAPI LookUpChar(tagCOMCTL* record, char character);

/* ---- The diagnostic log: tracely.txt in the Windows folder ---- */

/* What the object logs. Each returns 1. */
int WINAPI SetTracelyInput(HWND comm, int on);
int WINAPI SetTracelyOutput(HWND comm, int on);
int WINAPI SetTracelyTransfer(HWND comm, int on);
/* Writes an entry, followed by the data unless that is null. comm may be null; kind is not used. */
void WINAPI TracelyMsg(HWND comm, int kind, const char* text, const char* data, int length);
/* The same with a BSTR as the data. */
void WINAPI TracelyMsg(HWND comm, int kind, const char* text, wchar_t* data);
/* Write an entry when the object logs transfers; the first formats at most 1,024 characters as printf does. */
void WINAPIV TracelyTransfer(HWND comm, const char* format, ...);
void WINAPI TracelyTransfer(HWND comm, const char* text, const char* data, int length);
/* Write an entry when the object logs input, or output. */
void WINAPI TracelyReadBytes(tagCOMCTL* record, const char* data, int length);
void WINAPI TracelyWriteBytes(tagCOMCTL* record, const char* data, int length);
/* Writes an entry whatever the switches say. */
void WINAPI TracelyTrace(const char* text);
/* Writes an assertion or a warning as an entry, sets *result to -1 and returns 1. */
int WINAPI TracelyReportHook(int type, char* message, int* result);
/* Marks a caught exception. It writes nothing, and is a place for a breakpoint. */
void WINAPI TraceException(const char* label);
/* The two halves of a file's version; 0 when it has none. */
int WINAPI GetFileVersion(const char* path, DWORD* mostSignificant, DWORD* leastSignificant);

/* ---- For script hosts ---- */

/* TerminalPrintString. */
void WINAPI qorvPrint(HWND comm, const char* text);
/* SetColor with two colours, 0 to 15. */
void WINAPI qorvColor(HWND comm, int foreground, int background);
void WINAPI qorvClearScreen(HWND comm);
/* OutputModem. */
void WINAPI qorvSend(HWND comm, const char* command);
void WINAPI qorvHangUp(HWND comm);
/* result has 13 bytes and receives "" when connected, or "No Dial Tone", "Busy", "Time Out" or "No Carrier". */
void WINAPI qorvDial(HWND comm, const char* number, char* result);
/* Waits for one of the texts, at most 1,024 characters divided by *separator, and returns its index or -1.
 * The time stays as the object's LookUpTimeOut. */
int WINAPI qorvWaitFor(HWND comm, const char* texts, const char* separator, int milliseconds);
/* GetInput with a terminator: buffer has most + 1 bytes. */
void WINAPI qorvInput(HWND comm, char* buffer, int most);
/* GetLineInput of at most four characters: buffer has 5 bytes. */
void WINAPI qorvLineInput(HWND comm, char* buffer);

/* ---- The terminal ---- */

/* 256 bytes: what is printed for each byte. 0 and 7 hide it. */
void WINAPI SetTranslationTable(HWND comm, const unsigned char* table);
void WINAPI GetTranslationTable(HWND comm, unsigned char* table);
/* The screen itself from that cell to its end, row after row; "" when there is no such cell. Valid until the screen's
 * size changes or the object is destroyed. */
const char* WINAPI GetTextAt(HWND comm, int column, int row);

/* ---- File transfer ---- */

/* A running transfer's record. Its address is the progress dialog's user data. */
struct _TRANSFER;

/* Nonzero: ZModem goes on from where an earlier transfer of the same file was interrupted. */
void WINAPI SetResumeMethod(HWND comm, int method);
int WINAPI GetResumeMethod(HWND comm);
/* Both return 0, and nothing is copied. */
int WINAPI GetTransferFilename(HWND comm, char* buffer, int size);
int WINAPI GetTransferFilenameLength(HWND comm);
/* Starts the comm object's transfer thread with nothing queued, so the transfer fails. Returns a handle of the thread,
 * for the caller to close, or INVALID_HANDLE_VALUE. */
void* WINAPI StartTransfer(void* comm);
/* The progress dialog's procedure. */
int CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The tick count after that time, and at most 0xFFFFFFFF. */
DWORD WINAPI CreateTimer(DWORD milliseconds);
/* Whether the tick count has reached the deadline, or the transfer has to stop. Nonzero for an address that is no
 * transfer's record, such as the dialog's data once its transfer has gone. */
int WINAPI TimerExpired(_TRANSFER* transfer, DWORD deadline);

#endif /* __cplusplus */

#endif /* PORTWRIGHT_H */
