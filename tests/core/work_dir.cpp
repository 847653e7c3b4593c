/*
 * Gives a test a scratch directory: the constructor makes it and moves the process there, the file
 * methods take names relative to it, and the destructor moves back before deleting it.
 */
#include "tests/core/work_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pokopen {

WorkDir::WorkDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pokopen-XXXXXX").string();
  // mkdtemp overwrites the X characters in the buffer, so pattern holds the real name only after
  // the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

WorkDir::~WorkDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // Removal fails in a directory without write permission; the error code keeps that from
  // throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string WorkDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WorkDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool WorkDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

}  // namespace pokopen
