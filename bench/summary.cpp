/*
 * Gathers the medians of the benchmark runs as they are reported and turns them into one Markdown
 * table that sets each work against its baseline and goal. ReportRuns fills medians_, keyed by
 * function name and arguments; PrintSummary looks those names up through Find, collects the rows
 * and writes them in one go, so it is of use only after the runs have been reported. Times stay in
 * seconds and memory in kilobytes until a row is formatted. A work whose figures are absent gets a
 * row saying so in place of a verdict.
 */
#include "bench/summary.h"

#include <cmath>
#include <cstdio>

#include "bench/bench_data.h"

namespace pokopen::bench {
namespace {

constexpr double kKilobytesPerMegabyte = 1024;  // "MB" in the table: binary megabytes (MiB)

// The cells are finished text by the time a row is built, so Print knows nothing of units or
// goals. The verdict is "met" or "MISSED" where there is a goal, a dash where the figure is only
// reported, and empty where nothing was measured.
struct Row {
  std::string work;
  std::string figure;
  std::string baseline;
  std::string comparison;
  std::string goal;
  std::string verdict;
};

// The pattern must take exactly one double, and a literal percent sign is written as two. Text
// beyond 63 bytes is cut off, so long labels are joined on outside the call.
std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The unit follows the size: 0.25 s gives "250 ms", 0.0123 s "12.30 ms" and 0.00005 s "50.0 µs".
std::string Duration(double seconds) {
  if (seconds >= 1e-1) return Format("%.0f ms", seconds * 1e3);
  if (seconds >= 1e-3) return Format("%.2f ms", seconds * 1e3);
  return Format("%.1f µs", seconds * 1e6);
}

std::string Megabytes(double kilobytes) { return Format("%.1f MB", kilobytes / kKilobytesPerMegabyte); }

std::string Verdict(bool met) { return met ? "met" : "MISSED"; }

// 1000000 as "1,000,000".
std::string Pairs(std::int64_t pairs) {
  const std::string digits = std::to_string(pairs);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for 1000000 at i = 1, with
    // six left, and at i = 4, with three. The test i > 0 keeps 100000 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

// Cells are written as they stand, so a vertical bar or a line break in one would upset the
// columns.
void Print(std::ostream& out, const std::vector<Row>& rows) {
  const Row heading{"Work", "Figure", "Baseline", "Ratio / difference", "Goal", "Result"};
  out << "| " << heading.work << " | " << heading.figure << " | " << heading.baseline << " | "
      << heading.comparison << " | " << heading.goal << " | " << heading.verdict << " |\n";
  out << "|---|---|---|---|---|---|\n";
  for (const Row& row : rows) {
    out << "| " << row.work << " | " << row.figure << " | " << row.baseline << " | " << row.comparison
        << " | " << row.goal << " | " << row.verdict << " |\n";
  }
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A benchmark run with repetitions reports its aggregates beside its single runs. Only the
    // median is kept, so one slow repetition hardly moves a figure.
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
    // The key leaves out the suffixes the library adds to the printed name for iterations, repeats
    // and manual time. Two arguments give a name such as BM_ImportProcess/100000/1, and
    // PrintSummary must spell its lookups the same way.
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    Median& median = medians_[name];
    // The adjusted times come in the benchmark's own unit. Dividing by the units in a second
    // brings them to seconds, 12 ms becoming 12 / 1000 = 0.012, so benchmarks registered in
    // different units can be compared.
    median.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    median.cpuSeconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [counter, value] : run.counters) median.counters[counter] = value.value;
  }
}

// Gives a copy of the median, or nothing when none came in under the name, as when a filter left
// the benchmark out.
std::optional<SummaryReporter::Median> SummaryReporter::Find(const std::string& name) const {
  const auto found = medians_.find(name);
  if (found == medians_.end()) return std::nullopt;
  return found->second;
}

void SummaryReporter::PrintSummary(std::ostream& out) const {
  std::vector<Row> rows;
  // The empty verdict keeps an unmeasured work from counting as met or missed. The row helpers
  // below return through this, so a call to one adds a single row either way.
  const auto missing = [&](const std::string& work) {
    rows.push_back({work, "not measured", "", "", "", ""});
  };

  // A work against its baseline: the ratio of the two medians.
  const auto ratioRow = [&](const std::string& work, const std::string& name, const std::string& baselineWork,
                            const std::string& baselineName, double goal) {
    const auto figure = Find(name);
    const auto baseline = Find(baselineName);
    if (!figure || !baseline) return missing(work);
    // The verdict uses the unrounded ratio: against a goal of 1.30, a ratio of 1.304 shows as
    // "1.30 ×" and is still MISSED. A goal of 0 means there is none, and the row only reports.
    const double ratio = figure->seconds / baseline->seconds;
    rows.push_back({work, Duration(figure->seconds), baselineWork + " " + Duration(baseline->seconds),
                    Format("%.2f ×", ratio), goal > 0 ? Format("≤ %.2f ×", goal) : "report",
                    goal > 0 ? Verdict(ratio <= goal) : "—"});
  };

  // Start-up to the end of the first paint: the medians over the rounds of
  // each round's own ratio and memory difference (BM_StartUpRound), and the
  // medians of the instruction counts (BM_StartUpInstructions), the program
  // beside the design floor and the other floors.
  const auto startUp = Find("BM_StartUpRound");
  const auto startUpRow = [&](const std::string& work, const std::string& baselineWork,
                              const std::string& key, double goal) {
    if (!startUp) return missing(work);
    // This is the median of the rounds' own ratios, so it need not equal the quotient of the two
    // durations shown beside it. The key must be one that BM_StartUpRound writes, since at()
    // throws on an unknown counter.
    const double ratio = startUp->counters.at("ratio_" + key);
    rows.push_back({work, Duration(startUp->seconds),
                    baselineWork + " " + Duration(startUp->counters.at("seconds_" + key)),
                    Format("%.2f ×", ratio), goal > 0 ? Format("≤ %.2f ×", goal) : "report",
                    goal > 0 ? Verdict(ratio <= goal) : "—"});
  };
  const auto instructions = Find("BM_StartUpInstructions");
  const auto instructionRow = [&](const std::string& work, const std::string& baselineWork,
                                  const std::string& key, double goal) {
    if (!instructions) return missing(work);
    const double ratio = instructions->counters.at("ratio_" + key);
    rows.push_back({work, Format("%.1f M instructions", instructions->counters.at("instructions") / 1e6),
                    baselineWork + Format(" %.1f M", instructions->counters.at("instructions_" + key) / 1e6),
                    Format("%.2f ×", ratio), goal > 0 ? Format("≤ %.2f ×", goal) : "report",
                    goal > 0 ? Verdict(ratio <= goal) : "—"});
  };
  const auto startUpMemoryRow = [&](const std::string& work, const std::string& baselineWork,
                                    const std::string& key, double goalMegabytes) {
    if (!startUp) return missing(work);
    // The difference was also taken within each round before the median. The goal is in megabytes
    // and the counters in kilobytes, so a goal of 2 allows 2,048 kB: an extra 1,536 kB shows as
    // "+1.5 MB" and is met.
    const double extraKb = startUp->counters.at("extra_rss_kb_" + key);
    const double baselineKb = startUp->counters.at("peak_rss_kb_" + key);
    rows.push_back({work, Megabytes(startUp->counters.at("peak_rss_kb")),
                    baselineWork + " " + Megabytes(baselineKb),
                    Format("%+.1f MB", extraKb / kKilobytesPerMegabyte),
                    goalMegabytes > 0 ? Format("≤ +%.0f MB", goalMegabytes) : "report",
                    goalMegabytes > 0 ? Verdict(extraKb <= goalMegabytes * kKilobytesPerMegabyte) : "—"});
  };
  const std::string design = "design floor (four menus, the start's texts as labels)";
  // Of the start-up rows, those against the design floor carry the goals, for time, instructions
  // and memory; the rest pass 0.
  startUpRow(
      "Start-up to the end of the main window's first paint (99 titles, first of 1,000 records), median of "
      "per-round ratios",
      design, "design", 1.10);
  instructionRow("The same start-up in instructions to the end of the first paint", design, "design", 1.10);
  startUpRow("The same start-up, against a bare window with one Japanese label", "bare window with one label",
             "bare_text", 0);
  instructionRow("The same in instructions", "bare window with one label", "bare_text", 0);
  startUpRow("The same start-up, against a bare window without text", "bare window", "bare", 0);
  instructionRow("The same in instructions", "bare window", "bare", 0);
  startUpRow("The same start-up, against the program started in a folder without data", "no catalogue",
             "without_data", 0);
  instructionRow("The same in instructions", "no catalogue", "without_data", 0);
  startUpMemoryRow("Peak memory at the end of that first paint, median of per-round differences", design,
                   "design", 2);
  startUpMemoryRow("The same peak memory, against the bare window with one Japanese label",
                   "bare window with one label", "bare_text", 0);
  startUpMemoryRow("The same peak memory, against the bare window without text", "bare window", "bare", 0);

  // A goal below 1 asks the work to be faster than its baseline: at 0.6, 50 µs against 100 µs is
  // met and 70 µs is missed.
  ratioRow("ShowQuestion, 20 choices, term file of 100,000 records", "BM_ShowQuestion",
           "21 × (open, read 112 bytes, close)", "BM_TwentyOneRecordReads", 0.6);
  ratioRow("One first check recorded in the history (a title of 10,000 tests), with its memory update",
           "BM_RecordCheck", "ShowQuestion", "BM_ShowQuestion", 0);
  ratioRow("成績 opened on a title of 10,000 tests: every test and the 20 records missed most",
           "BM_ResultsOfTenThousandTests", "一覧 opened on 100,000 records", "BM_ListOpen", 0);
  ratioRow("Review of a test of 500 questions, each missed with 19 wrong choices", "BM_ReviewOf500Misses",
           "10,000 × (open, read 112 bytes, close)", "BM_TenThousandRecordReads", 2.0);

  ratioRow("一覧 opened on a title of 100,000 records (read, decoded, indexed for search)", "BM_ListOpen",
           "the whole term file read", "BM_ReadWholeTermFile", 10.0);
  ratioRow("一覧 narrowed at one keystroke (\"123\" in 100,000 records)", "BM_ListKeystroke",
           "the whole term file read", "BM_ReadWholeTermFile", 0.6);
  // Built by hand because ratioRow compares times, while this row sets two kilobyte counters of
  // the same benchmark against each other.
  if (const auto memory = Find("BM_ListOpenMillionMemory")) {
    const double peakKb = memory->counters.at("peak_rss_kb");
    const double fileKb = memory->counters.at("file_kb");
    rows.push_back({"Peak memory of 一覧 opened on a title of 1,000,000 records (whole process)",
                    Megabytes(peakKb), "the term file's size " + Megabytes(fileKb),
                    Format("%.2f ×", peakKb / fileKb), "≤ 2.00 ×", Verdict(peakKb <= 2 * fileKb)});
  } else {
    missing("Peak memory of 一覧 opened on a title of 1,000,000 records (whole process)");
  }
  ratioRow("Export of 1,000,000 records as CSV, flushed", "BM_ExportMillion",
           "a copy of the term file into a new file, flushed", "BM_CopyMillionTermFile", 4.0);

  // The goal here is an absolute time, so no baseline is looked up.
  if (const auto largest = Find("BM_MakeRandomList/500")) {
    rows.push_back({"MakeRandomList, 500 from 100,000", Duration(largest->seconds), "—", "—", "< 1 ms",
                    Verdict(largest->seconds < 1e-3)});
  } else {
    missing("MakeRandomList, 500 from 100,000");
  }
  // The shortest list is the common baseline of the growth rows; without it none of them can be
  // worked out, and each is reported as not measured.
  const auto smallest = Find("BM_MakeRandomList/5");
  for (const int k : {5, 20, 50, 100, 200, 500}) {
    const auto figure = Find("BM_MakeRandomList/" + std::to_string(k));
    if (!figure || !smallest) {
      missing("MakeRandomList, " + std::to_string(k) + " from 100,000");
      continue;
    }
    rows.push_back({"MakeRandomList, " + std::to_string(k) + " from 100,000", Duration(figure->seconds),
                    "K = 5: " + Duration(smallest->seconds),
                    Format("%.1f ×", figure->seconds / smallest->seconds), "growth with K", "—"});
  }
  if (const auto k100 = Find("BM_MakeRandomList/100"), k500 = Find("BM_MakeRandomList/500"); k100 && k500) {
    // If the cost grows as K^p, five times the K costs 5^p times as much, so p is the logarithm of
    // the time ratio over that of 5. A time ratio of 5 gives 1.00, linear growth, and a ratio of
    // 25 gives 2.00.
    const double exponent = std::log(k500->seconds / k100->seconds) / std::log(5.0);
    rows.push_back({"MakeRandomList growth from K = 100 to 500", "cost ∝ K^" + Format("%.2f", exponent), "—",
                    "—", "say how it grows", "—"});
  }

  const std::string floor = "source read, term file and work.tmp written, term file flushed";
  ratioRow("Import of a CP932 source of 100,000 pairs", "BM_ImportCp932/100000", floor,
           "BM_ImportFloor/100000/0", 1.3);
  ratioRow("Import of the same source in UTF-8", "BM_ImportUtf8/100000", floor, "BM_ImportFloor/100000/1",
           1.3);
  const std::string sentEarly = "the same floor, its term file sent to disk every MiB as the import does";
  ratioRow("The CP932 import, against a floor that sends its term file to disk early",
           "BM_ImportCp932/100000", sentEarly, "BM_ImportFloorSentEarly/100000/0", 0);
  ratioRow("The UTF-8 import, against that floor", "BM_ImportUtf8/100000", sentEarly,
           "BM_ImportFloorSentEarly/100000/1", 0);
  ratioRow("The CP932 import, against the old baseline", "BM_ImportCp932/100000",
           "buffered read and write of the source", "BM_BufferedCopy/100000", 0);
  // The lookups spell out 100000, while the benchmarks are registered with kImportPairs; if that
  // constant changes, these names must follow or the row turns to "not measured".
  ratioRow("Import of the same source in UTF-8 (whole process)", "BM_ImportProcess/100000/1",
           "iconv -f UTF-8 -t CP932 (whole process)", "BM_Iconv/100000", 1.5);

  // Sizes that were not measured are passed over, and the others keep the order of kImportSizes,
  // on which the spans further down rely.
  std::vector<std::pair<std::int64_t, double>> perPair;
  for (const std::int64_t pairs : kImportSizes) {
    if (const auto figure = Find("BM_ImportCp932/" + std::to_string(pairs))) {
      perPair.emplace_back(pairs, figure->seconds / static_cast<double>(pairs));
    }
  }
  // A plain mean over the sizes, so the largest import weighs no more than the smallest. With
  // nothing measured, neither loop runs and there is no division by zero.
  double meanPerPair = 0;
  for (const auto& [pairs, seconds] : perPair) meanPerPair += seconds / static_cast<double>(perPair.size());
  for (const auto& [pairs, seconds] : perPair) {
    // Deviation counts both ways: with a mean of 1.0 µs, 1.2 µs is +20 % and met, while 0.7 µs is
    // -30 % and missed.
    const double deviation = (seconds / meanPerPair - 1) * 100;
    rows.push_back({"Import time per pair, " + Pairs(pairs) + " pairs", Duration(seconds),
                    "mean of the sizes " + Duration(meanPerPair), Format("%+.0f %%", deviation),
                    "within ±25 %", Verdict(std::abs(deviation) <= 25)});
  }

  // Processor time alone leaves out the waits for the disk, whose share
  // depends on how much of the writing the system did in the background.
  std::vector<std::pair<std::int64_t, double>> cpuPerPair;
  for (const std::int64_t pairs : kImportSizes) {
    if (const auto figure = Find("BM_ImportCp932/" + std::to_string(pairs))) {
      cpuPerPair.emplace_back(pairs, figure->cpuSeconds / static_cast<double>(pairs));
    }
  }
  double meanCpuPerPair = 0;
  for (const auto& [pairs, seconds] : cpuPerPair)
    meanCpuPerPair += seconds / static_cast<double>(cpuPerPair.size());
  for (const auto& [pairs, seconds] : cpuPerPair) {
    rows.push_back({"Import processor time per pair, " + Pairs(pairs) + " pairs", Duration(seconds),
                    "mean of the sizes " + Duration(meanCpuPerPair),
                    Format("%+.0f %%", (seconds / meanCpuPerPair - 1) * 100), "report", "—"});
  }

  // The cost of each further pair between two sizes, which leaves out the
  // cost every import pays once (the flushes to disk, the catalogue).
  std::vector<std::pair<std::string, double>> marginal;
  // Spans join neighbouring measured sizes, so a size left out makes one wider span, and a single
  // size gives none. The sizes must ascend for the labels to read properly.
  for (std::size_t i = 1; i < perPair.size(); ++i) {
    const auto [smaller, smallerSeconds] = perPair[i - 1];
    const auto [larger, largerSeconds] = perPair[i];
    // Time per pair times pairs gives back the whole import's time. With 1,000 pairs at 20 µs (20
    // ms) and 10,000 at 4 µs (40 ms), the extra 20 ms over 9,000 further pairs comes to about 2.2
    // µs each.
    const double extraSeconds =
        largerSeconds * static_cast<double>(larger) - smallerSeconds * static_cast<double>(smaller);
    marginal.emplace_back(Pairs(smaller) + " to " + Pairs(larger),
                          extraSeconds / static_cast<double>(larger - smaller));
  }
  double meanMarginal = 0;
  for (const auto& [span, seconds] : marginal) meanMarginal += seconds / static_cast<double>(marginal.size());
  for (const auto& [span, seconds] : marginal) {
    rows.push_back({"Import time per further pair, " + span + " pairs", Duration(seconds),
                    "mean of the spans " + Duration(meanMarginal),
                    Format("%+.0f %%", (seconds / meanMarginal - 1) * 100), "report", "—"});
  }
  // Runs the first span's line back to zero pairs: in the example above, 20 ms less 1,000 × 2.2 µs
  // leaves about 17.8 ms that does not depend on the size. It needs at least two measured sizes.
  if (!perPair.empty() && !marginal.empty()) {
    const auto [pairs, seconds] = perPair.front();
    const double onceSeconds =
        seconds * static_cast<double>(pairs) - marginal.front().second * static_cast<double>(pairs);
    rows.push_back(
        {"Import cost paid once, whatever the size", Duration(onceSeconds), "—", "—", "report", "—"});
  }

  // The final 0 selects the CP932 source. Each size is compared with this 1,000-pair process, so
  // the memory that any import process needs cancels out and only the growth is judged.
  const auto smallImport = Find("BM_ImportProcess/1000/0");
  for (const std::int64_t pairs : kImportSizes) {
    const auto figure = Find("BM_ImportProcess/" + std::to_string(pairs) + "/0");
    const std::string work = "Peak memory of an import process, " + Pairs(pairs) + " pairs";
    if (!figure || !smallImport) {
      missing(work);
      continue;
    }
    const double kb = figure->counters.at("peak_rss_kb");
    const double extraKb = kb - smallImport->counters.at("peak_rss_kb");
    // The constant serves here as the limit itself, 1 MB being 1,024 kB.
    rows.push_back({work, Megabytes(kb), "1,000 pairs " + Megabytes(smallImport->counters.at("peak_rss_kb")),
                    Format("%+.1f MB", extraKb / kKilobytesPerMegabyte), "no growth (≤ +1 MB)",
                    Verdict(extraKb <= kKilobytesPerMegabyte)});
  }

  ratioRow("データ削除 on a title of 100,000 records with the backup of its term file",
           "BM_RecordDeletionWithBackup", "the same deletion without a backup", "BM_RecordDeletionAlone",
           2.0);
  ratioRow("Record write with its flush to disk", "BM_RecordWriteFlushed", "the same write unflushed",
           "BM_RecordWriteUnflushed", 0);

  // Nothing is written before this point, so an exception from a missing counter leaves no
  // half-written table.
  Print(out, rows);
}

}  // namespace pokopen::bench
