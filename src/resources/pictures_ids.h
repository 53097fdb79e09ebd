/*
 * Gives three pictures distinct numbers, so that code can load them by number.
 */
#pragma once

#define IDI_PORTWRIGHT 221
#define IDC_POINTING_HAND 222
#define IDB_BANNER 223
