// Writes the sample titles into a directory as the program's own catalogue
// and term files: make_samples OUTPUT_DIR SOURCE.tsv...

#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

#include "tools/sample_titles.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_samples OUTPUT_DIR SOURCE.tsv...\n";
    return 2;
  }
  try {
    std::vector<pokopen::samples::SampleTitle> titles;
    for (int i = 2; i < argc; ++i) titles.push_back(pokopen::samples::ReadSampleTitle(argv[i]));
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    // The catalogue operations work on the working directory, as the program does.
    std::filesystem::current_path(output);
    pokopen::samples::WriteSampleTitles(titles);
  } catch (const std::exception& error) {
    std::cerr << "make_samples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
