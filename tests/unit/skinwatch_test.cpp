#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/Watch.h"

namespace {

using skin::rules::Issue;
using skin::rules::Severity;
using Lines = std::vector<std::string>;

Issue E(const char* text) { return {Severity::Error, text}; }
Issue W(const char* text) { return {Severity::Warning, text}; }
Issue N(const char* text) { return {Severity::Note, text}; }

// A skin as check sees it: the kind, the summary of what was read, then errors, then warnings.
const Issue kKind = N("/s: colour-key skin");
const Issue kPrevAt4 = N("/s/prev.bmp: at (4, 2)");
const Issue kPrevAt9 = N("/s/prev.bmp: at (9, 2)");
const Issue kOverlap = W("/s/skin.ini: prev and pause overlap");
const Issue kOutside = W("/s/skin.ini: next lies outside the background");
const Issue kDamaged = E("Invalid picture: /s/stop.bmp: the file is cut short");
const Issue kNoBg = E("File not found: /s/bg.bmp");
const Issue kNoFolder = E("/s: no such folder");
const Issue kDamageNote = W("/s/play.bmp: its last row is cut short: save it again");

TEST(SkinWatch, EachCheckSaysWhatChangedSinceTheOneBefore) {
    struct Case {
        const char* what;
        std::vector<std::vector<Issue>> checks;
        Lines lastPrinted;  // for the last check
    };
    const std::vector<Issue> good = {kKind, kPrevAt4, kOverlap};
    const Case cases[] = {
        {"the first check whole, as check prints it",
         {{kKind, kPrevAt4, kDamaged, kOverlap}},
         {"ok: /s: colour-key skin", "ok: /s/prev.bmp: at (4, 2)", "error: " + kDamaged.text,
          "warning: /s/skin.ini: prev and pause overlap"}},
        {"nothing changed", {good, good}, {"no change"}},
        {"a button moved: its old place gone, a warning fixed, a new one",
         {good, {kKind, kPrevAt9, kOutside}},
         {"fixed: warning: /s/skin.ini: prev and pause overlap", "gone: ok: /s/prev.bmp: at (4, 2)",
          "ok: /s/prev.bmp: at (9, 2)", "warning: /s/skin.ini: next lies outside the background"}},
        {"a broken save says its error, not the lines it could not judge",
         {good, {kKind, kDamaged}},
         {"error: " + kDamaged.text}},
        {"its mend says the error is fixed, and nothing of what stayed the same",
         {good, {kKind, kDamaged}, good},
         {"fixed: error: " + kDamaged.text}},
        {"a mend that also changes the skin says that too",
         {good, {kKind, kDamaged}, {kKind, kPrevAt9}},
         {"fixed: error: " + kDamaged.text, "fixed: warning: /s/skin.ini: prev and pause overlap",
          "gone: ok: /s/prev.bmp: at (4, 2)", "ok: /s/prev.bmp: at (9, 2)"}},
        {"one error for another",
         {good, {kKind, kDamaged}, {kNoBg}},
         {"fixed: error: " + kDamaged.text, "error: File not found: /s/bg.bmp"}},
        {"the folder gone, then back as it was",
         {good, {kNoFolder}, good},
         {"fixed: error: /s: no such folder"}},
        {"a warning first said by a broken save, gone with its mend",
         {good, {kKind, kDamaged, kOverlap, kDamageNote}, good},
         {"fixed: error: " + kDamaged.text, "fixed: warning: " + kDamageNote.text}},
        {"a warning first said by a broken save is not said again by its mend",
         {good, {kKind, kDamaged, kOverlap, kDamageNote}, {kKind, kPrevAt4, kOverlap, kDamageNote}},
         {"fixed: error: " + kDamaged.text}},
        {"a skin refused from the start: what was read, whole, once it loads",
         {{kKind, kDamaged}, good},
         {"fixed: error: " + kDamaged.text, "ok: /s: colour-key skin", "ok: /s/prev.bmp: at (4, 2)",
          "warning: /s/skin.ini: prev and pause overlap"}},
        {"a line said twice, then once",
         {{kKind, kOverlap, kOverlap}, {kKind, kOverlap}},
         {"fixed: warning: /s/skin.ini: prev and pause overlap"}},
    };
    for (const Case& c : cases) {
        skin::watch::Changes changes;
        Lines printed;
        for (const auto& check : c.checks) printed = changes.Next(check);
        EXPECT_EQ(printed, c.lastPrinted) << c.what;
    }
}

}  // namespace
