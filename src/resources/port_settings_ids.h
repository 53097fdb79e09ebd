// Hosts use these numbers in templates of their own.
#pragma once

// The same value as IDB_TOOLBOX, which is no clash between a dialog and a bitmap: Windows finds a
// resource by type and number together.
#define IDD_PORT_SETTINGS 101

#define IDC_BAUD_1200 11
#define IDC_BAUD_2400 12
#define IDC_BAUD_4800 13
#define IDC_BAUD_9600 14
#define IDC_BAUD_14400 15
#define IDC_BAUD_19200 16
#define IDC_BAUD_28800 17
#define IDC_BAUD_38400 18

// The number less 17 is the count of data bits: 22 is 5 and 25 is 8.
#define IDC_DATA_5 22
#define IDC_DATA_6 23
#define IDC_DATA_7 24
#define IDC_DATA_8 25

#define IDC_STOP_1 31
#define IDC_STOP_1_5 32
#define IDC_STOP_2 33

#define IDC_PARITY_NONE 41
#define IDC_PARITY_ODD 42
#define IDC_PARITY_EVEN 43
#define IDC_PARITY_MARK 44
#define IDC_PARITY_SPACE 45

#define IDC_FLOW_XONXOFF 51
#define IDC_FLOW_HARDWARE 52
#define IDC_FLOW_NONE 53
