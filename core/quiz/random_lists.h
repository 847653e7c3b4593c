#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>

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

// A record whose predicted recall is below this is due: the memory model
// expects it to be forgotten more often than one time in ten.
inline constexpr double kDueRecall = 0.9;

// Draws the first k questions into QuestionList slots 0 to k - 1 by the
// memory model: the records due, lowest recall first; then the records never
// asked; then the others, lowest recall first. Equal recalls, and the records
// never asked among themselves, come in a random order. recalls[i] is the
// recall now of record i + 1, nothing for a record never asked. With k above
// the records, the slots after them hold 0.
void MakeLeastRememberedList(Context& context, std::span<const std::optional<double>> recalls,
                             std::int32_t k);

// What AnswerAmongOthers gives.
namespace among_others {
enum class Code { kNone = 0, kFound = 9 };
using enum Code;
}  // namespace among_others

// among_others::kFound when the question's own record stands in ChoiceList
// slots 1 to ChoiceCount - 1, among_others::kNone otherwise.
among_others::Code AnswerAmongOthers(const Context& context);

}  // namespace pokopen
