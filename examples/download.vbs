' cscript download.vbs PORT FILE FOLDER
' Asks the shell at the far end of a port for a file, and receives it with ZModem into a folder. PORT is a number (5 is
' COM5) or a port's name.
Option Explicit

Dim comm, port
Set comm = CreateObject("Portwright.CommControl")
comm.AutoReceive = False
port = WScript.Arguments(0)
If IsNumeric(port) Then port = CLng(port)  ' an argument is a text, and a text is taken as a name
comm.CommPort = port
comm.Settings = "115200,n,8,1"
comm.PortOpen = True
If Not comm.PortOpen Then
  WScript.Echo comm.PortStatus
  WScript.Quit 2
End If

comm.XferProtocol = 5      ' ZModem
comm.XferStatusDialog = 0  ' no progress dialog
comm.XferPath = WScript.Arguments(2)
comm.OutputLine = "sz " & WScript.Arguments(1)
comm.Download = ""         ' the sender names the file
If Not comm.WaitUntilEndOfTransfer Then
  WScript.Echo "The transfer failed."
  WScript.Quit 1
End If
WScript.Echo "Received " & comm.XferTransferred & " bytes."
