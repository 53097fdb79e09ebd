// Preloaded into Wine's 32-bit loader. It declares what it uses, so it builds without 32-bit headers.
extern char** environ;
void* dlsym(void* library, const char* name);
int execve(const char* path, char* const argv[], char* const envp[]);
char* getenv(const char* name);
int strcmp(const char* a, const char* b);
int unsetenv(const char* name);

enum { TIOCMGET = 0x5415, TIOCMSET = 0x5418, ALL_LINES_ON = 0x166 };
#define RTLD_NEXT ((void*)-1)

// The 64-bit programs that Wine starts cannot load this library.
__attribute__((constructor)) static void stay_in_this_process(void) { unsetenv("LD_PRELOAD"); }

// Wine starts every Windows process by executing its loader, which has to pass through the emulator again.
int execv(const char* path, char* const argv[]) {
  return execve(strcmp(path, getenv("PORTWRIGHT_LOADER")) ? path : getenv("PORTWRIGHT_WINE"), argv, environ);
}

// A pseudo-terminal has no modem lines, and Wine's WaitCommEvent gives up without them.
int __ioctl_time64(int fd, unsigned long request, void* argument) {
  static int (*real)(int, unsigned long, void*);
  if (!real) real = dlsym(RTLD_NEXT, "__ioctl_time64");
  int result = real(fd, request, argument);
  if (result >= 0 || request < TIOCMGET || request > TIOCMSET) return result;
  if (request == TIOCMGET) *(int*)argument = ALL_LINES_ON;
  return 0;
}
