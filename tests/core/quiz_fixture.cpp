/*
 * Fills the working directory with titles and numbered terms, and runs operations on the fixture's
 * context under Guarded, so what stops one comes back as false and the test can go on to look at
 * the screen and state.
 */
#include "tests/core/quiz_fixture.h"

#include "core/files/catalogue.h"
#include "core/guard.h"
#include "core/main_controls.h"
#include "core/text/cp932.h"

namespace pokopen {

void QuizFixture::WriteTitle(std::string_view title, int records, std::string_view prefix) {
  const TitleRecord record = MakeTitleRecord(title);
  AppendTitle(record);
  const std::string termFile = CreateTermFile(record);
  // Record positions start at 1; with records 0 the term file is created and no term written.
  for (int n = 1; n <= records; ++n) {
    const std::string number = std::to_string(n);
    WriteTerm(termFile, n,
              {std::string(prefix) + "term" + number, std::string(kReservedWidth, ' '),
               std::string(prefix) + "content" + number});
  }
}

bool QuizFixture::Run(const std::function<void(Context&)>& operation) {
  return Guarded(screen, [&] { operation(context); });
}

bool QuizFixture::Run(void (*operation)(Context&, std::string_view), std::string_view titleBox) {
  return Guarded(screen, [&] { operation(context, titleBox); });
}

bool QuizFixture::Run(void (*operation)(Context&, std::string_view)) {
  // The caption is read at each call, so a title shown by an earlier operation is the one handed
  // on.
  return Run(operation, screen.Caption(controls::LstTitol));
}

RecordBoxes QuizFixture::Typed(std::string term, std::string content) const {
  return {editing.title, std::move(term), std::move(content)};
}

// Field works on the code page's bytes, so the result is decoded again to compare with a record's
// text.
std::string AsFieldReads(std::string_view text, std::size_t width) {
  return cp932::Decode(cp932::Field(text, width));
}

std::string Title(std::string_view text) { return AsFieldReads(text, kTitleWidth); }
std::string Term(std::string_view text) { return AsFieldReads(text, kTermWidth); }

}  // namespace pokopen
