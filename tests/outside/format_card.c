/* An outside program of the format library's kind: it loads libPradvik2k.so by dlopen, as a
 * program that was never started by Tarnlok would, and formats the CompactFlash card of the
 * maker's USB reader at a drive letter with DoDefaultFormat. It sets up no machine of its own.
 * Usage: format_card <library> <drive letter> <capacity in MB>
 * Prints the export's result and the sector count it reports; exits 0 when the format succeeded. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef int DoDefaultFormatFn(void* owner, void* progress, void* percent, void* step, uint32_t deviceId,
                              uint8_t driveIndex, uint8_t fullFormat, void* workBuffer, uint8_t* releaseFailed,
                              uint32_t* mediaCode, uint8_t deviceKind, int reserved12, int enableBooting,
                              int forceFat16, void* volumeHandle, uint8_t transportKind, uint8_t ataDriveSelect,
                              int startStopFlag, uint8_t* reserved19, uint32_t* capacityMb);

enum { kCompactFlash = 1, kEightByteCommands = 3 };

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: format_card <library> <drive letter> <capacity in MB>\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "format_card: %s\n", dlerror());
    return 2;
  }
  DoDefaultFormatFn* format = (DoDefaultFormatFn*)dlsym(library, "DoDefaultFormat");
  if (format == NULL) {
    fprintf(stderr, "format_card: %s\n", dlerror());
    return 2;
  }
  uint8_t releaseFailed = 0;
  uint8_t passedThrough = 0;
  uint32_t sectors = 0;
  uint32_t capacity = (uint32_t)strtoul(argv[3], NULL, 10);
  const int result = format(NULL, NULL, NULL, NULL, 0, (uint8_t)(argv[2][0] - 'A'), 1, NULL, &releaseFailed, &sectors,
                            kCompactFlash, 0, 0, 1, NULL, kEightByteCommands, 0, 0, &passedThrough, &capacity);
  printf("DoDefaultFormat: %d, %u sectors\n", result, sectors);
  dlclose(library);
  return result == 1 ? 0 : 1;
}
