/*
 * Holds the main menu as constant tables: menus refer to item arrays, and an item can refer to an
 * array of choices. An item that opens a window stores a pointer to a factory, not a finished
 * opener, because the slot behind an opener is created at run time. Calling the factory with the
 * record window's slot yields the opener, which then takes a context and a parent widget. Order
 * choices skip that path and act on the context directly.
 */
#include "ui/main_menu.h"

#include <array>
#include <memory>

#include "core/history/learning.h"
#include "core/quiz/quiz_run.h"
#include "ui/answer_display_dialog.h"
#include "ui/choice_count_dialog.h"
#include "ui/csv_export_window.h"
#include "ui/question_count_dialog.h"
#include "ui/record_list_window.h"
#include "ui/record_maintenance_window.h"
#include "ui/restore_window.h"
#include "ui/results_module.h"
#include "ui/review_window.h"
#include "ui/term_file_import.h"
#include "ui/title_creation_dialog.h"
#include "ui/title_management_window.h"
#include "ui/version_dialog.h"
#include "ui/window_slot.h"
#include "ui/window_undo.h"

namespace pokopen {

namespace {

template <typename Window>
WindowOpener OpenerIn(std::shared_ptr<WindowSlot<Window>> slot) {
  // The slot is captured by value, so every copy of the opener shares it and keeps it alive after
  // this function's parameter is gone.
  return [slot](const WindowContext& context, QWidget& parent) { slot->Open(context, parent); };
}

template <typename Window>
WindowOpener OpenerOf(const RecordWindowSlot&) {
  // Each call makes a new slot, so two calls for the same window type give openers that share
  // nothing.
  return OpenerIn(std::make_shared<WindowSlot<Window>>());
}

// Uses the slot handed in, so this opener and the other holders of that slot work on the same one.
// The specialization has to stand before kDataItems, which takes its address.
template <>
WindowOpener OpenerOf<RecordMaintenanceWindow>(const RecordWindowSlot& recordWindow) {
  return OpenerIn(recordWindow);
}

// 元に戻す opens no window: it takes back the last change of this run.
WindowOpener UndoOpener(const RecordWindowSlot&) {
  return [](const WindowContext& context, QWidget&) { UndoInWindow(context); };
}

void RandomOrder(Context& context) { QuestionOrderChosen(context, QuestionOrder::kRandom); }
void LeastRememberedOrder(Context& context) { QuestionOrderChosen(context, QuestionOrder::kLeastRemembered); }

// To add a window: include its header above and give its item the window's
// objectName and OpenerOf<Window>.
// clang-format off
constexpr std::array kSettingsItems{
    MenuItemDesign{"mnuSentaku",     "選択問題",           "frmSetei",       &OpenerOf<QuestionCountDialog>},
    MenuItemDesign{"mnuTAKU",        "択数設定",           "frmTaku",        &OpenerOf<ChoiceCountDialog>},
    MenuItemDesign{"mnuStart",       "テスト開始"},
    MenuItemDesign{"mnuFukusyu",     "復習",               "frmFukusyu",     &OpenerOf<ReviewWindow>},
};
// mnuUndo has an opener but a null window name, since it acts without a window; mnuExcel has
// neither.
constexpr std::array kDataItems{
    MenuItemDesign{"mnuTitleMake",   "タイトル作成",       "frmTatol",       &OpenerOf<TitleCreationDialog>},
    MenuItemDesign{"mnuTitleKanri",  "タイトル管理",       "frmTitleKanri",  &OpenerOf<TitleManagementWindow>},
    MenuItemDesign{"mnuNewFile",     "ファイル読込",       "frmNew",         &OpenerOf<TermFileImport>},
    MenuItemDesign{"mnuCsvKakidasi", "CSV書き出し",        "frmCsvKakidasi", &OpenerOf<CsvExportWindow>},
    MenuItemDesign{"mnuDataMnt",     "データメンテナンス", "DataMnt",        &OpenerOf<RecordMaintenanceWindow>},
    MenuItemDesign{"mnuItiran",      "一覧",               "frmItiran",      &OpenerOf<RecordListWindow>},
    MenuItemDesign{"mnuBackup",      "バックアップから戻す", "frmBackup",     &OpenerOf<RestoreWindow>},
    MenuItemDesign{"mnuUndo",        "元に戻す",           nullptr,          &UndoOpener},
    MenuItemDesign{"mnuExcel",       "エクセル起動"},
};
constexpr std::array kQuestionOrders{
    MenuChoiceDesign{"mnuRandom",    "ランダム",           &RandomOrder},
    MenuChoiceDesign{"mnuOboete",    "覚えていない順",     &LeastRememberedOrder},
};
// mnuJunban has a null window name and a null opener; its fifth field supplies the two orders
// instead.
constexpr std::array kOptionItems{
    MenuItemDesign{"mnuHint",        "答え表示",           "frmHint",        &OpenerOf<AnswerDisplayDialog>},
    MenuItemDesign{"mnuSeiseki",     "成績",               "frmSeiseki",     &ResultsWindowOpener},
    MenuItemDesign{"mnuJunban",      "出題順",             nullptr,          nullptr,  kQuestionOrders},
    MenuItemDesign{"mnuVer",         "バージョン情報",     "frmVer",         &OpenerOf<VersionDialog>},
};
constexpr std::array kExitItems{
    MenuItemDesign{"mnuExit",        "終了"},
};

constexpr std::array kMenus{
    MenuDesign{"mnuWin",    "設定",         kSettingsItems},
    MenuDesign{"mnuData",   "データメンテ", kDataItems},
    MenuDesign{"mnuOption", "オプション",   kOptionItems},
    MenuDesign{"mnuFiller", "終了",         kExitItems},
};
// clang-format on

}  // namespace

// The span views an array of static storage, so it stays valid after the call.
std::span<const MenuDesign> MainMenus() { return kMenus; }

}  // namespace pokopen
