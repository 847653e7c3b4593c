#include "core/quiz/random_lists.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/main_controls.h"
#include "core/quiz/shared_state.h"
#include "core/screen.h"

namespace pokopen {

RandomSource::RandomSource(Seeder seeder) : seeder_(std::move(seeder)) { Reseed(); }

RandomSource RandomSource::FromClock() {
  return RandomSource(
      [] { return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()); });
}

void RandomSource::Reseed() { engine_.seed(seeder_()); }

double RandomSource::Next() {
  // The top 53 bits of one draw, scaled: exactly representable and always below 1.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

namespace {

// A uniform pick from 0 to n - 1, kept below n whatever the rounding of the product.
std::int32_t PickBelow(RandomSource& random, std::int32_t n) {
  const auto picked = static_cast<std::int32_t>(n * random.Next());
  return std::min(picked, n - 1);
}

// Slots 0 to k - 1 of the draw list: the first k numbers of 1 to n shuffled
// (Fisher-Yates), so every order of every k distinct numbers is equally
// likely. Only the positions a swap has moved are kept, so a large n costs
// no more than a small one. With k above n, the slots after all n numbers
// hold 0, no number.
void DrawDistinct(SharedState& state, RandomSource& random, std::int32_t n, std::int32_t k) {
  const std::int32_t drawn = std::max(0, std::min(n, k));
  std::unordered_map<std::int32_t, std::int32_t> moved;  // position -> number, where a swap put another
  moved.reserve(static_cast<std::size_t>(drawn));
  const auto numberAt = [&moved](std::int32_t position) {
    const auto found = moved.find(position);
    return found == moved.end() ? position + 1 : found->second;
  };
  for (std::int32_t c = 0; c < drawn; ++c) {
    const std::int32_t pick = c + PickBelow(random, n - c);
    state.DrawList[c] = numberAt(pick);
    moved[pick] = numberAt(c);
  }
  if (k > drawn) std::fill(state.DrawList.begin() + drawn, state.DrawList.begin() + k, 0);
}

template <std::size_t Slots>
void CopyDraw(const SharedState& state, std::int32_t k, std::array<std::int32_t, Slots>& list) {
  std::copy_n(state.DrawList.begin(), k, list.begin());
}

}  // namespace

void MakeRandomList(Context& context, std::int32_t n, std::int32_t k, list_target::Code target) {
  SharedState& state = context.state;
  context.screen.SetCaption(controls::lblMsgOut, "");
  context.screen.ShowPicture(controls::imgOpr, "");

  context.random.Reseed();
  DrawDistinct(state, context.random, n, k);

  switch (target) {
    case list_target::kQuestions:
      CopyDraw(state, k, state.QuestionList);
      break;
    case list_target::kChoices:
      CopyDraw(state, k, state.ChoiceList);
      break;
    case list_target::kOrder:
      CopyDraw(state, k, state.ChoiceOrder);
      break;
    default:
      break;
  }
}

void MakeLeastRememberedList(Context& context, std::span<const std::optional<double>> recalls,
                             std::int32_t k) {
  struct Ranked {
    int group;  // 0 due, 1 never asked, 2 not due
    double recall;
    double tie;
    std::int32_t record;
  };
  context.random.Reseed();
  std::vector<Ranked> ranked;
  ranked.reserve(recalls.size());
  for (std::size_t i = 0; i < recalls.size(); ++i) {
    const std::optional<double>& recall = recalls[i];
    const int group = !recall ? 1 : *recall < kDueRecall ? 0 : 2;
    ranked.push_back({group, recall.value_or(0), context.random.Next(), static_cast<std::int32_t>(i + 1)});
  }
  const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(k, 0, kListSlots));
  const std::size_t drawn = std::min(count, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(drawn), ranked.end(),
                    [](const Ranked& a, const Ranked& b) {
                      return std::tie(a.group, a.recall, a.tie) < std::tie(b.group, b.recall, b.tie);
                    });
  SharedState& state = context.state;
  for (std::size_t slot = 0; slot < count; ++slot) {
    state.QuestionList[slot] = slot < drawn ? ranked[slot].record : 0;
  }
}

among_others::Code AnswerAmongOthers(const Context& context) {
  const SharedState& state = context.state;
  const std::span<const std::int32_t> others = OtherChoices(state);
  const bool found = std::find(others.begin(), others.end(), NextQuestionRecord(state)) != others.end();
  return found ? among_others::kFound : among_others::kNone;
}

}  // namespace pokopen
