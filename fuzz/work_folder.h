#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The fuzz targets that go through files work in a folder of their own,
// on a memory file system when there is one, so flushes cost nothing. They
// enter it before libFuzzer reads its folders, so give those as absolute paths.
inline void EnterWorkFolder() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = std::string(base) + "/pokopen-fuzz-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
    std::perror("work folder");
    std::abort();
  }
}

// Replaces the file with the bytes, as a user's editor would.
inline void WriteWhole(const char* name, const char* bytes, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr || std::fwrite(bytes, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(name);
    std::abort();
  }
}
