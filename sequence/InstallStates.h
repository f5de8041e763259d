#pragma once
// The codes of the install sequence's states (the values of InstState). They are the numbers
// the router console routes received text by, so they must never be renumbered.

#include "console/ChannelHost.h"

constexpr int stListFiles = 99;      // the four listings of old firmware files
constexpr int stSystemCheck = 1;     // "sh sys": model, version, patch level
constexpr int stSecurityCheck = 0;   // security mode: the login user's privilege
constexpr int stFileCheck = 11;      // "sh ffile check"
constexpr int stFlashCheck = 8;      // first flash status, waiting out a running operation
constexpr int stDeleteFiles = 2;     // removal of old files, then compaction
constexpr int stTransfer = 3;        // transfer and verification of each package file
constexpr int stClearInstall = 7;    // "del inst=pref"
constexpr int stSetPreference = 5;   // "set inst=pref"
constexpr int stVerifyInstall = 9;   // "sh inst"
constexpr int stComplete = 100;      // restart question and the end
constexpr int stCheckReport = 20;    // the read-only check: what an install would do
// After the restart (morvane-cli's check of what runs then, RestartCheckStage.cpp).
constexpr int stRestartWait = 21;    // the router is away: waiting until it takes a login again
constexpr int stRestartCheck = 22;   // the running release and patch against the package's
constexpr int stRestartEnd = 23;     // the end, without a restart question

static_assert(stSecurityCheck == RoutedState::stSecurityCheck);
static_assert(stSystemCheck == RoutedState::stSystemCheck);
static_assert(stTransfer == RoutedState::stTransfer);
static_assert(stVerifyInstall == RoutedState::stVerifyInstall);
static_assert(stFileCheck == RoutedState::stFileCheck);
static_assert(stListFiles == RoutedState::stListFiles);
