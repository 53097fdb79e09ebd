/* ask_modem PORT COMMAND: sends a modem one command and prints its answer, with the exported functions alone.
 *
 *   i686-w64-mingw32-gcc -Iinclude examples/ask_modem.c -Lbuild -lPortwright -o build/ask_modem.exe
 *
 * The program loads build/Portwright.ocx as it starts, so it is built beside it.
 */
#include <stdio.h>
#include <string.h>

#include "portwright.h"

static int Ask(HWND comm, const char* port, const char* command) {
  char error[PW_ERROR_TEXT_SIZE];
  SetCommPort(comm, port);
  SetSettings(comm, "115200,n,8,1");
  if (!SetPortOpen(comm, 1, error)) {
    fprintf(stderr, "%s: %s\n", port, error);
    return 2;
  }

  char answer[1024];
  Output(comm, command, (int)strlen(command));
  Output(comm, "\r", 1);
  const int found = InputUntilLookUp(comm, "OK\r\0ERROR\r\0", answer, sizeof answer - 1);
  puts(found < 0 ? "No answer." : answer);
  return found == 0 ? 0 : 1;
}

int main(int count, char** arguments) {
  if (count != 3) {
    fputs("usage: ask_modem PORT COMMAND\n", stderr);
    return 2;
  }
  const HWND comm = CreateCommObject(NULL);
  const int status = Ask(comm, arguments[1], arguments[2]);
  DestroyCommObject(comm);
  return status;
}
