#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace pokopen {

struct Context;

// Uniform values in [0, 1), re-seeded before every list. The seeder is
// handed in: the program seeds from the clock, tests replay a fixed seed.
class RandomSource {
 public:
  using Seeder = std::function<std::uint64_t()>;

  explicit RandomSource(Seeder seeder);
  static RandomSource FromClock();

  void Reseed();
  double Next();

 private:
  Seeder seeder_;
  std::mt19937_64 engine_;
};

namespace list_target {
enum class Code {
  kQuestions = 1,  // QuestionList
  kChoices = 2,    // ChoiceList
  kOrder = 3,      // ChoiceOrder
};
using enum Code;
}  // namespace list_target

// Draws K distinct numbers from 1 to N into slots 0 to K - 1 of the target
// list (K at most 501, at most 21 for the button order), each set and each
// order of them equally likely; slots above K keep their values. With K above
// N, all N numbers come first and the slots after them hold 0.
void MakeRandomList(Context& context, std::int32_t n, std::int32_t k, list_target::Code target);

// What AnswerAmongOthers gives.
namespace among_others {
enum class Code { kNone = 0, kFound = 9 };
using enum Code;
}  // namespace among_others

// among_others::kFound when the question's own record stands in ChoiceList
// slots 1 to ChoiceCount - 1, among_others::kNone otherwise.
among_others::Code AnswerAmongOthers(const Context& context);

}  // namespace pokopen
