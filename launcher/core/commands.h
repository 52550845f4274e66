// What the buttons do: INSTALL runs the installer from the CD and records where
// it installed, SETUP runs the sound set-up of the installed game, UNINSTALL
// removes what the installer and the launcher made, and RUN (after the dialog
// has ended) starts the game. Every failure is silent.
#pragma once
#include "launcher/core/dialog.h"

#include <string>

// The installer's answer file: one line, the directory it installed into.
inline constexpr const char* LAUNCHER_ANSWER_FILE = "c:\\$$inst$$.tmp";

void launcher_on_install(LauncherDialog& dlg);
void launcher_on_sound_setup(LauncherDialog& dlg);
void launcher_on_uninstall(LauncherDialog& dlg);
// RUN: starts the installed game from its directory and waits for it.
void launcher_run_game();

// The three shortcuts INSTALL makes for the install directory (ending in '\'),
// and UNINSTALL's removal of exactly those.
void launcher_make_shortcuts(const std::string& dir);
void launcher_remove_shortcuts();
