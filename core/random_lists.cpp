#include "core/random_lists.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/context.h"
#include "core/main_controls.h"
#include "core/screen.h"
#include "core/shared_state.h"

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

// A fresh draw from 1 to n; the product can round up to n itself, hence the cap.
std::int32_t FreshDraw(double r, std::int32_t n) {
  const auto drawn = static_cast<std::int64_t>(std::floor(n * r + 1.0));
  return static_cast<std::int32_t>(std::min<std::int64_t>(drawn, n));
}

// The first c + 1 slots of the draw list, slot c included.
bool Taken(const SharedState& state, std::int32_t c, std::int32_t number) {
  const auto begin = state.DrawList.begin();
  return std::find(begin, begin + c + 1, number) != begin + c + 1;
}

template <std::size_t Slots>
void CopyDraw(const SharedState& state, std::int32_t k, std::array<std::int32_t, Slots>& list) {
  std::copy_n(state.DrawList.begin(), k, list.begin());
}

}  // namespace

void MakeRandomList(Context& context, std::int32_t n, std::int32_t k, int target) {
  SharedState& state = context.state;
  context.screen.SetCaption(controls::lblMsgOut, "");
  context.screen.ShowPicture(controls::imgOpr, "");

  const std::int32_t limit = k <= state.RecordCount ? k : state.RecordCount;
  context.random.Reseed();
  for (std::int32_t c = 0; c < k; ++c) state.DrawList[c] = FreshDraw(context.random.Next(), n);

  for (std::int32_t c = 1; c < k; ++c) {
    const auto begin = state.DrawList.begin();
    if (std::find(begin, begin + c, state.DrawList[c]) != begin + c) ResolveRepeat(context, c, limit);
  }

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

void ResolveRepeat(Context& context, std::int32_t c, std::int32_t limit) {
  SharedState& state = context.state;
  std::int32_t& slot = state.DrawList[c];
  // Downward first: the largest free number below the repeat, at worst 0.
  for (std::int32_t i = slot - 1; i >= 0; --i) {
    if (!Taken(state, c, i)) {
      slot = i;
      break;
    }
  }
  // Then upward: the smallest free number above, up to limit, wins when there is one.
  if (limit <= 0) return;
  for (std::int32_t j = slot + 1; j <= limit; ++j) {
    if (!Taken(state, c, j)) {
      slot = j;
      break;
    }
  }
}

int AnswerAmongOthers(const Context& context) {
  const SharedState& state = context.state;
  const std::int32_t answer = state.QuestionList[state.QuestionNumber];
  for (std::int32_t i = 1; i < state.ChoiceCount; ++i) {
    if (state.ChoiceList[i] == answer) return among_others::kFound;
  }
  return among_others::kNone;
}

}  // namespace pokopen
