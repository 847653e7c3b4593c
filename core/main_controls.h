#pragma once

#include <array>
#include <string>
#include <string_view>

// The names by which the core reaches the main window's controls: one table,
// so a test can make sure every one resolves in the real window.
namespace pokopen::controls {

inline constexpr std::string_view LstTitol = "LstTitol";
inline constexpr std::string_view LblTakusu = "LblTakusu";
inline constexpr std::string_view imgOpr = "imgOpr";
inline constexpr std::string_view lblMsgOut = "lblMsgOut";
inline constexpr std::string_view cmdOP1 = "cmdOP1";
inline constexpr std::string_view cmdOP2 = "cmdOP2";
inline constexpr std::string_view MONDAI = "MONDAI";
inline constexpr std::string_view HINTNAME = "HINTNAME";
inline constexpr std::string_view HINT = "HINT";
inline constexpr std::string_view txtMondaiSu = "txtMondaiSu";
inline constexpr std::string_view txtCuiMonSu = "txtCuiMonSu";
inline constexpr std::string_view txtSeikaiSu = "txtSeikaiSu";
inline constexpr std::string_view TotalSu = "TotalSu";

inline constexpr int kChoiceButtons = 20;

// "ASW1" to "ASW20".
std::string ChoiceButton(int n);

inline constexpr std::array<std::string_view, 13> kNamed = {
    LstTitol, LblTakusu, imgOpr,      lblMsgOut,   cmdOP1,      cmdOP2, MONDAI,
    HINTNAME, HINT,      txtMondaiSu, txtCuiMonSu, txtSeikaiSu, TotalSu};

}  // namespace pokopen::controls
