' cscript download.vbs PORT FILE FOLDER
' Asks the shell at the far end of a port for a file, and receives it with ZModem into a folder.
Option Explicit

Dim comm
Set comm = CreateObject("Portwright.CommControl")
comm.AutoReceive = False
comm.CommPort = WScript.Arguments(0)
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
