#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/maintenance/record_maintenance.h"
#include "core/quiz/random_lists.h"
#include "core/quiz/shared_state.h"
#include "tests/core/recording_screen.h"
#include "tests/core/work_dir.h"

namespace pokopen {

// A working directory, a state record, a recording screen and a random
// source whose seeds count up from 1, so every run draws the same lists.
struct QuizFixture {
  // Appends a title to the catalogue and writes its term file of n records
  // (prefix + "term1", prefix + "content1") ... through the catalogue operations.
  void WriteTitle(std::string_view title, int records, std::string_view prefix = "");

  // Runs one operation the way a window handler does; false when it was stopped.
  bool Run(const std::function<void(Context&)>& operation);
  // Runs an operation that is handed what the main window's title box holds:
  // the text given, as the user typed or picked it, or else what the core
  // last showed there, as a box the user left alone holds.
  bool Run(void (*operation)(Context&, std::string_view), std::string_view titleBox);
  bool Run(void (*operation)(Context&, std::string_view));

  // The record maintenance window's boxes with the texts typed into them and
  // the title box holding the window's title, as it was opened or picked.
  RecordBoxes Typed(std::string term, std::string content) const;

  WorkDir dir;
  SharedState state;
  RecordingScreen screen;
  std::uint64_t seeds = 0;  // how many times the random source was seeded
  RandomSource random{[this] { return ++seeds; }};
  TestReview review;
  Context context{state, screen, random, review};
  // The record maintenance window's own record, and its operations' context
  // on the same screen.
  RecordEditing editing;
  RecordWindow recordWindow{context, editing};
};

// The text blank-filled to a field's width in the data files' code page, as
// a record's field reads back.
std::string AsFieldReads(std::string_view text, std::size_t width);
std::string Title(std::string_view text);  // 30 characters
std::string Term(std::string_view text);   // 50 characters

}  // namespace pokopen
