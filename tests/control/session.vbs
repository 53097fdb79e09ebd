' A session without a window. Arguments: the port's number and a folder for the download.
Option Explicit
Dim comm, port, bytes, name, script
Set comm = CreateObject("Portwright.CommControl")

Sub ReportError
  WScript.Echo Err.Number & " " & Err.Description
  Err.Clear
End Sub

On Error Resume Next
name = comm.Input
ReportError
comm.CommPort = True
ReportError
comm.Upload = "missing.bin"
ReportError
On Error GoTo 0

port = CInt(WScript.Arguments(0))
comm.CommPort = port
comm.Settings = "115200,n,8,1"
comm.AutoReceive = False
comm.InTimeOut = 30000
comm.PortOpen = True
WScript.Echo comm.PortStatus & " " & comm.Font.Name

comm.OutputLine = "hello"
WScript.Echo comm.LineInput

comm.InputMode = 1
comm.InputLen = 4
bytes = comm.Input
comm.Output = bytes

Set script = comm.ScriptExtension
name = "READY"
WScript.Echo script.WaitFor("BUSY", name)

comm.XferPath = WScript.Arguments(1)
comm.XferStatusDialog = 0
comm.Download = ""
If comm.WaitUntilEndOfTransfer Then WScript.Echo "received " & comm.XferTransferred
comm.PortOpen = False
WScript.Echo comm.PortStatus

' Without a control the extension's results are empty, whether it outlived its control or was made by itself.
Set comm = Nothing
WScript.Echo script.HangUp & " [" & script.Receive & script.WaitFor("OK") & "]"
Set script = CreateObject("Portwright.ScriptExtension")
WScript.Echo script.Dial("555") & " [" & script.ReceiveLine & "]"
